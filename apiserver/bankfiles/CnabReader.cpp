// Collection return files ("retorno") in the banks' fixed-width layouts. CNAB 240 is one layout
// for every bank: per title a detail record of segment T (title, due date, face value, fee) and
// one of segment U (interest, discount, amount paid, net amount, payment and credit dates), read
// as one event. CNAB 400 differs by bank: each bank is a table of field positions below, so
// another bank is a table, not code. Values are whole digits with two implied decimals.
#include "bankfiles/BankFile.h"

#include <QStringList>
#include <map>

namespace orv::server {

namespace {

// A field of a record: 1-based first column and width, as the layouts print them.
struct Pos
{
    int start = 0, width = 0;
    bool valid() const { return start > 0; }
};

QString slice(const QString& line, Pos p)
{
    return p.valid() ? line.mid(p.start - 1, p.width) : QString();
}

QString text(const QString& line, Pos p)
{
    return slice(line, p).trimmed();
}

std::optional<Money> amount(const QString& line, Pos p, int lineNo, const char* what)
{
    if (!p.valid()) return std::nullopt;
    const QString s = slice(line, p);
    const QString t = s.trimmed();
    if (t.isEmpty()) return Money();
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            throw BankFileError(lineNo, QString("Valor inválido em %1 (colunas %2 a %3): \"%4\".")
                                            .arg(QLatin1String(what))
                                            .arg(p.start)
                                            .arg(p.start + p.width - 1)
                                            .arg(s));
    // Two implied decimals; Money keeps four.
    return Money::fromUnits(t.toLongLong() * 100);
}

// DDMMAAAA (8) or DDMMAA (6, the century of the years 2000); zeros or blanks = no date.
QDate date(const QString& line, Pos p, int lineNo, const char* what)
{
    if (!p.valid()) return {};
    const QString s = slice(line, p);
    const QString t = s.trimmed();
    if (t.isEmpty() || t.count(u'0') == t.size()) return {};
    bool ok = t.size() == p.width;
    for (QChar c : t)
        ok = ok && c.isDigit() && c.unicode() < 128;
    QDate d;
    if (ok) {
        const int dd = t.left(2).toInt(), mm = t.mid(2, 2).toInt();
        const int yy = p.width == 8 ? t.mid(4, 4).toInt() : 2000 + t.mid(4, 2).toInt();
        d = QDate(yy, mm, dd);
    }
    if (!d.isValid())
        throw BankFileError(lineNo, QString("Data inválida em %1 (colunas %2 a %3): \"%4\".")
                                        .arg(QLatin1String(what))
                                        .arg(p.start)
                                        .arg(p.start + p.width - 1)
                                        .arg(s));
    return d;
}

// The file's lines without line ends, checked for their width; blank lines at the end ignored.
QStringList records(const QByteArray& content, int width, const char* format)
{
    QString all = QString::fromLatin1(content);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(u'\r', u'\n');
    QStringList lines = all.split(u'\n');
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) throw BankFileError(0, "O arquivo está vazio.");
    for (int i = 0; i < lines.size(); ++i) {
        // A trailing blank or end-of-file mark beyond the width is tolerated; a short line is not.
        QString& l = lines[i];
        if (l.size() > width && l.mid(width).trimmed().remove(QChar(0x1A)).isEmpty()) l.truncate(width);
        if (l.size() != width)
            throw BankFileError(i + 1, QString("A linha tem %1 caracteres; no formato %2 cada linha tem %3.")
                                           .arg(l.size())
                                           .arg(QLatin1String(format))
                                           .arg(width));
    }
    return lines;
}

// ---- CNAB 240 -----------------------------------------------------------------------------

// Occurrence codes of a payment of the title.
bool settles240(const QString& code)
{
    return code == "06" || code == "17";
}

} // namespace

