#pragma once
// What a bank sends about an account, read into one form: the statement (OFX 1.x SGML or 2.x XML)
// and the collection return files (CNAB 240, CNAB 400 of the banks in the layout tables). Money
// is exact (read from the text as decimal digits, never through a binary floating point) and
// dates are the bank's calendar dates. A file that cannot be read is refused whole with
// BankFileError: the line and the reason, in Portuguese.
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orv::server {

class BankFileError : public std::runtime_error
{
public:
    BankFileError(int line, const QString& reason);
    int line() const { return line_; } // 0 when it is about the whole file
    const QString& reason() const { return reason_; }
    QString message() const; // "Linha 12: ..." or the reason alone

private:
    int line_;
    QString reason_;
};

// One credit or debit (OFX) or one collection event (CNAB: the T and U segments of a 240 file
// together, or one detail record of a 400 file).
struct BankEvent
{
    int line = 0;  // where it starts in the file
    QDate date;    // posting date (OFX) or the date of the event (CNAB)
    Money amount;  // signed: negative for a debit; CNAB: the amount paid
    QString id;    // FITID, or the bank's number of the collection title ("nosso número")
    QString document; // CHECKNUM/REFNUM, or the company's document number of the title
    QString memo;     // MEMO/NAME, or the payer's name
    QString type;     // OFX TRNTYPE ("CREDIT", "DEBIT", "CHECK"...)

    // Collection returns only.
    QString occurrence;        // the bank's occurrence code ("06")
    bool settles = false;      // the occurrence is a payment of the title
    QDate dueDate;             // the title's due date
    std::optional<Money> faceValue, interest, discount, rebate, paid, net, fee;
    QDate creditDate;          // when the money reaches the account
};

struct BankFile
{
    QString format;  // "OFX", "CNAB240", "CNAB400"
    QString bank;    // bank code (BANKID, or the file header's bank)
    QString branch;  // agency, when the file says
    QString account; // account number, when the file says
    QDate start, end;                 // period of the statement, when the file says
    std::optional<Money> closingBalance;
    QDate closingDate;
    std::vector<BankEvent> events; // balance rows sent as transactions are left out
    int balanceRowsSkipped = 0;
};

// Recognises the format by the content and reads it.
BankFile readBankFile(const QByteArray& content);
BankFile readOfx(const QByteArray& content);
BankFile readCnab240(const QByteArray& content);
BankFile readCnab400(const QByteArray& content);

// One event as the command prints it: formato, data, valor, id, documento, historico, and the
// collection fields that exist (values as exact decimal text, dates dd/mm/aaaa).
QJsonObject eventJson(const BankFile& file, const BankEvent& e);

// "--ler-extrato FILE": prints one JSON object per event on 'out'; on a file it cannot read,
// prints the reason on 'err' and returns 1.
int printBankFile(const QString& path, FILE* out, FILE* err);

// Exact money from the text of a file: "1234.56", "-1234,56", "1.234,56", "+10". nullopt when it
// is not an amount with at most two decimals.
std::optional<Money> parseBankAmount(QStringView text);

} // namespace orv::server
