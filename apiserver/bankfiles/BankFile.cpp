/*
 * Recognises a bank file by its opening bytes and hands it to readOfx, readCnab240 or readCnab400.
 * eventJson turns each resulting event into a JSON object, and printBankFile writes one such
 * object per line for the command. Read errors arrive as BankFileError, whose message prefixes the
 * line number when there is one.
 */
#include "bankfiles/BankFile.h"

#include <QFile>
#include <QJsonDocument>

namespace orv::server {

BankFileError::BankFileError(int line, const QString& reason)
    : std::runtime_error(reason.toStdString()), line_(line), reason_(reason)
{
}

QString BankFileError::message() const
{
    return line_ > 0 ? QString("Linha %1: %2").arg(line_).arg(reason_) : reason_;
}

BankFile readBankFile(const QByteArray& content)
{
    qsizetype i = 0;
    // A byte-order mark or blank lines before the content.
    if (content.startsWith("\xEF\xBB\xBF")) i = 3;
    while (i < content.size() && (content[i] == ' ' || content[i] == '\r' || content[i] == '\n' || content[i] == '\t'))
        ++i;
    // Only up to 200 bytes after the skipped prefix are upper-cased, so "<ofx" and "<?xml" match
    // as well.
    const QByteArray head = content.mid(i, 200).toUpper();
    if (head.startsWith("OFXHEADER") || head.startsWith("<?XML") || head.startsWith("<OFX"))
        return readOfx(content);
    // The first line is taken from the start of the content, not from the skipped offset.
    const qsizetype end = content.indexOf('\n');
    QByteArray first = content.left(end < 0 ? content.size() : end);
    if (first.endsWith('\r')) first.chop(1);
    // A CNAB 240 header is detected by '0' in column 8. A CNAB 400 header is detected by its width
    // and a leading '0'.
    if (first.size() == 240 && first.size() > 8 && first[7] == '0') return readCnab240(content);
    if (first.size() == 400 && first.startsWith("0")) return readCnab400(content);
    if (content.trimmed().isEmpty()) throw BankFileError(0, "O arquivo está vazio.");
    throw BankFileError(1, "Formato não reconhecido: o arquivo não é um extrato OFX nem um retorno CNAB 240 ou 400.");
}

QJsonObject eventJson(const BankFile& file, const BankEvent& e)
{
    auto dia = [](const QDate& d) { return d.toString("dd/MM/yyyy"); };
    // Exact decimal text with two places ("-1234.50"); file amounts have at most two.
    auto valor = [](const Money& m) {
        // Money keeps four decimals, so dividing the units by 100 gives cents. For example, units
        // -12345000 gives cents -123450, printed as "-1234.50".
        const qint64 cents = m.units() / 100, a = cents < 0 ? -cents : cents;
        return QString("%1%2.%3").arg(cents < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QChar('0'));
    };
    QJsonObject o{{"formato", file.format}, {"linha", e.line},     {"data", dia(e.date)},
                  {"valor", valor(e.amount)}, {"id", e.id},       {"documento", e.document},
                  {"historico", e.memo}};
    if (!e.type.isEmpty()) o["tipo"] = e.type;
    // OFX objects stop here and get none of the collection fields.
    if (file.format == "OFX") return o;
    o["ocorrencia"] = e.occurrence;
    o["liquidacao"] = e.settles;
    if (e.dueDate.isValid()) o["vencimento"] = dia(e.dueDate);
    if (e.creditDate.isValid()) o["credito"] = dia(e.creditDate);
    const std::pair<const char*, const std::optional<Money>*> amounts[] = {
        {"valorTitulo", &e.faceValue}, {"juros", &e.interest}, {"desconto", &e.discount}, {"abatimento", &e.rebate},
        {"pago", &e.paid},             {"liquido", &e.net},     {"tarifa", &e.fee}};
    for (const auto& [k, v] : amounts)
        if (*v) o[k] = valor(**v);
    return o;
}

int printBankFile(const QString& path, FILE* out, FILE* err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(err, "%s\n", qPrintable(QString("Não foi possível abrir %1: %2").arg(path, file.errorString())));
        return 1;
    }
    try {
        const BankFile f = readBankFile(file.readAll());
        for (const BankEvent& e : f.events)
            std::fprintf(out, "%s\n", QJsonDocument(eventJson(f, e)).toJson(QJsonDocument::Compact).constData());
        return 0;
    } catch (const BankFileError& e) {
        std::fprintf(err, "%s\n", qPrintable(QString("%1: %2").arg(path, e.message())));
        return 1;
    }
}

} // namespace orv::server
