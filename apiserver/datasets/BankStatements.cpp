// Bank statements and collection returns imported into an account (FLAG 70: import, and the lines
// of one statement with what each matches; FLAG 71: the statements of an account).
//
// A line is stored once per account, whatever is imported again: its key is the bank's own
// identifier when the file gives one that is unique within it (FITID; for a collection return the
// title's number, occurrence and date), else its date, amount and order among the file's lines
// of that date and amount. An overlapping statement therefore adds only its new lines.
//
// Matching is computed when the lines are read, so every client sees the same proposal. Only
// entries of the exact amount are candidates (open entries of the account's branch due within the
// window, entries already settled through the account, transfers of the account); a candidate
// scores for the distance of its date, for a reference (its document or cheque number in the
// line), for its partner's name in the line's text and for being the only one of that amount.
// A line is proposed only when its best candidate reaches the threshold and leads the next by a
// clear margin (a name shared by two invoices of one client decides nothing, the invoice's number
// does); otherwise it shows how many there are and the clerk decides.
#include "bankfiles/BankFile.h"
#include "datasets/DataSetSupport.h"
#include "datasets/Entries.h"
#include "datasets/Families.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <map>
#include <set>

namespace orv::server {

namespace {

using FT = FieldType;

const QString Right = "Conciliação Bancária";
constexpr int WindowDays = 10;
constexpr int Threshold = 50;
constexpr int Margin = 20;

enum State { ToReconcile = 0, Reconciled = 1, Settled = 2, Created = 3, Ignored = 4 };

QString lineKey(const BankFile& f, const BankEvent& e, const std::map<QString, int>& idCount,
                std::map<QString, int>& ordinal)
{
    if (f.format == "OFX") {
        if (!e.id.isEmpty() && idCount.at(e.id) == 1) return "F:" + e.id;
    } else if (!e.id.isEmpty()) {
        const QString k = "C:" + e.id + '|' + e.occurrence + '|' + e.date.toString(Qt::ISODate);
        if (idCount.at(k) == 1) return k;
    }
    const QString base = "D:" + e.date.toString(Qt::ISODate) + '|' + e.amount.toString();
    return base + '|' + QString::number(++ordinal[base]);
}

// What reaches the account: a collection return credits the amount paid less the bank's fee.
Money amountOf(const BankEvent& e)
{
    if (e.net && *e.net > Money()) return *e.net;
    return e.amount;
}

// When it reaches the account: a collection return's credit date (the payment's when absent).
QDate dateOf(const BankEvent& e)
{
    return e.creditDate.isValid() ? e.creditDate : e.date;
}

QString idOf(const BankFile& f, const BankEvent& e)
{
    return f.format == "OFX" ? e.id : "C:" + e.id + '|' + e.occurrence + '|' + e.date.toString(Qt::ISODate);
}

// POST: { T13_NumBanco, T13_Arquivo, qConteudo (the file, base64) } -> the statement's number.
qint64 importStatement(Db& db, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    in.first();
    const QVariant banco = readInteger(in, "T13_NumBanco");
    if (!banco.isValid() || banco.toLongLong() <= 0) throw RequestError("A conta bancária precisa ser informada.");
    if (!exists(db, "SELECT 1 FROM T10_BANCOS WHERE T10_NumBanco = ?", {banco}))
        throw RequestError("A conta bancária informada não existe.");
    const QString arquivo = readString(in, "T13_Arquivo", 200).toString();
    const QByteArray conteudo = QByteArray::fromBase64(readString(in, "qConteudo", 0).toString().toLatin1());
    if (conteudo.trimmed().isEmpty()) throw RequestError("O arquivo do extrato está vazio.");
    BankFile f;
    try {
        f = readBankFile(conteudo);
    } catch (const BankFileError& e) {
        throw RequestError(QString("O arquivo não pôde ser lido. %1").arg(e.message()));
    }
    // Collection returns: only the payments move money.
    std::vector<BankEvent> events;
    for (BankEvent& e : f.events)
        if (f.format == "OFX" || e.settles) events.push_back(std::move(e));

    std::map<QString, int> idCount, ordinal;
    for (const BankEvent& e : events)
        if (!e.id.isEmpty()) ++idCount[idOf(f, e)];
    qint64 key = 0;
    db.transaction([&] {
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        key = db.insertReturningKey(
            QString("INSERT INTO T13_EXTRATO (T13_NumBanco, T13_Formato, T13_Arquivo, T13_DataInicio, T13_DataFim, "
                    "T13_SaldoFinal, T13_DataSaldo, T13_Importacao, T13_NumUsuario) VALUES (?, ?, ?, ?, ?, ?, ?, %1, ?)")
                .arg(db.isPostgres() ? "CAST(? AS TIMESTAMP)" : "?"),
            {banco, f.format, arquivo, f.start.isValid() ? f.start.toString(Qt::ISODate) : QVariant(),
             f.end.isValid() ? f.end.toString(Qt::ISODate) : QVariant(),
             f.closingBalance ? f.closingBalance->toString() : QVariant(),
             f.closingDate.isValid() ? f.closingDate.toString(Qt::ISODate) : QVariant(), now, req.numUsuario},
            "T13_NumExtrato");
        // A line already kept for the account is skipped and counted as repeated. PostgreSQL takes
        // the lines a hundred per statement (one round trip each); SQLite one by one through the
        // same prepared statement (no round trips, and long lists of placeholders cost more).
        int novas = 0;
        const size_t Chunk = db.isPostgres() ? 100 : 1;
        for (size_t from = 0; from < events.size(); from += Chunk) {
            const size_t to = std::min(events.size(), from + Chunk);
            QStringList tuples;
            QVariantList params;
            for (size_t i = from; i < to; ++i) {
                const BankEvent& e = events[i];
                tuples << "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
                params << key << banco << lineKey(f, e, idCount, ordinal).left(160) << e.line
                       << dateOf(e).toString(Qt::ISODate) << amountOf(e).toString()
                       << (e.faceValue ? QVariant(e.faceValue->toString()) : QVariant())
                       << (e.fee ? QVariant(e.fee->toString()) : QVariant()) << e.id.left(60) << e.document.left(30)
                       << e.memo.left(120);
            }
            QSqlQuery q = db.exec("INSERT INTO T14_EXTLIN (T14_NumExtrato, T14_NumBanco, T14_Chave, T14_Linha, T14_Data, "
                                  "T14_Valor, T14_ValorTitulo, T14_Tarifa, T14_Identificador, T14_Documento, "
                                  "T14_Historico) VALUES " +
                                      tuples.join(", ") + " ON CONFLICT (T14_NumBanco, T14_Chave) DO NOTHING",
                                  params);
            novas += q.numRowsAffected();
            q.finish();
        }
        const int repetidas = int(events.size()) - novas;
        db.exec("UPDATE T13_EXTRATO SET T13_Linhas = ?, T13_Repetidas = ? WHERE T13_NumExtrato = ?",
                {novas, repetidas, key});
    });
    return key;
}

// GET FLAG 71, FILTRO = bank account: its statements, newest first.
void listStatements(Db& db, const Request& req, MemTable& out)
{
    bool ok = false;
    const qint64 banco = req.filtro.trimmed().toLongLong(&ok);
    if (!ok) throw RequestError("Informe a conta bancária.");
    loadRows(db,
             "SELECT e.T13_NumExtrato, e.T13_NumBanco, e.T13_Formato, e.T13_Arquivo, e.T13_DataInicio, "
             "e.T13_DataFim, e.T13_SaldoFinal, e.T13_DataSaldo, e.T13_Importacao, e.T13_Linhas, e.T13_Repetidas, "
             "u.T01_Usuario FROM T13_EXTRATO e LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = e.T13_NumUsuario "
             "WHERE e.T13_NumBanco = ? ORDER BY e.T13_NumExtrato DESC",
             {banco},
             {{"T13_NumExtrato", FT::Integer},
              {"T13_NumBanco", FT::Integer},
              {"T13_Formato", FT::String, 10},
              {"T13_Arquivo", FT::String, 200},
              {"T13_DataInicio", FT::Date},
              {"T13_DataFim", FT::Date},
              {"T13_SaldoFinal", FT::Money},
              {"T13_DataSaldo", FT::Date},
              {"T13_Importacao", FT::DateTime},
              {"T13_Linhas", FT::Integer},
              {"T13_Repetidas", FT::Integer},
              {"T01_Usuario", FT::String, 30}},
             out);
}

struct Candidate
{
    QChar tipo; // 'R' receivable, 'P' payable, 'T' transfer
    qint64 key = 0;
    bool settled = false;
    QDate date;
    Money amount; // open: its value; settled: what was received or paid; transfer: its total
    QString document, partner, description;
    int score = 0;
};

using Taken = std::set<std::pair<QChar, qint64>>;

// The layer of a statement's lines: an OFX statement shows the account's movements, a collection
// return the titles' events; an entry is matched once in each.
QChar layerOf(const QString& format)
{
    return format == "OFX" ? u'M' : u'T';
}

// The entries and transfers already matched in one account and layer.
Taken takenIn(Db& db, qint64 banco, QChar layer)
{
    Taken taken;
    QSqlQuery q = db.exec("SELECT T18_Tipo, T18_NumTitulo FROM T18_EXTTIT WHERE T18_NumBanco = ? AND T18_Camada = ?",
                          {banco, QString(layer)});
    while (q.next())
        taken.insert({q.value(0).toString().at(0), q.value(1).toLongLong()});
    return taken;
}

QString plain(const QString& s)
{
    return nomeBusca(s);
}

// Every candidate of a statement's lines, read once: the entries and transfers of the account
// (open ones of its branch by due date, settled ones through it, its transfers) dated within the
// window around the statement's first and last line, by side and amount.
class Candidates
{
public:
    Candidates(Db& db, qint64 banco, int filial, const QDate& first, const QDate& last)
    {
        if (!first.isValid()) return;
        const QString d1 = first.addDays(-WindowDays).toString(Qt::ISODate);
        const QString d2 = last.addDays(WindowDays).toString(Qt::ISODate);
        for (const bool credit : {true, false}) {
            const QString p = credit ? "T06_" : "T07_";
            const QString table = credit ? "T06_ARECEB" : "T07_APAGAR";
            const QString join = credit ? "LEFT JOIN T04_CLIENT c ON c.T04_NumCliente = t.T06_NumCliente"
                                        : "LEFT JOIN T05_FORNEC c ON c.T05_NumFornec = t.T07_NumFornec";
            const QString name = credit ? "c.T04_Cliente" : "c.T05_Fornecedor";
            const QString paid = credit ? "T06_Recebido" : "T07_Pago";
            const QString cheque = credit ? "0" : "t.T07_Cheque";
            read(db,
                 QString("SELECT t.%1NumTitulo, t.%1Vencimento, t.%1Documento, %2, %3, t.%1Valor FROM %4 t %5 WHERE "
                         "t.%1NumFilial = ? AND t.%1Quitacao IS NULL AND t.%1Vencimento >= ? AND t.%1Vencimento <= ?")
                     .arg(p, name, cheque, table, join),
                 {filial, d1, d2}, credit, false);
            read(db,
                 QString("SELECT t.%1NumTitulo, t.%1Quitacao, t.%1Documento, %2, %3, t.%6 FROM %4 t %5 WHERE "
                         "t.%1NumBanco = ? AND t.%1Quitacao >= ? AND t.%1Quitacao <= ?")
                     .arg(p, name, cheque, table, join, paid),
                 {banco, d1, d2}, credit, true);
            QSqlQuery t = db.exec(QString("SELECT T12_NumTransf, T12_Data, T12_Cheque, T12_Obs1, T12_Total FROM T12_TRANSF "
                                          "WHERE %1 = ? AND T12_Data >= ? AND T12_Data <= ?")
                                      .arg(credit ? "T12_NumBanco_C" : "T12_NumBanco_D"),
                                  {banco, d1, d2});
            while (t.next()) {
                Candidate k;
                k.tipo = u'T';
                k.key = t.value(0).toLongLong();
                k.settled = true;
                k.date = QDate::fromString(t.value(1).toString().left(10), Qt::ISODate);
                const QString ch = t.value(2).toString();
                k.document = ch == "0" ? QString() : ch;
                k.description = "Transferência " + t.value(3).toString();
                k.amount = moneyFromDb(t.value(4));
                byAmount_[{credit, moneyFromDb(t.value(4)).units()}].push_back(k);
            }
        }
    }

