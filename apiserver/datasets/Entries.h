#pragma once
// Receivables (T06) and payables (T07): one design, described per side as data. The open entries
// (FLAG 6/7), the settled ones (FLAG 56/57), their settlement, one by one or in a batch, the cash
// entries created settled, and the deletion that keeps settled entries for the deletion reports.
#include "datasets/DataSetSupport.h"

#include <QJsonObject>

namespace orv::server {

struct EntryKind
{
    QString p;             // field prefix: "T06_"
    QString table;         // "T06_ARECEB"
    QString deletedTable;  // "T06_EXCLUI"
    QString partner;       // "T06_NumCliente"
    QString partnerTable;  // "T04_CLIENT"
    QString partnerKey;    // "T04_NumCliente"
    QString partnerName;   // "T04_Cliente"
    QString partnerSearch; // "T04_NomeBusca"
    QString partnerBranch; // "T04_NumFilial"
    QString paid;          // "T06_Recebido"
    bool cheque = false;   // payables record the cheque of the payment
    int chartType = 1;     // T09_Tipo of the accounts allowed: 1 revenue, 0 expense

    QString partnerMissing, partnerUnknown, partnerOtherBranch;
    QString chartWrongType, paidZero;

    // Captions of the menu actions that grant each operation.
    QString rightInsert, rightUpdate, rightSettle, rightRemove;
    QString rightCashInsert, rightSettledUpdate, rightSettledRemove;

    QString f(const char* name) const { return p + QLatin1String(name); }
};

const EntryKind& receivables();
const EntryKind& payables();

// A settlement made from a line of a bank statement: the settlement editor's rules, right,
// version check, audit and remainder. 'amount' received (or paid) on 'date' through 'bank'; more
// than the entry's value is taken as interest, less leaves the rest open ('whole': less is a
// discount and the entry is settled in full).
qint64 settleFromStatement(Db& db, const Request& req, bool receivable, qint64 key, const QDate& date, Money amount,
                           qint64 bank, bool whole = false);

// Entries settled in full, each on its date through its bank, as the batch settlement does (its
// right, version check, audit; all or none), a few hundred per statement.
struct FullSettlement
{
    qint64 key = 0;
    QDate date;
    qint64 bank = 0;
    qint64 versao = 0; // the version the entry was read at
};
void settleInFull(Db& db, const Request& req, bool receivable, const std::vector<FullSettlement>& rows);

// A receivable (or payable) created settled from a statement's line: the cash entry's rules, right
// ("Recebimento Avulso"/"Pagamento Avulso"), validation, closed period and audit. Dated, due and
// settled on 'date' for 'amount' through 'bank'; the key of the new entry.
struct StatementEntry
{
    int filial = 0, partner = -1, plano = -1, cc = -1;
    QDate date;
    Money amount;
    qint64 bank = 0;
    QString documento, obs1;
};
qint64 createFromStatement(Db& db, const Request& req, bool receivable, const StatementEntry& s);

// Deletes an entry created from a statement's line while it is still at 'versao' (as the deletion
// of a settled entry does: kept in the deletion store, with its right and closed period).
void deleteCreatedFromStatement(Db& db, const Request& req, bool receivable, qint64 key, qint64 versao,
                                const QString& linha);

// What a settlement from a statement leaves to undo it later: the settlement's columns as they were
// before it (raw, nulls kept), and after it the entry's version and the remainder it left open.
struct StatementSettlement
{
    QJsonObject before;
    qint64 versao = 0;
    qint64 remainder = 0, remainderVersao = 0;
};
QStringList settlementColumnNames(bool receivable); // the columns 'before' holds
void traceSettlement(Db& db, bool receivable, qint64 key, StatementSettlement& s);

// Undoes a settlement made from a statement's line ('linha' names it in the refusals): only while
// the entry is still at the version the settlement left and its remainder still open and untouched.
// The remainder is deleted and the entry's settlement columns go back to 'before'; the settlement
// right, the closed period of its date, versions and audit as any change.
void unsettleFromStatement(Db& db, const Request& req, bool receivable, qint64 key, const StatementSettlement& s,
                           const QString& linha);

// A new open entry of one instalment, as written by other families (the recurring entries).
struct NewEntry
{
    int filial = -1, partner = -1, plano = -1, cc = -1;
    QDate emissao, vencimento;
    Money valor;
    QString documento, parcela, obs1, obs2;
};
// The insert's checks of its record (branch, partner, account and its side, cost centre, value,
// dates, history): RequestError with the clerk's text.
void validateNewEntry(Db& db, bool receivable, const NewEntry& e);
// Inserts it as the clerk's insert does: validated, its emission checked against the branch's
// closed period for 'periodUser' (whose exception counts; 0 for the server's own writes, to which
// no exception applies), version 0 and its audit row by 'who'. Gives its number.
qint64 insertNewEntry(Db& db, bool receivable, const ChangeAuthor& who, int periodUser, const NewEntry& e);

} // namespace orv::server