BankFile readCnab240(const QByteArray& content)
{
    const QStringList lines = records(content, 240, "CNAB 240");
    BankFile f;
    f.format = "CNAB240";
    const QString& head = lines.front();
    if (head.at(7) != u'0') throw BankFileError(1, "A primeira linha não é o cabeçalho do arquivo (registro tipo 0).");
    if (head.at(142) != u'2')
        throw BankFileError(1, "O arquivo não é um retorno do banco (código 2 na coluna 143): é uma remessa?");
    f.bank = text(head, {1, 3});
    f.branch = text(head, {53, 5});
    f.account = text(head, {59, 12});
    bool ended = false;
    std::optional<BankEvent> pending; // segment T waiting for its U
    for (int i = 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const int n = i + 1;
        if (ended) throw BankFileError(n, "Há registros depois do registro final do arquivo (tipo 9).");
        const QChar kind = l.at(7);
        if (kind == u'9') {
            ended = true;
            continue;
        }
        if (kind == u'1' || kind == u'5') {
            if (pending) throw BankFileError(n, "O segmento T da linha anterior não tem o seu segmento U.");
            continue;
        }
        if (kind != u'3') throw BankFileError(n, QString("Tipo de registro desconhecido na coluna 8: \"%1\".").arg(kind));
        const QChar segment = l.at(13);
        if (segment == u'T') {
            if (pending) throw BankFileError(n, "O segmento T da linha anterior não tem o seu segmento U.");
            BankEvent e;
            e.line = n;
            e.occurrence = text(l, {16, 2});
            e.settles = settles240(e.occurrence);
            e.id = text(l, {38, 20});
            e.document = text(l, {59, 15});
            e.dueDate = date(l, {74, 8}, n, "vencimento");
            e.faceValue = amount(l, {82, 15}, n, "valor do título");
            e.memo = text(l, {149, 40});
            e.fee = amount(l, {199, 15}, n, "tarifa");
            pending = std::move(e);
        } else if (segment == u'U') {
            if (!pending) throw BankFileError(n, "Segmento U sem o segmento T que o precede.");
            BankEvent e = std::move(*pending);
            pending.reset();
            e.interest = amount(l, {18, 15}, n, "juros/multa");
            e.discount = amount(l, {33, 15}, n, "desconto");
            e.rebate = amount(l, {48, 15}, n, "abatimento");
            e.paid = amount(l, {78, 15}, n, "valor pago");
            e.net = amount(l, {93, 15}, n, "valor líquido");
            e.date = date(l, {138, 8}, n, "data da ocorrência");
            e.creditDate = date(l, {146, 8}, n, "data do crédito");
            if (!e.date.isValid()) e.date = e.creditDate;
            e.amount = e.paid.value_or(Money());
            f.events.push_back(std::move(e));
        }
        // Other segments (Y and others) carry nothing a return needs here.
    }
    if (pending) throw BankFileError(lines.size(), "O segmento T da última linha não tem o seu segmento U.");
    if (!ended) throw BankFileError(lines.size(), "O arquivo terminou sem o registro final (tipo 9): está incompleto.");
    return f;
}

// ---- CNAB 400 -----------------------------------------------------------------------------

namespace {

// Where a bank's 400-column return puts each field of a detail record.
struct Layout400
{
    const char* bank;
    Pos id, document, occurrence, occurrenceDate, dueDate, faceValue, fee, rebate, discount, paid, interest,
        creditDate, payer;
    const char* settles[6]; // occurrence codes of a payment
};

const Layout400 kLayouts400[] = {
    // bank 237
    {"237", {71, 12}, {117, 10}, {109, 2}, {111, 6}, {147, 6}, {153, 13}, {176, 13}, {228, 13}, {241, 13},
     {254, 13}, {267, 13}, {296, 6}, {}, {"06", "15", "17"}},
    // bank 341
    {"341", {63, 8}, {117, 10}, {109, 2}, {111, 6}, {147, 6}, {153, 13}, {176, 13}, {228, 13}, {241, 13},
     {254, 13}, {267, 13}, {296, 6}, {325, 30}, {"06", "07", "08", "10"}},
};

} // namespace

BankFile readCnab400(const QByteArray& content)
{
    const QStringList lines = records(content, 400, "CNAB 400");
    BankFile f;
    f.format = "CNAB400";
    const QString& head = lines.front();
    if (head.at(0) != u'0') throw BankFileError(1, "A primeira linha não é o cabeçalho do arquivo (registro tipo 0).");
    if (head.at(1) != u'2' || !head.mid(2, 7).startsWith(QLatin1String("RETORNO")))
        throw BankFileError(1, "O arquivo não é um retorno do banco (\"2RETORNO\" nas colunas 2 a 9): é uma remessa?");
    f.bank = text(head, {77, 3});
    const Layout400* layout = nullptr;
    for (const Layout400& l : kLayouts400)
        if (f.bank == QLatin1String(l.bank)) layout = &l;
    if (!layout)
        throw BankFileError(1, QString("Retorno CNAB 400 do banco %1: este banco ainda não tem o seu leiaute no "
                                       "programa (há os dos bancos 237 e 341).")
                                   .arg(f.bank));
    bool ended = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const int n = i + 1;
        if (ended) throw BankFileError(n, "Há registros depois do registro final do arquivo (tipo 9).");
        const QChar kind = l.at(0);
        if (kind == u'9') {
            ended = true;
            continue;
        }
        if (kind != u'1') continue; // other record kinds carry nothing a return needs here
        BankEvent e;
        e.line = n;
        e.id = text(l, layout->id);
        e.document = text(l, layout->document);
        e.occurrence = text(l, layout->occurrence);
        for (const char* c : layout->settles)
            if (c && e.occurrence == QLatin1String(c)) e.settles = true;
        e.date = date(l, layout->occurrenceDate, n, "data da ocorrência");
        e.dueDate = date(l, layout->dueDate, n, "vencimento");
        e.faceValue = amount(l, layout->faceValue, n, "valor do título");
        e.fee = amount(l, layout->fee, n, "tarifa");
        e.rebate = amount(l, layout->rebate, n, "abatimento");
        e.discount = amount(l, layout->discount, n, "desconto");
        e.paid = amount(l, layout->paid, n, "valor pago");
        e.interest = amount(l, layout->interest, n, "juros de mora");
        e.creditDate = date(l, layout->creditDate, n, "data do crédito");
        e.memo = text(l, layout->payer);
        e.amount = e.paid.value_or(Money());
        // The net credit: what was paid less the bank's fee.
        if (e.paid && e.fee) e.net = *e.paid - *e.fee;
        f.events.push_back(std::move(e));
    }
    if (!ended) throw BankFileError(lines.size(), "O arquivo terminou sem o registro final (tipo 9): está incompleto.");
    return f;
}

} // namespace orv::server