    // The entries settled through the account on one day, on one side.
    const std::vector<Candidate>& settledOn(bool credit, const QDate& date) const
    {
        static const std::vector<Candidate> none;
        const auto it = settledOn_.find({credit, date});
        return it == settledOn_.end() ? none : it->second;
    }

    // The candidates of one line: the exact amount (positive), within the window of its date.
    std::vector<Candidate> of(bool credit, const Money& amount, const QDate& date) const
    {
        std::vector<Candidate> out;
        const auto it = byAmount_.find({credit, amount.units()});
        if (it == byAmount_.end()) return out;
        for (const Candidate& c : it->second)
            if (std::abs(int(c.date.daysTo(date))) <= WindowDays) out.push_back(c);
        return out;
    }

private:
    std::map<std::pair<bool, qint64>, std::vector<Candidate>> byAmount_;
    std::map<std::pair<bool, QDate>, std::vector<Candidate>> settledOn_;

    void read(Db& db, const QString& sql, const QVariantList& params, bool credit, bool settled)
    {
        QSqlQuery q = db.exec(sql, params);
        while (q.next()) {
            Candidate k;
            k.tipo = credit ? u'R' : u'P';
            k.key = q.value(0).toLongLong();
            k.settled = settled;
            k.date = QDate::fromString(q.value(1).toString().left(10), Qt::ISODate);
            k.document = q.value(2).toString().trimmed();
            k.partner = q.value(3).toString();
            const QString ch = q.value(4).toString();
            if (ch != "0" && !ch.isEmpty() && k.document.isEmpty()) k.document = ch;
            k.description = QString("%1 %2 - %3").arg(credit ? "Receber" : "Pagar", k.document, k.partner);
            k.amount = moneyFromDb(q.value(5));
            byAmount_[{credit, k.amount.units()}].push_back(k);
            if (settled) settledOn_[{credit, k.date}].push_back(k);
        }
    }
};

void score(std::vector<Candidate>& cs, const QDate& data, const QString& text)
{
    const QString t = plain(text);
    for (Candidate& c : cs) {
        const int days = std::abs(int(c.date.daysTo(data)));
        c.score = std::max(0, 40 - 4 * days);
        const QString doc = plain(c.document);
        if (doc.size() >= 3 && t.contains(doc)) c.score += 40;
        int words = 0;
        for (const QString& w : plain(c.partner).split(u' ', Qt::SkipEmptyParts))
            if (w.size() >= 4 && t.contains(w)) ++words;
        if (words > 0) c.score += 30;
        if (cs.size() == 1) c.score += 20;
    }
}

// A statement's account, branch and layer, and what is already matched there.
struct Statement
{
    qint64 banco = 0;
    int filial = 0;
    QChar layer;
    Taken taken;
};

Statement statementOf(Db& db, qint64 extrato)
{
    QSqlQuery h = db.exec("SELECT e.T13_NumBanco, b.T10_NumFilial, e.T13_Formato FROM T13_EXTRATO e JOIN T10_BANCOS b "
                          "ON b.T10_NumBanco = e.T13_NumBanco WHERE e.T13_NumExtrato = ?",
                          {extrato});
    if (!h.next()) throw RequestError("Extrato não encontrado.", 404);
    Statement st;
    st.banco = h.value(0).toLongLong();
    st.filial = h.value(1).toInt();
    st.layer = layerOf(h.value(2).toString());
    h.finish();
    st.taken = takenIn(db, st.banco, st.layer);
    return st;
}

// One line to reconcile, as the matching sees it.
struct LineToMatch
{
    QDate data;
    Money valor, face; // face: a collection return's title value (zero otherwise)
    QString texto;     // identifier, document and history together
};

// The candidates of a line, scored, best first.
std::vector<Candidate> ranked(const Candidates& all, const Taken& taken, const LineToMatch& l)
{
    const bool credit = l.valor > Money();
    std::vector<Candidate> cs = all.of(credit, l.face > Money() ? l.face : (credit ? l.valor : -l.valor), l.data);
    std::erase_if(cs, [&](const Candidate& c) { return taken.count({c.tipo, c.key}) > 0; });
    score(cs, l.data, l.texto);
    std::stable_sort(cs.begin(), cs.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return cs;
}

// The best is proposed when it reaches the threshold and stands clear of the next one; two close
// candidates are a tie, left to the clerk.
const Candidate* proposalOf(const std::vector<Candidate>& cs)
{
    return !cs.empty() && cs[0].score >= Threshold && (cs.size() == 1 || cs[0].score - cs[1].score >= Margin)
               ? &cs[0]
               : nullptr;
}

// A collection credit: the entries settled through the account on the line's day, not matched yet,
// whose amounts add up to the line's exactly (two or more of them).
std::vector<Candidate> groupOf(const Candidates& all, const Taken& taken, const LineToMatch& l)
{
    if (l.face > Money() || l.valor == Money()) return {};
    const bool credit = l.valor > Money();
    std::vector<Candidate> g;
    Money sum;
    for (const Candidate& c : all.settledOn(credit, l.data))
        if (!taken.count({c.tipo, c.key})) {
            g.push_back(c);
            sum += c.amount;
        }
    if (g.size() < 2 || sum != (credit ? l.valor : -l.valor)) return {};
    return g;
}

QString keysOf(const std::vector<Candidate>& g)
{
    QStringList k;
    for (const Candidate& c : g)
        k << QString::number(c.key);
    return k.join(',');
}

QString groupText(const std::vector<Candidate>& g, bool credit, const QDate& d)
{
    return QString("%1 %2 quitados em %3")
        .arg(g.size())
        .arg(credit ? "recebimentos" : "pagamentos")
        .arg(d.toString("dd/MM/yyyy"));
}

constexpr int GroupScore = 90;

// GET FLAG 70, FILTRO = statement: its lines, each with its state and its proposal (qTitulos: the
// entries of a collection credit, comma separated). FILTRO = "L" and a line's number: every
// candidate of that line, best first, for the clerk to choose from.
void lineCandidates(Db& db, qint64 numLinha, MemTable& out);

void statementLines(Db& db, const Request& req, MemTable& out)
{
    const QString filtro = req.filtro.trimmed();
    bool ok = false;
    if (filtro.startsWith(u'L', Qt::CaseInsensitive)) {
        const qint64 linha = filtro.mid(1).toLongLong(&ok);
        if (!ok) throw RequestError("Informe a linha do extrato.");
        lineCandidates(db, linha, out);
        return;
    }
    const qint64 extrato = filtro.toLongLong(&ok);
    if (!ok) throw RequestError("Informe o extrato.");
    const Statement st = statementOf(db, extrato);

    // The entries each reconciled line matches, when there are several.
    std::map<qint64, QStringList> matches;
    {
        QSqlQuery q = db.exec("SELECT t.T18_NumLinha, t.T18_NumTitulo FROM T18_EXTTIT t JOIN T14_EXTLIN l ON "
                              "l.T14_NumLinha = t.T18_NumLinha WHERE l.T14_NumExtrato = ? ORDER BY t.T18_NumTitulo",
                              {extrato});
        while (q.next())
            matches[q.value(0).toLongLong()] << q.value(1).toString();
    }

    MemTable::Loader loader(out);
    const std::vector<FieldDef> fields = {
        {"T14_NumLinha", FT::Integer},       {"T14_Linha", FT::Integer},        {"T14_Data", FT::Date},
        {"T14_Valor", FT::Money},            {"T14_Identificador", FT::String, 60}, {"T14_Documento", FT::String, 30},
        {"T14_Historico", FT::String, 120},  {"T14_Estado", FT::Integer},       {"T14_Tipo", FT::String, 1},
        {"T14_NumTitulo", FT::Integer},      {"qTipo", FT::String, 1},          {"qNumTitulo", FT::Integer},
        {"qQuitado", FT::Boolean},           {"qProposta", FT::String, 120},    {"qPontos", FT::Integer},
        {"qCandidatos", FT::Integer}, // candidates of the exact amount
        {"T14_Motivo", FT::String, 120}, // why the clerk ignored the line
        {"qTitulos", FT::String, 2000}};
    for (const FieldDef& f : fields)
        loader.addField(f);
    // The lines first, whole: the candidates' queries run on the same connection.
    struct Line
    {
        QVariantList v;
    };
    std::vector<Line> rows;
    {
        QSqlQuery q = db.exec("SELECT T14_NumLinha, T14_Linha, T14_Data, T14_Valor, T14_Identificador, "
                              "T14_Documento, T14_Historico, T14_Estado, T14_Tipo, T14_NumTitulo, T14_ValorTitulo, "
                              "T14_Motivo FROM T14_EXTLIN "
                              "WHERE T14_NumExtrato = ? ORDER BY T14_Linha",
                              {extrato});
        while (q.next()) {
            Line l;
            for (int i = 0; i < 12; ++i)
                l.v << q.value(i);
            rows.push_back(std::move(l));
        }
    }
    QDate first, last;
    for (const Line& row : rows) {
        const QDate d = QDate::fromString(row.v[2].toString().left(10), Qt::ISODate);
        if (!first.isValid() || d < first) first = d;
        if (!last.isValid() || d > last) last = d;
    }
    const Candidates candidates(db, st.banco, st.filial, first, last);
    for (const Line& row : rows) {
        const QVariantList& v = row.v;
        const LineToMatch l{QDate::fromString(v[2].toString().left(10), Qt::ISODate), moneyFromDb(v[3]),
                            v[10].isNull() ? Money() : moneyFromDb(v[10]),
                            v[4].toString() + ' ' + v[5].toString() + ' ' + v[6].toString()};
        const int estado = v[7].toInt();
        loader.beginRow();
        loader.setInt(0, v[0].toLongLong());
        loader.setInt(1, v[1].toLongLong());
        loader.setDate(2, l.data);
        loader.setMoney(3, l.valor);
        loader.setString(4, v[4].toString());
        loader.setString(5, v[5].toString());
        loader.setString(6, v[6].toString());
        loader.setInt(7, estado);
        if (!v[8].isNull()) loader.setString(8, v[8].toString());
        if (!v[9].isNull()) loader.setInt(9, v[9].toLongLong());
        if (!v[11].isNull()) loader.setString(16, v[11].toString());
        if (const auto m = matches.find(v[0].toLongLong()); m != matches.end() && m->second.size() > 1)
            loader.setString(17, m->second.join(','));
        if (estado == ToReconcile && l.valor != Money()) {
            const std::vector<Candidate> cs = ranked(candidates, st.taken, l);
            loader.setInt(15, int(cs.size()));
            if (const Candidate* best = proposalOf(cs)) {
                loader.setString(10, QString(best->tipo));
                loader.setInt(11, best->key);
                loader.setInt(12, best->settled ? 1 : 0);
                loader.setString(13, best->description.left(120));
                loader.setInt(14, best->score);
            } else if (const auto g = groupOf(candidates, st.taken, l); !g.empty()) {
                loader.setString(10, QString(g.front().tipo));
                loader.setInt(11, g.front().key);
                loader.setInt(12, 1);
                loader.setString(13, groupText(g, l.valor > Money(), l.data).left(120));
                loader.setInt(14, GroupScore);
                loader.setString(17, keysOf(g).left(2000));
            }
        }
        loader.endRow();
    }
    loader.finish();
}

void lineCandidates(Db& db, qint64 numLinha, MemTable& out)
{
    QSqlQuery q = db.exec("SELECT T14_NumExtrato, T14_Linha, T14_Data, T14_Valor, T14_ValorTitulo, T14_Identificador, "
                          "T14_Documento, T14_Historico, T14_Estado FROM T14_EXTLIN WHERE T14_NumLinha = ?",
                          {numLinha});
    if (!q.next()) throw RequestError("Linha do extrato não encontrada.", 404);
    const qint64 extrato = q.value(0).toLongLong();
    const QString linha = q.value(1).toString();
    const LineToMatch l{QDate::fromString(q.value(2).toString().left(10), Qt::ISODate), moneyFromDb(q.value(3)),
                        q.value(4).isNull() ? Money() : moneyFromDb(q.value(4)),
                        q.value(5).toString() + ' ' + q.value(6).toString() + ' ' + q.value(7).toString()};
    const int estado = q.value(8).toInt();
    q.finish();
    if (estado != ToReconcile) throw RequestError(QString("A linha %1 do extrato já foi conciliada.").arg(linha), 409);
    const Statement st = statementOf(db, extrato);
    const Candidates candidates(db, st.banco, st.filial, l.data, l.data);
    const std::vector<Candidate> cs = ranked(candidates, st.taken, l);
    const std::vector<Candidate> g = groupOf(candidates, st.taken, l);

    MemTable::Loader loader(out);
    for (const FieldDef& f : std::vector<FieldDef>{{"qTipo", FT::String, 1},
                                                   {"qNumTitulo", FT::Integer},
                                                   {"qQuitado", FT::Boolean},
                                                   {"qData", FT::Date},
                                                   {"qDocumento", FT::String, 30},
                                                   {"qNome", FT::String, 50},
                                                   {"qValor", FT::Money},
                                                   {"qProposta", FT::String, 120},
                                                   {"qPontos", FT::Integer},
                                                   {"qTitulos", FT::String, 2000}})
        loader.addField(f);
    if (!g.empty()) {
        Money sum;
        for (const Candidate& c : g)
            sum += c.amount;
        loader.beginRow();
        loader.setString(0, QString(g.front().tipo));
        loader.setInt(1, g.front().key);
        loader.setInt(2, 1);
        loader.setDate(3, l.data);
        loader.setMoney(6, sum);
        loader.setString(7, groupText(g, l.valor > Money(), l.data).left(120));
        loader.setInt(8, GroupScore);
        loader.setString(9, keysOf(g).left(2000));
        loader.endRow();
    }
    for (const Candidate& c : cs) {
        loader.beginRow();
        loader.setString(0, QString(c.tipo));
        loader.setInt(1, c.key);
        loader.setInt(2, c.settled ? 1 : 0);
        loader.setDate(3, c.date);
        loader.setString(4, c.document.left(30));
        loader.setString(5, c.partner.left(50));
        loader.setMoney(6, c.amount);
        loader.setString(7, c.description.left(120));
        loader.setInt(8, c.score);
        loader.endRow();
    }
    loader.finish();
}

// "?, ?, ?" for n parameters.
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

// Runs 'sql' (with "{IN}" for an IN list) over 'keys' a few hundred at a time.
template <class F> void inChunks(Db& db, const QString& sql, const QVariantList& keys, F&& row)
{
    constexpr qsizetype Chunk = 500;
    for (qsizetype from = 0; from < keys.size(); from += Chunk) {
        const QVariantList part = keys.mid(from, Chunk);
        QSqlQuery q = db.exec(QString(sql).replace(QLatin1String("{IN}"), marks(part.size())), part);
        while (q.next())
            row(q);
    }
}

// PUT FLAG 70: the marked lines (qSelecao) with what to do (qAcao): "C" confirms the match
// qTipo/qNumTitulo (an open entry is settled through the settlement's own paths: in full as the
// batch settlement does when the line pays exactly its value, else as the settlement editor does;
// a settled entry or a transfer is recorded as the line's match) or, with qTitulos, the entries
// settled through the account that one collection credit stands for (their amounts must add up to
// the line's); "N" creates the entry the books lacked (a fee, a credit of interest) settled on the
// line's date through the account, as a cash entry: qNumParceiro (client of a credit, supplier of
// a debit), qNumPlano, qNumCC, qHistorico, qDocumento, qNumFilial (the account's when absent); "I"
// ignores the line with its reason (T14_Motivo); "D" puts a line back to be reconciled: a
// reconciled or ignored one at once, one that settled an entry by undoing that settlement, one
// that created an entry by deleting it, while nothing has touched the entry since and no line of another file of the account
// matches it. All or nothing; the lines, the entries and the matches already taken are read a few
// hundred at a time.
void confirm(Db& db, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    struct Marked
    {
        qint64 numLinha;
        QString acao, tipo, motivo;
        QVariant titulo;
        std::vector<qint64> titulos;
        QVariant filial, parceiro, plano, cc; // "N": the entry to create
        QString documento, historico;
    };
    std::vector<Marked> marked;
    for (in.first(); !in.eof(); in.next()) {
        const QVariant sel = readBoolean(in, "qSelecao");
        if (!sel.isValid() || !sel.toBool()) continue;
        Marked m;
        m.numLinha = readKey(in, "T14_NumLinha");
        m.acao = readString(in, "qAcao", 1).toString().toUpper();
        m.tipo = in.findField("qTipo") ? readString(in, "qTipo", 1).toString().toUpper() : QString();
        m.titulo = in.findField("qNumTitulo") ? readInteger(in, "qNumTitulo") : QVariant();
        m.motivo = in.findField("T14_Motivo") ? readString(in, "T14_Motivo", 120).toString().trimmed() : QString();
        if (in.findField("qTitulos"))
            for (const QString& k : readString(in, "qTitulos", 20000).toString().split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 n = k.trimmed().toLongLong(&ok);
                if (!ok || n <= 0) throw RequestError("Os lançamentos escolhidos para a linha do extrato são inválidos.");
                m.titulos.push_back(n);
            }
        if (m.acao == "N") {
            auto integer = [&](const char* name) { return in.findField(name) ? readInteger(in, name) : QVariant(); };
            m.filial = integer("qNumFilial");
            m.parceiro = integer("qNumParceiro");
            m.plano = integer("qNumPlano");
            m.cc = integer("qNumCC");
            m.documento = in.findField("qDocumento") ? readString(in, "qDocumento", 10).toString().trimmed() : QString();
            m.historico = in.findField("qHistorico") ? readString(in, "qHistorico", 60).toString().trimmed() : QString();
        }
        marked.push_back(std::move(m));
    }
    if (marked.empty()) throw RequestError("Não existem linhas do extrato selecionadas.");
    db.transaction([&] {
        struct Line
        {
            qint64 banco;
            int estado;
            QDate data;
            Money valor;
            QString linha;
            bool titulo; // a collection return's line
            QChar layer;
        };
        std::map<qint64, Line> lines;
        QVariantList keys;
        for (const Marked& m : marked)
            keys << m.numLinha;
        inChunks(db,
                 "SELECT l.T14_NumLinha, l.T14_NumBanco, l.T14_Estado, l.T14_Data, l.T14_Valor, l.T14_Linha, "
                 "l.T14_ValorTitulo, e.T13_Formato FROM T14_EXTLIN l JOIN T13_EXTRATO e ON e.T13_NumExtrato = "
                 "l.T14_NumExtrato WHERE l.T14_NumLinha IN ({IN})",
                 keys, [&](QSqlQuery& q) {
                     lines[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toInt(),
                                                       QDate::fromString(q.value(3).toString().left(10), Qt::ISODate),
                                                       moneyFromDb(q.value(4)), q.value(5).toString(),
                                                       !q.value(6).isNull(), layerOf(q.value(7).toString())};
                 });
        // Matches already taken in the accounts and layers of these lines.
        std::map<std::pair<qint64, QChar>, Taken> taken;
        for (const auto& [k, l] : lines)
            if (!taken.count({l.banco, l.layer})) taken[{l.banco, l.layer}] = takenIn(db, l.banco, l.layer);
        // The entries the lines are to match, by side, with their settlement's columns as they are.
        struct Stored
        {
            bool open;
            qint64 banco, versao;
            Money valor, pago;
            QJsonObject before;
        };
        std::map<std::pair<QString, qint64>, Stored> entries;
        for (const QString& side : {QString("R"), QString("P")}) {
            QVariantList ks;
            for (const Marked& m : marked) {
                if (m.acao != "C" || m.tipo != side) continue;
                if (m.titulo.isValid()) ks << m.titulo;
                for (qint64 k : m.titulos)
                    ks << k;
            }
            if (ks.isEmpty()) continue;
            const EntryKind& ek = side == "R" ? receivables() : payables();
            const QStringList cols = settlementColumnNames(side == "R");
            inChunks(db,
                     QString("SELECT %1, %2, COALESCE(%3, -1), %4, %5, %6, %7 FROM %8 WHERE %1 IN ({IN})")
                         .arg(ek.f("NumTitulo"), ek.f("Quitacao"), ek.f("NumBanco"), ek.f("Versao"), ek.f("Valor"),
                              ek.paid, cols.join(", "), ek.table),
                     ks, [&](QSqlQuery& q) {
                         Stored s{q.value(1).isNull(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                  moneyFromDb(q.value(4)), moneyFromDb(q.value(5)), {}};
                         for (int i = 0; i < cols.size(); ++i) {
                             const QVariant v = q.value(6 + i);
                             s.before.insert(cols[i], v.isNull() ? QJsonValue() : QJsonValue(v.toString()));
                         }
                         entries[{side, q.value(0).toLongLong()}] = std::move(s);
                     });
        }

        struct Match
        {
            QString tipo;
            qint64 key;
            bool settles = false, full = false, created = false;
            StatementSettlement s;
        };
        struct Change
        {
            qint64 numLinha;
            int novo, lido;
            QVariant tipo, titulo, motivo;
            std::vector<Match> matches;
        };
        std::vector<Change> changes;
        std::vector<FullSettlement> full[2];
        struct Single
        {
            bool receivable;
            qint64 key;
            QDate date;
            Money amount;
            qint64 bank;
            bool whole;
        };
        std::vector<Single> singles;
        struct Creation
        {
            size_t change; // index in 'changes'
            bool receivable;
            StatementEntry e;
        };
        std::vector<Creation> creations;
        for (const Marked& m : marked) {
            const auto it = lines.find(m.numLinha);
            if (it == lines.end()) throw RequestError("Linha do extrato não encontrada.", 404);
            const Line& l = it->second;
            Taken& tk = taken[{l.banco, l.layer}];
            Change c{m.numLinha, l.estado, l.estado, {}, {}, {}, {}};
            if (m.acao == "D") {
                c.novo = ToReconcile;
            } else {
                if (l.estado != ToReconcile)
                    throw RequestError(QString("A linha %1 do extrato já foi conciliada.").arg(l.linha), 409);
                if (m.acao == "I") {
                    if (m.motivo.isEmpty())
                        throw RequestError(QString("Informe o motivo de ignorar a linha %1 do extrato.").arg(l.linha));
                    c.novo = Ignored;
                    c.motivo = m.motivo;
                } else if (m.acao == "C") {
                    const QString& t = m.tipo;
                    if (t.isEmpty() || (!m.titulo.isValid() && m.titulos.empty()))
                        throw RequestError(QString("Escolha o lançamento da linha %1 do extrato.").arg(l.linha));
                    const bool credit = l.valor > Money();
                    if ((t == "R" && !credit) || (t == "P" && credit) || (t != "R" && t != "P" && t != "T") ||
                        (t == "T" && !m.titulos.empty()))
                        throw RequestError(QString("A linha %1 do extrato é um %2: não pode ser conciliada com esse "
                                                   "lançamento.")
                                               .arg(l.linha, credit ? "crédito" : "débito"));
                    const Money v = credit ? l.valor : -l.valor;
                    auto take = [&](qint64 k) {
                        if (!tk.insert({t.at(0), k}).second)
                            throw RequestError(QString("Esse lançamento já foi conciliado com outra linha do extrato "
                                                       "(linha %1).")
                                                   .arg(l.linha),
                                               409);
                    };
                    if (!m.titulos.empty()) {
                        // A collection credit: entries already settled through the account, adding up to it.
                        Money sum;
                        for (qint64 k : m.titulos) {
                            const auto e = entries.find({t, k});
                            if (e == entries.end())
                                throw RequestError(
                                    "Lançamento não encontrado. Ele pode ter sido excluído por outro usuário.", 404);
                            if (e->second.open || e->second.banco != l.banco)
                                throw RequestError(QString("O lançamento nº %1 não foi quitado pela conta da linha %2 "
                                                           "do extrato.")
                                                       .arg(k)
                                                       .arg(l.linha));
                            take(k);
                            sum += e->second.pago;
                            c.matches.push_back({t, k});
                        }
                        if (sum != v)
                            throw RequestError(QString("A soma dos lançamentos escolhidos não confere com o valor da "
                                                       "linha %1 do extrato.")
                                                   .arg(l.linha));
                        c.novo = Reconciled;
                        c.tipo = t;
                        c.titulo = m.titulos.front();
                        changes.push_back(std::move(c));
                        continue;
                    }
                    const qint64 k = m.titulo.toLongLong();
                    take(k);
                    Match match{t, k};
                    if (t == "T") {
                        if (!exists(db,
                                    QString("SELECT 1 FROM T12_TRANSF WHERE T12_NumTransf = ? AND %1 = ? AND T12_Total = ?")
                                        .arg(credit ? "T12_NumBanco_C" : "T12_NumBanco_D"),
                                    {k, l.banco, v.toString()}))
                            throw RequestError(QString("A transferência não confere com a linha %1 do extrato (conta "
                                                       "ou valor).")
                                                   .arg(l.linha));
                        c.novo = Reconciled;
                    } else {
                        const auto e = entries.find({t, k});
                        if (e == entries.end())
                            throw RequestError("Lançamento não encontrado. Ele pode ter sido excluído por outro usuário.",
                                               404);
                        if (e->second.open) {
                            match.settles = true;
                            match.s.before = e->second.before;
                            if (v == e->second.valor) {
                                match.full = true;
                                match.s.versao = e->second.versao + 1; // the batch settlement counts it up once
                                full[t == "R" ? 0 : 1].push_back({k, l.data, l.banco, e->second.versao});
                            } else {
                                singles.push_back({t == "R", k, l.data, v, l.banco, l.titulo});
                            }
                            c.novo = Settled;
                        } else {
                            if (e->second.banco != l.banco || e->second.pago != v)
                                throw RequestError(QString("O lançamento quitado não confere com a linha %1 do extrato "
                                                           "(conta ou valor).")
                                                       .arg(l.linha));
                            c.novo = Reconciled;
                        }
                    }
                    c.matches.push_back(std::move(match));
                    c.tipo = t;
                    c.titulo = k;
                } else if (m.acao == "N") {
                    // A new entry, settled on the line's date through the account: a fee, an
                    // interest credit, a payment the books did not have.
                    if (l.valor == Money()) throw RequestError(QString("A linha %1 do extrato não tem valor.").arg(l.linha));
                    const bool credit = l.valor > Money();
                    StatementEntry e;
                    e.filial = m.filial.isValid() ? m.filial.toInt() : 0;
                    if (e.filial <= 0) {
                        QSqlQuery b = db.exec("SELECT T10_NumFilial FROM T10_BANCOS WHERE T10_NumBanco = ?", {l.banco});
                        e.filial = b.next() ? b.value(0).toInt() : 0;
                    }
                    if (e.filial <= 0)
                        throw RequestError(QString("Informe a filial do lançamento da linha %1 do extrato (a conta é "
                                                   "de todas as filiais).")
                                               .arg(l.linha));
                    e.partner = m.parceiro.isValid() ? m.parceiro.toInt() : -1;
                    e.plano = m.plano.isValid() ? m.plano.toInt() : -1;
                    e.cc = m.cc.isValid() ? m.cc.toInt() : -1;
                    e.date = l.data;
                    e.amount = credit ? l.valor : -l.valor;
                    e.bank = l.banco;
                    e.documento = m.documento.left(10);
                    e.obs1 = m.historico.left(60);
                    creations.push_back({changes.size(), credit, e});
                    c.novo = Created;
                    c.tipo = credit ? "R" : "P";
                } else {
                    throw RequestError(QString("Ação inválida para a linha %1 do extrato.").arg(l.linha));
                }
            }
            changes.push_back(std::move(c));
        }
        // Undoing first: what it frees may be matched by the lines that follow.
        for (const Change& c : changes) {
            if (c.novo != ToReconcile) continue;
            const Line& l = lines[c.numLinha];
            if (c.lido == Settled || c.lido == Created) {
                struct Row
                {
                    QString tipo;
                    qint64 key;
                    bool quitou;
                    StatementSettlement s;
                    bool traced;
                    bool criou = false;
                };
                std::vector<Row> rows;
                QSqlQuery q = db.exec("SELECT T18_Tipo, T18_NumTitulo, T18_Quitou, T18_Versao, T18_Restante, "
                                      "T18_VersaoRestante, T18_Antes FROM T18_EXTTIT WHERE T18_NumLinha = ?",
                                      {c.numLinha});
                while (q.next()) {
                    Row r{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt() == 1, {}, !q.value(6).isNull(),
                          q.value(2).toInt() == 2};
                    r.s.versao = q.value(3).toLongLong();
                    r.s.remainder = q.value(4).toLongLong();
                    r.s.remainderVersao = q.value(5).toLongLong();
                    r.s.before = QJsonDocument::fromJson(q.value(6).toString().toUtf8()).object();
                    rows.push_back(std::move(r));
                }
                q.finish();
                for (const Row& r : rows) {
                    if (!r.quitou && !r.criou) continue;
                    if (!r.traced && !r.criou)
                        throw RequestError(QString("A linha %1 do extrato quitou o lançamento nº %2 antes que a "
                                                   "conciliação pudesse ser desfeita: altere ou exclua a quitação no "
                                                   "próprio lançamento.")
                                               .arg(l.linha)
                                               .arg(r.key),
                                           409);
                    QSqlQuery d = db.exec("SELECT l.T14_Linha FROM T18_EXTTIT t JOIN T14_EXTLIN l ON l.T14_NumLinha = "
                                          "t.T18_NumLinha WHERE t.T18_NumBanco = ? AND t.T18_Tipo = ? AND "
                                          "t.T18_NumTitulo = ? AND t.T18_NumLinha <> ?",
                                          {l.banco, r.tipo, r.key, c.numLinha});
                    if (d.next())
                        throw RequestError(QString("O lançamento nº %1, quitado pela linha %2 do extrato, está "
                                                   "conciliado com a linha %3 de outro arquivo da conta: desfaça "
                                                   "aquela linha antes.")
                                               .arg(r.key)
                                               .arg(l.linha, d.value(0).toString()),
                                           409);
                    d.finish();
                    if (r.criou)
                        deleteCreatedFromStatement(db, req, r.tipo == "R", r.key, r.s.versao, l.linha);
                    else
                        unsettleFromStatement(db, req, r.tipo == "R", r.key, r.s, l.linha);
                }
            }
            db.exec("DELETE FROM T18_EXTTIT WHERE T18_NumLinha = ?", {c.numLinha});
        }
        // The settlements, through the settlement's own paths.
        settleInFull(db, req, true, full[0]);
        settleInFull(db, req, false, full[1]);
        for (const Single& x : singles)
            settleFromStatement(db, req, x.receivable, x.key, x.date, x.amount, x.bank, x.whole);
        for (const Creation& x : creations) {
            Change& c = changes[x.change];
            const QString linha = lines[c.numLinha].linha;
            qint64 key = 0;
            try {
                key = createFromStatement(db, req, x.receivable, x.e);
            } catch (const RequestError& e) {
                throw RequestError(QString("Linha %1 do extrato: %2").arg(linha, e.message()), e.status());
            }
            Match m{x.receivable ? "R" : "P", key};
            m.created = true;
            const EntryKind& ek = x.receivable ? receivables() : payables();
            QSqlQuery v = db.exec(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(ek.f("Versao"), ek.table, ek.f("NumTitulo")),
                                  {key});
            if (v.next()) m.s.versao = v.value(0).toLongLong();
            c.titulo = key;
            c.matches.push_back(std::move(m));
        }
        // What each line matched, with what undoes a settlement; a hundred rows per statement.
        QStringList tuples;
        QVariantList params;
        int pending = 0;
        auto flush = [&] {
            if (!pending) return;
            QSqlQuery q = db.exec("INSERT INTO T18_EXTTIT (T18_NumLinha, T18_NumBanco, T18_Camada, T18_Tipo, "
                                  "T18_NumTitulo, T18_Quitou, T18_Versao, T18_Restante, T18_VersaoRestante, "
                                  "T18_Antes) VALUES " +
                                      tuples.join(", ") + " ON CONFLICT DO NOTHING",
                                  params);
            const int n = q.numRowsAffected();
            q.finish();
            if (n != pending)
                throw RequestError("Um dos lançamentos já foi conciliado com outra linha do extrato por outro usuário.",
                                   409);
            tuples.clear();
            params.clear();
            pending = 0;
        };
        for (Change& c : changes) {
            const Line& l = lines[c.numLinha];
            for (Match& m : c.matches) {
                if (m.settles && !m.full) traceSettlement(db, m.tipo == "R", m.key, m.s);
                tuples << "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
                params << c.numLinha << l.banco << QString(l.layer) << m.tipo << m.key
                       << (m.created ? 2 : m.settles ? 1 : 0)
                       << (m.settles || m.created ? QVariant(m.s.versao) : QVariant())
                       << (m.s.remainder ? QVariant(m.s.remainder) : QVariant())
                       << (m.s.remainder ? QVariant(m.s.remainderVersao) : QVariant())
                       << (m.settles ? QVariant(QString::fromUtf8(QJsonDocument(m.s.before).toJson(QJsonDocument::Compact)))
                                     : QVariant());
                if (++pending == 100) flush();
            }
        }
        flush();
        // The lines' new states, a hundred lines per statement where they share state, kind and
        // reason (each its own entry); only from the state each was read in.
        std::map<std::tuple<int, int, QString, QString, bool>, std::vector<const Change*>> groups;
        for (const Change& c : changes)
            groups[{c.novo, c.lido, c.tipo.toString(), c.motivo.toString(), c.motivo.isNull()}].push_back(&c);
        for (const auto& [key, members] : groups) {
            for (size_t from = 0; from < members.size(); from += 100) {
                const size_t to = std::min(members.size(), from + 100);
                QString cases;
                QVariantList params{std::get<0>(key), members[from]->tipo};
                for (size_t i = from; i < to; ++i) {
                    cases += " WHEN ? THEN CAST(? AS INTEGER)";
                    params << members[i]->numLinha << members[i]->titulo;
                }
                params << req.numUsuario << members[from]->motivo;
                QVariantList keys;
                for (size_t i = from; i < to; ++i)
                    keys << members[i]->numLinha;
                params << keys << std::get<1>(key);
                QSqlQuery u = db.exec("UPDATE T14_EXTLIN SET T14_Estado = ?, T14_Tipo = ?, T14_NumTitulo = CASE "
                                      "T14_NumLinha" +
                                          cases + " END, T14_NumUsuario = ?, T14_Motivo = ? WHERE T14_NumLinha IN (" +
                                          marks(qsizetype(to - from)) + ") AND T14_Estado = ?",
                                      params);
                const int n = u.numRowsAffected();
                u.finish();
                if (n != int(to - from))
                    throw RequestError(QString("A linha %1 do extrato foi alterada por outro usuário.")
                                           .arg(lines[members[from]->numLinha].linha),
                                       409);
            }
        }
    });
}

} // namespace

void registerBankStatementDataSets(DataSetRegistry& registry)
{
    DataSetHandler h;
    h.write = importStatement;
    h.query = statementLines;
    h.update = confirm;
    h.rightWrite = Right;
    h.rightQuery = Right;
    h.rightUpdate = Right;
    registry[70] = h;
    DataSetHandler l;
    l.query = listStatements;
    l.rightQuery = Right;
    registry[71] = l;
}

} // namespace orv::server
