/*
 * Serves the receivable and payable entries (FLAGs 6/56 and 7/57): searches, inserts with
 * instalments, edits, single and batch settlements, deletes, and the settlement calls that
 * bank-statement reconciliation uses. One EntryKind per side names the tables, columns, messages
 * and rights, and every function takes it, so one code path serves both sides. Incoming rows are
 * overlaid on an Entry and checked by validateRecord, validateSettlement and the closed-period
 * rules. Most writes then go through insertEntry, updateEntry or deleteEntry, each of which adds
 * its audit row; the batch settlement and the PostgreSQL instalment insert use their own multi-row
 * statements and recordAudits. Updates and deletes repeat the version and the open/settled state
 * in their WHERE clause, and when no row matches, refuseChanged reloads the entry to report 404 or
 * 409.
 */
#include "datasets/Entries.h"

#include "datasets/ClosedPeriods.h"
#include "datasets/Families.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace orv::server {

namespace {

using FT = FieldType;

// Earliest date accepted for emission, due and settlement dates; LastDate caps the due date of the
// last instalment.
const QDate FirstDate(2001, 1, 1);
const QDate LastDate(9999, 12, 31);

// Refusal texts shared by several operations; refuseStale and refuseChanged choose among them by
// the entry's present state.
const QString NotFound = "Lançamento não encontrado. Ele pode ter sido excluído por outro usuário.";
const QString SettledMeanwhile = "Este lançamento já foi quitado por outro usuário e não pode ser alterado.";
const QString AlreadySettled = "Este lançamento já foi quitado por outro usuário.";
const QString NotSettled = "Este lançamento não está quitado.";
const QString ChangedMeanwhile = "Este lançamento foi alterado por outro usuário. Pesquise novamente.";
const QString BranchMissing = "É necessário informar a filial/empresa.";
const QString BranchUnknown = "A filial/empresa informada não existe.";
const QString BankMissing = "A conta bancária precisa ser informada.";

QString iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// An invalid (unset) date binds as a null QVariant, so the column is stored NULL rather than as
// empty text.
QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(iso(d)) : QVariant();
}

// Reads a date column whatever type the driver returns: null gives an invalid QDate, native date
// and timestamp types are used directly, and text is cut to its first 10 characters so a value
// with a time part still parses.
QDate dayFromDb(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// One entry as stored or as sent. Number fields hold -1 when not given ("" or "-1" on the client).
struct Entry
{
    // 0 while the entry is not stored yet, matching readKey's 0 for a new record.
    qint64 key = 0;
    qint64 versao = 0; // the stored row's change counter
    // cheque and origParcial use 0, not -1, for none; origParcial holds the key of the settled
    // entry a remainder came from.
    int filial = -1, partner = -1, plano = -1, cc = -1, banco = -1, cheque = 0, origParcial = 0;
    QDate emissao, vencimento, quitacao;
    // Unset amounts are nullopt; allColumns stores them as zero.
    std::optional<Money> valor, juros, total, pago;
    QString documento, parcela, obs1, obs2;
};

// ---- The answer -------------------------------------------------------------------------------

std::vector<FieldDef> answerFields(const EntryKind& k, bool selection)
{
    // The order must match selectList column by column, because loadRows reads the query's columns
    // by position.
    std::vector<FieldDef> f = {
        {k.f("NumTitulo"), FT::Integer},   {k.f("NumFilial"), FT::Integer},
        {k.partner, FT::Integer},          {k.f("NumPlano"), FT::Integer},
        {k.f("NumCC"), FT::Integer},       {k.f("NumBanco"), FT::Integer},
        {k.f("Emissao"), FT::Date},        {k.f("Vencimento"), FT::Date},
        {k.f("Quitacao"), FT::Date},       {k.f("Documento"), FT::String, 10},
        {k.f("Valor"), FT::Money},         {k.f("Juros"), FT::Money},
        {k.f("Total"), FT::Money},         {k.paid, FT::Money},
        {k.f("OrigParcial"), FT::Integer}, {k.f("Parcela"), FT::String, 10},
        {k.f("Obs1"), FT::String, 60},     {k.f("Obs2"), FT::String, 60},
        {k.partnerName, FT::String, 50},
    };
    // Only payables carry a cheque number, so the positions of the version and selection columns
    // differ by one between the two kinds.
    if (k.cheque) f.push_back({k.f("Cheque"), FT::Integer});
    f.push_back({k.f("Versao"), FT::Integer});
    // qSelecao is the tick box the batch settlement reads; selectList feeds it a constant 0.
    if (selection) f.push_back({"qSelecao", FT::Boolean});
    return f;
}

// The partner's name: from the joined partner row 'c', or (byKey) looked up by key per entry. The
// lookup keeps PostgreSQL from hashing every partner to name a month's few thousand entries.
QString selectList(const EntryKind& k, bool selection, bool byKey = false)
{
    QStringList s;
    for (const char* c : {"NumTitulo", "NumFilial"})
        s << "t." + k.f(c);
    s << "t." + k.partner;
    for (const char* c : {"NumPlano", "NumCC"})
        s << "t." + k.f(c);
    // A missing bank answers 0 here rather than NULL (load uses -1 instead).
    s << QString("COALESCE(t.%1, 0)").arg(k.f("NumBanco"));
    for (const char* c : {"Emissao", "Vencimento", "Quitacao", "Documento", "Valor", "Juros", "Total"})
        s << "t." + k.f(c);
    s << "t." + k.paid;
    for (const char* c : {"OrigParcial", "Parcela", "Obs1", "Obs2"})
        s << "t." + k.f(c);
    s << (byKey ? QString("(SELECT c.%1 FROM %2 c WHERE c.%3 = t.%4)")
                      .arg(k.partnerName, k.partnerTable, k.partnerKey, k.partner)
                : "c." + k.partnerName);
    if (k.cheque) s << "t." + k.f("Cheque");
    s << "t." + k.f("Versao");
    // Every listed row starts unticked.
    if (selection) s << "0";
    return s.join(", ");
}

// Open (FLAG 6/7) or settled (FLAG 56/57) entries of one branch in a period of due or settlement
// dates; FILTRO is an entry number (digits only) or the start of the partner's name.
void search(Db& db, const EntryKind& k, const Request& req, MemTable& out, bool settled)
{
    bool ok = false;
    // The branch must be a non-negative number; anything else, an empty value included, is refused
    // before any query runs.
    const int filial = req.filial.toInt(&ok);
    if (!ok || filial < 0) throw RequestError(BranchMissing);
    const QString dateCol = "t." + k.f(settled ? "Quitacao" : "Vencimento");
    const QString filtro = req.filtro.trimmed();
    // Compiled once. Only a filter made of digits alone searches by entry number: "123" is a
    // number, "12a" is a name prefix.
    static const QRegularExpression digits("^[0-9]+$");
    const bool byNumber = digits.match(filtro).hasMatch();
    // By initials the search starts from the partners whose names match (SQLite keeps the order of
    // a CROSS JOIN): a few hundred partners and their entries, not every entry of the period.
    const bool byName = !filtro.isEmpty() && !byNumber;
    // Without statistics SQLite takes the index of all entries by due date and reads every entry of
    // the period to keep the open ones; the index of the open entries alone reads only those.
    const QString openIndex =
        !settled && !byNumber && !db.isPostgres() ? QString(" INDEXED BY IX_%1Abertos").arg(k.p) : QString();
    // Two statement shapes. By name, the partner table drives the join and names come from c.
    // Otherwise only the entries table is read, with names looked up per row, and on SQLite an
    // open search with no filter is forced through the open-entries index.
    QString sql =
        byName ? QString("SELECT %1 FROM %2 c CROSS JOIN %3 t WHERE c.%4 = t.%5 AND t.%6 = ? AND t.%7 IS %8")
                     .arg(selectList(k, !settled), k.partnerTable, k.table, k.partnerKey, k.partner, k.f("NumFilial"),
                          k.f("Quitacao"), settled ? "NOT NULL" : "NULL")
               : QString("SELECT %1 FROM %2 t%3 WHERE t.%4 = ? AND t.%5 IS %6")
                     .arg(selectList(k, !settled, true), k.table, openIndex, k.f("NumFilial"), k.f("Quitacao"),
                          settled ? "NOT NULL" : "NULL");
    // Parameters follow the '?' marks in the order the clauses are appended below.
    QVariantList params{filial};
    // By number the period and the name are ignored: the entry is found whatever its dates.
    if (byNumber) {
        const qint64 n = filtro.toLongLong(&ok);
        sql += QString(" AND t.%1 = ?").arg(k.f("NumTitulo"));
        // A number beyond int range binds -1 in its place, since load also accepts only keys
        // within int range.
        params << (ok && n <= std::numeric_limits<int>::max() ? n : qint64(-1));
    } else {
        if (req.data1.isValid()) {
            sql += QString(" AND %1 >= ?").arg(dateCol);
            params << iso(req.data1);
        }
        if (req.data2.isValid()) {
            sql += QString(" AND %1 <= ?").arg(dateCol);
            params << iso(req.data2);
        }
        if (byName) {
            // The prefix is normalised the same way as the partner's search-name column, then
            // turned into a half-open range on that column.
            const PrefixRange range = prefixRange(nomeBusca(filtro));
            sql += QString(" AND c.%1 >= ? AND c.%1 < ?").arg(k.partnerSearch);
            params << range.lower << range.upper;
        }
    }
    // Ordered by the period's date column, with the entry number breaking ties.
    sql += QString(" ORDER BY %1, t.%2").arg(dateCol, k.f("NumTitulo"));
    loadRows(db, sql, params, answerFields(k, !settled), out);
}

// ---- Reading rows ---------------------------------------------------------------------------

bool has(const MemTable& in, const QString& field)
{
    // True when the document has the column at all, whatever its value; overlay relies on this to
    // tell an absent field from a blank one.
    return in.findField(field) != nullptr;
}

int idOf(const MemTable& in, const QString& field)
{
    const QVariant v = readInteger(in, field);
    // Missing, null or negative all give -1, the Entry convention for not given; a non-numeric
    // value has already been refused by readInteger.
    return v.isValid() && v.toInt() >= 0 ? v.toInt() : -1;
}

QDate dayOf(const MemTable& in, const QString& field)
{
    // readDate's value is ISO text; a missing or null field gives an invalid QDate.
    const QVariant v = readDate(in, field);
    return v.isValid() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
}

std::optional<Money> moneyOf(const MemTable& in, const QString& field)
{
    // nullopt when the field is missing or null; readMoney has already refused malformed or
    // too-large text.
    const QVariant v = readMoney(in, field);
    if (!v.isValid()) return std::nullopt;
    return Money::parse(QStringView(v.toString()));
}

QString textOf(const MemTable& in, const QString& field, int size)
{
    const QVariant v = readString(in, field, size);
    // A missing field gives empty text; a given one is trimmed of outer spaces.
    return v.isValid() ? v.toString().trimmed() : QString();
}

// Which fields of the current row a write may take.
enum class Take { All, Descriptive, SettlementOnly };

// Overlays the fields present in the current row of 'in' on 'e'.
void overlay(const EntryKind& k, const MemTable& in, Entry& e, Take take)
{
    // Each helper writes its target only when the field is in the document, so an absent field
    // keeps the stored value, while a present null field clears it (-1, invalid date, nullopt or
    // empty text).
    auto id = [&](const QString& field, int& target) {
        if (has(in, field)) target = idOf(in, field);
    };
    auto day = [&](const QString& field, QDate& target) {
        if (has(in, field)) target = dayOf(in, field);
    };
    auto text = [&](const QString& field, int size, QString& target) {
        if (has(in, field)) target = textOf(in, field, size);
    };
    auto money = [&](const QString& field, std::optional<Money>& target) {
        if (has(in, field)) target = moneyOf(in, field);
    };
    // Branch, emission and due dates, and amounts are taken only under Take::All (new entries and
    // edits of open entries).
    if (take == Take::All) {
        id(k.f("NumFilial"), e.filial);
        day(k.f("Emissao"), e.emissao);
        day(k.f("Vencimento"), e.vencimento);
        money(k.f("Valor"), e.valor);
        money(k.f("Juros"), e.juros);
        money(k.paid, e.pago);
    }
    // Partner, chart, cost centre and texts are taken for every take except SettlementOnly.
    if (take != Take::SettlementOnly) {
        id(k.partner, e.partner);
        id(k.f("NumPlano"), e.plano);
        id(k.f("NumCC"), e.cc);
        text(k.f("Documento"), 10, e.documento);
        text(k.f("Parcela"), 10, e.parcela);
        text(k.f("Obs1"), 60, e.obs1);
        text(k.f("Obs2"), 60, e.obs2);
    }
    // Settlement date, bank and cheque are taken for every take.
    day(k.f("Quitacao"), e.quitacao);
    id(k.f("NumBanco"), e.banco);
    // A negative or blank cheque becomes 0, never -1.
    if (k.cheque && has(in, k.f("Cheque"))) e.cheque = std::max(0, idOf(in, k.f("Cheque")));
}

// The stored entry, or nothing when it does not exist.
std::optional<Entry> load(Db& db, const EntryKind& k, qint64 key)
{
    // The first arg() fills %1-%9 and the second fills %10-%18, because each call replaces the
    // lowest-numbered markers still left; Versao follows at position 18. Receivables select a
    // literal 0 for the cheque, so the positions are the same for both kinds.
    QString sql = QString("SELECT %1, %2, %3, %4, %5, COALESCE(%6, -1), %7, %8, %9, %10, %11, %12, %13, %14, "
                          "%15, %16, %17, %18")
                      .arg(k.f("NumFilial"), k.partner, k.f("NumPlano"), k.f("NumCC"), k.f("OrigParcial"),
                           k.f("NumBanco"), k.f("Emissao"), k.f("Vencimento"), k.f("Quitacao"))
                      .arg(k.f("Valor"), k.f("Juros"), k.f("Total"), k.paid, k.f("Documento"), k.f("Parcela"),
                           k.f("Obs1"), k.f("Obs2"), k.cheque ? k.f("Cheque") : "0");
    sql += ", " + k.f("Versao");
    sql += QString(" FROM %1 WHERE %2 = ?").arg(k.table, k.f("NumTitulo"));
    // Keys outside 1..INT_MAX are not queried at all, and the caller sees the entry as not found.
    if (key <= 0 || key > std::numeric_limits<int>::max()) return std::nullopt;
    QSqlQuery q = db.exec(sql, {key});
    if (!q.next()) return std::nullopt;
    Entry e;
    e.key = key;
    e.filial = q.value(0).toInt();
    e.partner = q.value(1).toInt();
    e.plano = q.value(2).toInt();
    e.cc = q.value(3).toInt();
    e.origParcial = q.value(4).toInt();
    // A missing bank reads -1 here (COALESCE), unlike the 0 of the search answer.
    e.banco = q.value(5).toInt();
    e.emissao = dayFromDb(q.value(6));
    e.vencimento = dayFromDb(q.value(7));
    e.quitacao = dayFromDb(q.value(8));
    e.valor = moneyFromDb(q.value(9));
    e.juros = moneyFromDb(q.value(10));
    e.total = moneyFromDb(q.value(11));
    e.pago = moneyFromDb(q.value(12));
    e.documento = q.value(13).toString();
    e.parcela = q.value(14).toString();
    e.obs1 = q.value(15).toString();
    e.obs2 = q.value(16).toString();
    e.cheque = q.value(17).toInt();
    e.versao = q.value(18).toLongLong();
    return e;
}

// ---- Validation -------------------------------------------------------------------------------

// A master record named by an entry: it must exist and belong to the entry's branch or to branch 0.
// Gives the value of 'extra' (a further column) when asked.
QVariant checkOwned(Db& db, const QString& table, const QString& key, const QString& branchCol, int id,
                    int filial, const QString& unknown, const QString& otherBranch, const QString& extra = {})
{
    // The branch column comes first and 'extra', when named, second, so q.value(1) is the extra
    // column.
    QSqlQuery q = db.exec(QString("SELECT %1%2 FROM %3 WHERE %4 = ?")
                              .arg(branchCol, extra.isEmpty() ? QString() : ", " + extra, table, key),
                          {id});
    if (!q.next()) throw RequestError(unknown);
    const int branch = q.value(0).toInt();
    // Branch 0 marks a record shared by all branches; any other branch must equal the entry's.
    if (branch != 0 && branch != filial) throw RequestError(otherBranch);
    return extra.isEmpty() ? QVariant() : q.value(1);
}

void checkBank(Db& db, int banco, int filial)
{
    // 0 or -1 (not given) is refused before the bank is looked up.
    if (banco <= 0) throw RequestError(BankMissing);
    checkOwned(db, "T10_BANCOS", "T10_NumBanco", "T10_NumFilial", banco, filial,
               "A conta bancária informada não existe.",
               "A conta bancária informada não pertence à filial do lançamento.");
}

// The rules of the client's ValidaRegistro, with the existence and branch of what the entry names.
void validateRecord(Db& db, const EntryKind& k, const Entry& e)
{
    // Checks run in a fixed order, and the first one that fails is the message the user gets; the
    // existence and branch checks query the database.
    if (e.filial <= 0) throw RequestError(BranchMissing);
    if (!exists(db, "SELECT 1 FROM T00_FILIAL WHERE T00_NumFilial = ?", {e.filial}))
        throw RequestError(BranchUnknown);
    if (e.partner < 0) throw RequestError(k.partnerMissing);
    checkOwned(db, k.partnerTable, k.partnerKey, k.partnerBranch, e.partner, e.filial, k.partnerUnknown,
               k.partnerOtherBranch);
    if (e.plano < 0) throw RequestError("O plano de contas precisa ser informado.");
    const QVariant tipo =
        checkOwned(db, "T09_PLACON", "T09_NumPlano", "T09_NumFilial", e.plano, e.filial,
                   "O plano de contas informado não existe.",
                   "O plano de contas informado não pertence à filial do lançamento.", "T09_Tipo");
    // T09_Tipo must match the kind: 1 for receivables and 0 for payables (see makeKind).
    if (tipo.toInt() != k.chartType) throw RequestError(k.chartWrongType);
    if (e.cc < 0) throw RequestError("O centro de custo precisa ser informado.");
    checkOwned(db, "T11_CENCUS", "T11_NumCC", "T11_NumFilial", e.cc, e.filial,
               "O centro de custo informado não existe.",
               "O centro de custo informado não pertence à filial do lançamento.");
    // This also guarantees that e.valor holds a value, which later code dereferences without
    // checking.
    if (!e.valor || *e.valor <= Money()) throw RequestError("O valor precisa ser maior que zero.");
    if (!e.emissao.isValid()) throw RequestError("A data da emissão precisa ser informada.");
    if (e.emissao < FirstDate) throw RequestError("A data da emissão não pode ser anterior a 01/01/2001.");
    if (!e.vencimento.isValid()) throw RequestError("A data do vencimento precisa ser informada.");
    if (e.vencimento < FirstDate)
        throw RequestError("A data do vencimento não pode ser anterior a 01/01/2001.");
    // Equal dates are accepted; only a due date before the emission is refused.
    if (e.emissao > e.vencimento)
        throw RequestError("A data do vencimento não pode ser anterior à data de emissão.");
    // A history sent as spaces alone is trimmed to empty by textOf and refused here.
    if (e.obs1.isEmpty()) throw RequestError("O histórico do lançamento precisa ser informado.");
}

// The rules of the client's ValidaQuitacao.
void validateSettlement(Db& db, const EntryKind& k, const Entry& e, bool bankToo = true)
{
    // With bankToo false the bank lookup is skipped; settleBatch does that lookup once per (bank,
    // branch) pair.
    if (!e.quitacao.isValid()) throw RequestError("A data da quitação precisa ser informada.");
    if (e.quitacao < FirstDate) throw RequestError("A data da quitação não pode ser anterior a 01/01/2001.");
    if (e.emissao.isValid() && e.emissao > e.quitacao)
        throw RequestError("A data da quitacao não pode ser anterior à data de emissão.");
    // This also guarantees that e.pago holds a value for the callers that dereference it.
    if (!e.pago || *e.pago <= Money()) throw RequestError(k.paidZero);
    if (bankToo) checkBank(db, e.banco, e.filial);
}

Money totalOf(const EntryKind& k, const Entry& e)
{
    // Absent amounts count as zero. Juros may be negative (a discount): valor 100.00 with juros
    // -30.00 totals 70.00, while juros -100.00 totals 0 and is refused.
    const Money valor = e.valor ? *e.valor : Money(), juros = e.juros ? *e.juros : Money();
    qint64 units = 0;
    // The sum is taken on raw units with an overflow check, so a total beyond qint64 is refused
    // instead of wrapping.
    if (__builtin_add_overflow(valor.units(), juros.units(), &units))
        throw RequestError("O total (valor + acréscimo/desconto) ultrapassa o maior valor aceito.");
    const Money total = Money::fromUnits(units);
    if (total <= Money())
        throw RequestError("O total (valor + acréscimo/desconto) precisa ser maior que zero.");
    // The total is then checked against what the Total column can store.
    return storableMoney(total, k.f("Total"));
}

// ---- The one place each change of an entry goes through ---------------------------------------

using Columns = std::vector<std::pair<QString, QVariant>>;

Columns allColumns(const EntryKind& k, const Entry& e)
{
    // Every stored column except the key and the version, in a fixed order that the inserts and
    // the copy into the deletion store both use; a bank of 0 or -1 is stored NULL, and amounts go
    // as exact text, with unset ones as zero.
    Columns c = {
        {k.f("NumFilial"), e.filial},
        {k.partner, e.partner},
        {k.f("NumPlano"), e.plano},
        {k.f("NumCC"), e.cc},
        {k.f("NumBanco"), e.banco > 0 ? QVariant(e.banco) : QVariant()},
        {k.f("Emissao"), dateParam(e.emissao)},
        {k.f("Vencimento"), dateParam(e.vencimento)},
        {k.f("Quitacao"), dateParam(e.quitacao)},
        {k.f("Documento"), e.documento},
        {k.f("Valor"), (e.valor ? *e.valor : Money()).toString()},
        {k.f("Juros"), (e.juros ? *e.juros : Money()).toString()},
        {k.f("Total"), (e.total ? *e.total : Money()).toString()},
        {k.paid, (e.pago ? *e.pago : Money()).toString()},
        {k.f("OrigParcial"), e.origParcial},
        {k.f("Parcela"), e.parcela},
        {k.f("Obs1"), e.obs1},
        {k.f("Obs2"), e.obs2},
    };
    if (k.cheque) c.push_back({k.f("Cheque"), e.cheque});
    return c;
}

QJsonObject auditOf(const Columns& c)
{
    // Splits the pairs for auditValues, which formats each value the way the audit row keeps it.
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : c) {
        names << name;
        values << value;
    }
    return auditValues(names, values);
}

// A new entry (version 0) and its audit row.
qint64 insertEntry(Db& db, const EntryKind& k, const ChangeAuthor& who, const Entry& e)
{
    const Columns c = allColumns(k, e);
    QStringList names, marks;
    QVariantList params;
    for (const auto& [name, value] : c) {
        names << name;
        marks << "?";
        params << value;
    }
    // The key comes back from insertReturningKey through the NumTitulo column; the audit row has
    // no values before and every written column after.
    const qint64 key = db.insertReturningKey(
        QString("INSERT INTO %1 (%2) VALUES (%3)").arg(k.table, names.join(", "), marks.join(", ")), params,
        k.f("NumTitulo"));
    recordAudit(db, who, k.table, key, 'I', {}, auditOf(c));
    return key;
}

// Updates the columns of an entry that is still open (or still settled) and still at the version
// the client read; false when it no longer is. 'stored' is the entry as loaded in this transaction,
// for the audit row's values before.
bool updateEntry(Db& db, const EntryKind& k, const ChangeAuthor& who, const Entry& stored, const Columns& c,
                 bool settled, qint64 readVersion)
{
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : c) {
        sets << name + " = ?";
        params << value;
    }
    // The version goes up in the same statement, so a second edit based on the old version no
    // longer matches.
    sets << QString("%1 = %1 + 1").arg(k.f("Versao"));
    // The key and the read version bind last, after the SET values, in the order of the WHERE's
    // marks.
    params << stored.key << readVersion;
    // Only a row still in the expected state (Quitacao NULL or NOT NULL) and still at the read
    // version matches; anything else affects 0 rows, and the caller then works out why.
    QSqlQuery q = db.exec(QString("UPDATE %1 SET %2 WHERE %3 = ? AND %4 IS %5 AND %6 = ?")
                              .arg(k.table, sets.join(", "), k.f("NumTitulo"), k.f("Quitacao"),
                                   settled ? "NOT NULL" : "NULL", k.f("Versao")),
                          params);
    const int n = q.numRowsAffected();
    // The affected count is read before the statement is finished; the audit insert runs after
    // that.
    q.finish();
    if (n != 1) return false;
    // The before values are the stored ones, for only the columns being written; keepChanged then
    // drops the ones left equal, so an edit that changes only Obs2 audits Obs2 alone.
    QJsonObject before, after = auditOf(c);
    const QJsonObject was = auditOf(allColumns(k, stored));
    for (auto it = after.begin(); it != after.end(); ++it)
        before.insert(it.key(), was.value(it.key()));
    keepChanged(before, after);
    recordAudit(db, who, k.table, stored.key, 'A', before, after);
    return true;
}

// Deletes an open entry, or moves a settled one into the deletion store with when and who; only
// while it is still in the state and at the version 'stored' has (false otherwise).
bool deleteEntry(Db& db, const EntryKind& k, const ChangeAuthor& who, const Entry& stored, bool settled)
{
    const qint64 key = stored.key;
    const int user = who.numUsuario;
    // The same state and version condition guards both the copy and the delete.
    const QString where =
        QString(" WHERE %1 = ? AND %2 IS %3 AND %4 = ?")
            .arg(k.f("NumTitulo"), k.f("Quitacao"), settled ? "NOT NULL" : "NULL", k.f("Versao"));
    if (settled) {
        // The column list is the key plus allColumns' names; the empty Entry serves only to get
        // those names.
        QStringList cols = {k.f("NumTitulo")};
        for (const auto& [name, value] : allColumns(k, Entry{}))
            cols << name;
        const QString list = cols.join(", ");
        // The deletion time comes from the server's local clock; PostgreSQL needs the text cast to
        // TIMESTAMP.
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // INSERT ... SELECT copies the stored row itself and adds the deleting user's number and
        // name, the name looked up in T01_USUARI. The parameters are: the time, the user for the
        // number, the user for the name lookup, then the key and version for the WHERE.
        QSqlQuery q =
            db.exec(QString("INSERT INTO %1 (%2, %3, %4, %5) SELECT %2, %6, ?, "
                            "(SELECT T01_Usuario FROM T01_USUARI WHERE T01_NumUsuario = ?) FROM %7")
                            .arg(k.deletedTable, list, k.f("Exclusao"), k.f("NumUsuarioExc"),
                                 k.f("UsuarioExc"), db.isPostgres() ? "CAST(? AS TIMESTAMP)" : "?", k.table) +
                        where,
                    {now, user, user, key, stored.versao});
        // No row copied means the entry changed or left the settled state; nothing is deleted.
        if (q.numRowsAffected() != 1) return false;
    }
    // Open entries are only deleted; settled ones were copied just above.
    QSqlQuery q = db.exec(QString("DELETE FROM %1").arg(k.table) + where, {key, stored.versao});
    if (q.numRowsAffected() != 1) return false;
    q.finish();
    // The audit row keeps the stored values plus the key and version, and nothing after.
    QJsonObject before = auditOf(allColumns(k, stored));
    before.insert(k.f("NumTitulo"), key);
    before.insert(k.f("Versao"), stored.versao);
    recordAudit(db, who, k.table, key, 'E', before, {});
    return true;
}

// ---- Operations -------------------------------------------------------------------------------

[[noreturn]] void refuseChanged(Db& db, const EntryKind& k, qint64 key, const QString& whenSettled,
                                const QString& whenOpen)
{
    // Reloads after a conditional write matched no row, to tell whether the entry is gone (404) or
    // was settled or changed (409, with the message for its present state).
    const auto now = load(db, k, key);
    if (!now) throw RequestError(NotFound, 404);
    throw RequestError(now->quitacao.isValid() ? whenSettled : whenOpen, 409);
}

// An edit of a stored entry read at version 'read': the entry must still exist (404), still be open
// or settled as the edit expects (409 'wrongState': a settlement or a reopening by someone else is
// told as such), and still be at the version read (409 StaleRecordMessage).
void refuseStale(const std::optional<Entry>& stored, qint64 read, bool settled, const QString& wrongState)
{
    // The checks run in this order, so a settled entry reports its settlement even when its
    // version also moved.
    if (!stored) throw RequestError(NotFound, 404);
    if (stored->quitacao.isValid() != settled) throw RequestError(wrongState, 409);
    if (stored->versao != read) throw RequestError(StaleRecordMessage, 409);
}

// The open remainder of a partial settlement, in the settlement's transaction.
void insertRemainder(Db& db, const EntryKind& k, const ChangeAuthor& who, const Entry& settled, qint64 settledKey,
                     Money total)
{
    const Money paid = settled.pago ? *settled.pago : Money();
    // Nothing is inserted when the payment covers the total. Otherwise a copy of the settled entry
    // stays open for the difference: total 100.00 with 60.00 paid leaves an open entry of 40.00
    // whose OrigParcial is the settled key. Partner, dates and texts are kept, and the settlement
    // fields are cleared.
    if (paid >= total) return;
    Entry r = settled;
    r.banco = -1;
    r.quitacao = {};
    r.valor = total - paid;
    r.total = r.valor;
    r.juros = Money();
    r.pago = Money();
    r.cheque = 0;
    r.origParcial = int(settledKey);
    insertEntry(db, k, who, r);
}

QString label(int i, int n)
{
    // Zero-padded to three digits: label(2, 12) is "002/012"; larger numbers keep all their
    // digits, as in "001/1234".
    return QString("%1/%2").arg(i, 3, 10, QChar('0')).arg(n, 3, 10, QChar('0'));
}

// A parcela with no digit is treated as not given and replaced by a generated label.
bool hasDigit(const QString& s)
{
    for (QChar c : s)
        if (c.isDigit()) return true;
    return false;
}

ChangeAuthor authorOf(const Request& req)
{
    return ChangeAuthor{req.numUsuario, req.rotina};
}

qint64 insertOpen(Db& db, const EntryKind& k, const Request& req, const MemTable& in, Entry e)
{
    requireRight(db, req.numUsuario, k.rightInsert);
    const ChangeAuthor who = authorOf(req);
    // Validation and the period check run once, on the first instalment's data; every instalment
    // shares the branch, partner and emission.
    validateRecord(db, k, e);
    // Every instalment shares the emission, and no due date comes before it.
    requireOpenPeriod(db, req.numUsuario, e.filial, e.emissao);
    // Absent or empty: one instalment, every 30 days. A given value is taken as it is.
    const QVariant qParcelas = readInteger(in, "qParcelas"), qPeriodic = readInteger(in, "qPeriodic");
    // A missing or null qParcelas means 1 and qPeriodic means 30; the periodicity is checked only
    // when there is more than one instalment.
    const int parcelas = qParcelas.isValid() ? qParcelas.toInt() : 1;
    const int periodic = qPeriodic.isValid() ? qPeriodic.toInt() : 30;
    if (parcelas < 1 || parcelas > 9999)
        throw RequestError("A quantidade de parcelas precisa estar entre 1 e 9999.");
    if (parcelas > 1 && (periodic < 1 || periodic > 999))
        throw RequestError("A periodicidade das parcelas precisa estar entre 1 e 999 dias.");
    // Each instalment is the value divided to the cent; the cents left over go to the first.
    const qint64 cents = e.valor->rounded(2).units() / (Money::Scale / 100);
    const qint64 share = cents / parcelas;
    // A value too small for the count is refused, such as 0.05 in 10 instalments (share 0).
    if (share <= 0) throw RequestError("O valor de cada parcela precisa ser maior que zero.");
    const qint64 first = cents - share * (parcelas - 1);
    const QDate due = e.vencimento;
    // The last instalment falls (parcelas - 1) * periodic days after the first due date: 12
    // instalments every 30 days end 330 days later.
    if (due.addDays(qint64(parcelas - 1) * periodic) > LastDate)
        throw RequestError("O vencimento da última parcela passaria de 31/12/9999. Reduza a quantidade de "
                           "parcelas ou a periodicidade.");
    // A new open entry carries no settlement: bank, date, interest, payment, cheque and origin are
    // reset, whatever the document sent.
    e.banco = -1;
    e.quitacao = {};
    e.juros = Money();
    e.pago = Money();
    e.cheque = 0;
    e.origParcial = 0;
    // A single instalment keeps a parcela that has digits; several instalments are always
    // relabelled i/n.
    if (parcelas == 1 && !hasDigit(e.parcela)) e.parcela = label(1, 1);
    // Changes the shared 'e' and returns a copy, so each call overwrites the previous instalment's
    // value, due date and label.
    auto instalment = [&](int i) {
        const Money value = Money::fromUnits((i == 0 ? first : share) * (Money::Scale / 100));
        e.valor = value;
        e.total = value;
        e.vencimento = due.addDays(qint64(i) * periodic);
        if (parcelas > 1) e.parcela = label(i + 1, parcelas);
        return e;
    };
    // SQLite, or a single instalment: one insertEntry per instalment, and the first instalment's
    // key is returned.
    if (!db.isPostgres() || parcelas == 1) {
        // SQLite answers each statement in the process itself: one insert per instalment.
        qint64 firstKey = 0;
        for (int i = 0; i < parcelas; ++i) {
            const qint64 key = insertEntry(db, k, who, instalment(i));
            if (i == 0) firstKey = key;
        }
        return firstKey;
    }
    // PostgreSQL: a round trip per statement, so the instalments go a hundred per INSERT (their keys
    // come back in the order of the rows) and their audit rows together.
    constexpr int Chunk = 100;
    // audit holds one row per instalment in instalment order, so index i is instalment i; its key
    // is filled from RETURNING.
    std::vector<AuditRow> audit;
    qint64 firstKey = 0;
    for (int from = 0; from < parcelas; from += Chunk) {
        const int to = std::min(parcelas, from + Chunk);
        QStringList names, tuples;
        QVariantList params;
        for (int i = from; i < to; ++i) {
            const Columns c = allColumns(k, instalment(i));
            QStringList marks;
            for (const auto& [name, value] : c) {
                // The column names are the same for every row, so they are taken once, from the
                // chunk's first row.
                if (i == from) names << name;
                marks << "?";
                params << value;
            }
            tuples << "(" + marks.join(", ") + ")";
            audit.push_back({k.table, 0, 'I', {}, auditOf(c)});
        }
        // One statement per chunk of up to 100 rows: 250 instalments go as 100, 100 and 50.
        QSqlQuery q = db.exec(QString("INSERT INTO %1 (%2) VALUES %3 RETURNING %4")
                                  .arg(k.table, names.join(", "), tuples.join(", "), k.f("NumTitulo")),
                              params);
        for (int i = from; i < to; ++i) {
            // Fewer keys than rows is a server error (Error), not a refusal of the request.
            if (!q.next()) throw Error("A inclusão das parcelas não devolveu os seus números.");
            audit[size_t(i)].key = q.value(0).toLongLong();
        }
        // The first chunk's first row is instalment 0, and its key is returned, as on SQLite.
        if (from == 0) firstKey = audit.front().key;
    }
    // The audit rows of all instalments are written together, after every chunk is inserted.
    recordAudits(db, who, audit);
    return firstKey;
}

qint64 insertCash(Db& db, const EntryKind& k, const Request& req, Entry e)
{
    requireRight(db, req.numUsuario, k.rightCashInsert);
    // Interest not sent counts as zero; validation then requires a settlement date, a positive
    // payment and an existing bank of the branch.
    if (!e.juros) e.juros = Money();
    validateRecord(db, k, e);
    validateSettlement(db, k, e);
    // Both the emission date and the settlement date must lie in open periods.
    requireOpenPeriod(db, req.numUsuario, e.filial, e.emissao);
    requireOpenPeriod(db, req.numUsuario, e.filial, e.quitacao);
    // Total = valor + juros, and a payment below it leaves an open remainder: valor 100.00, juros
    // 5.00 and 80.00 paid leave 25.00 open.
    const Money total = totalOf(k, e);
    e.total = total;
    e.origParcial = 0;
    if (!hasDigit(e.parcela)) e.parcela = label(1, 1);
    const ChangeAuthor who = authorOf(req);
    const qint64 key = insertEntry(db, k, who, e);
    insertRemainder(db, k, who, e, key, total);
    return key;
}

qint64 editOpen(Db& db, const EntryKind& k, const Request& req, const MemTable& in, qint64 key)
{
    requireRight(db, req.numUsuario, k.rightUpdate);
    // The version is read from the document before loading; an edit without it is refused (409).
    const qint64 read = readRowVersion(in, k.f("Versao"));
    auto stored = load(db, k, key);
    refuseStale(stored, read, false, SettledMeanwhile);
    Entry e = *stored;
    // Everything present in the row is laid over the stored entry; any settlement date is then
    // discarded, because this path edits only open entries.
    overlay(k, in, e, Take::All);
    e.quitacao = {};
    validateRecord(db, k, e);
    // Neither taken out of a closed period nor moved into one.
    requireOpenPeriod(db, req.numUsuario, stored->filial, stored->emissao);
    requireOpenPeriod(db, req.numUsuario, e.filial, e.emissao);
    // Only these columns change. Bank, interest, payment and cheque are not written, and Total is
    // set to the value because an open entry carries no interest.
    const Columns c = {
        {k.f("NumFilial"), e.filial},
        {k.partner, e.partner},
        {k.f("NumPlano"), e.plano},
        {k.f("NumCC"), e.cc},
        {k.f("Emissao"), dateParam(e.emissao)},
        {k.f("Vencimento"), dateParam(e.vencimento)},
        {k.f("Documento"), e.documento},
        {k.f("Valor"), e.valor->toString()},
        {k.f("Total"), e.valor->toString()},
        {k.f("Parcela"), e.parcela},
        {k.f("Obs1"), e.obs1},
        {k.f("Obs2"), e.obs2},
    };
    // A zero-row update means someone settled or changed the entry after it was loaded here;
    // refuseChanged says which.
    if (!updateEntry(db, k, authorOf(req), *stored, c, false, read))
        refuseChanged(db, k, key, SettledMeanwhile, StaleRecordMessage);
    return key;
}

qint64 settleOne(Db& db, const EntryKind& k, const Request& req, const MemTable& in, qint64 key)
{
    requireRight(db, req.numUsuario, k.rightSettle);
    const qint64 read = readRowVersion(in, k.f("Versao"));
    auto stored = load(db, k, key);
    refuseStale(stored, read, false, AlreadySettled);
    // The branch, dates and value are the stored ones: the settlement changes only the rest.
    Entry e = *stored;
    // Interest and payment start cleared, so only what this document sends counts;
    // Take::Descriptive leaves branch, dates and value as stored.
    e.juros = Money();
    e.pago = std::nullopt;
    overlay(k, in, e, Take::Descriptive);
    // Read explicitly, because Take::Descriptive does not take the amounts.
    if (has(in, k.f("Juros"))) e.juros = moneyOf(in, k.f("Juros"));
    if (has(in, k.paid)) e.pago = moneyOf(in, k.paid);
    if (!e.juros) e.juros = Money();
    validateRecord(db, k, e);
    // validateSettlement refuses a missing payment, so e.pago holds a value by the time it is
    // dereferenced below.
    validateSettlement(db, k, e);
    // The settlement's own date; a remainder comes into being on that date too.
    requireOpenPeriod(db, req.numUsuario, e.filial, e.quitacao);
    const Money total = totalOf(k, e);
    // The NumBanco value is bound as it is; validateSettlement has already required it to be
    // positive.
    Columns c = {
        {k.partner, e.partner},
        {k.f("NumPlano"), e.plano},
        {k.f("NumCC"), e.cc},
        {k.f("Documento"), e.documento},
        {k.f("Parcela"), e.parcela},
        {k.f("Obs1"), e.obs1},
        {k.f("Obs2"), e.obs2},
        {k.f("Quitacao"), dateParam(e.quitacao)},
        {k.f("Juros"), e.juros->toString()},
        {k.f("Total"), total.toString()},
        {k.paid, e.pago->toString()},
        {k.f("NumBanco"), e.banco},
    };
    if (k.cheque) c.push_back({k.f("Cheque"), e.cheque});
    const ChangeAuthor who = authorOf(req);
    if (!updateEntry(db, k, who, *stored, c, false, read))
        refuseChanged(db, k, key, AlreadySettled, StaleRecordMessage);
    // The remainder is inserted only after the update has succeeded, inside the caller's
    // transaction.
    insertRemainder(db, k, who, e, key, total);
    return key;
}

qint64 write(Db& db, const EntryKind& k, const Request& req, MemTable& in)
{
    // Each row chooses its own operation. Key 0 with a settlement date is a cash entry; key 0
    // without one is a new open entry, possibly with instalments. A key with a date settles that
    // entry, and a key without one edits it.
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    qint64 last = 0;
    // All rows share one transaction, and the first refusal stops the whole document.
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const qint64 key = readKey(in, k.f("NumTitulo"));
            const QDate quitacao = has(in, k.f("Quitacao")) ? dayOf(in, k.f("Quitacao")) : QDate();
            if (key == 0) {
                Entry e;
                overlay(k, in, e, Take::All);
                last = quitacao.isValid() ? insertCash(db, k, req, e) : insertOpen(db, k, req, in, e);
            } else {
                last = quitacao.isValid() ? settleOne(db, k, req, in, key) : editOpen(db, k, req, in, key);
            }
        }
    });
    // The key of the last row written; for a row split into instalments, that is the first
    // instalment's key.
    return last;
}

// FLAG 56/57 POST: the descriptive fields, settlement date, bank and cheque of a settled entry; the
// amounts stay as settled.
qint64 editSettled(Db& db, const EntryKind& k, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    qint64 last = 0;
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const qint64 key = readKey(in, k.f("NumTitulo"));
            // Checked inside the loop, once per row.
            requireRight(db, req.numUsuario, k.rightSettledUpdate);
            // New settled entries come only through the cash path of write.
            if (key == 0) throw RequestError("Os lançamentos quitados são incluídos pela inclusão à vista.");
            const qint64 read = readRowVersion(in, k.f("Versao"));
            auto stored = load(db, k, key);
            // The entry must still be settled and still at the version read; an open one is
            // refused with NotSettled.
            refuseStale(stored, read, true, NotSettled);
            Entry e = *stored;
            // Takes the descriptive fields plus the settlement date, bank and cheque that overlay
            // always takes; the amounts stay as stored.
            overlay(k, in, e, Take::Descriptive);
            validateRecord(db, k, e);
            validateSettlement(db, k, e);
            // Both the old and the new settlement dates must be in open periods, so a settlement
            // is neither moved out of a closed period nor into one.
            requireOpenPeriod(db, req.numUsuario, stored->filial, stored->quitacao);
            requireOpenPeriod(db, req.numUsuario, e.filial, e.quitacao);
            Columns c = {
                {k.partner, e.partner},      {k.f("NumPlano"), e.plano},
                {k.f("NumCC"), e.cc},        {k.f("Documento"), e.documento},
                {k.f("Parcela"), e.parcela}, {k.f("Obs1"), e.obs1},
                {k.f("Obs2"), e.obs2},       {k.f("Quitacao"), dateParam(e.quitacao)},
                {k.f("NumBanco"), e.banco},
            };
            if (k.cheque) c.push_back({k.f("Cheque"), e.cheque});
            if (!updateEntry(db, k, authorOf(req), *stored, c, true, read))
                refuseChanged(db, k, key, StaleRecordMessage, NotSettled);
            last = key;
        }
    });
    return last;
}

// PUT: every marked row settled in full on its own date and bank, all or none.
QString marks(qsizetype n)
{
    // n comma-separated '?' marks for an IN list: marks(3) is "?, ?, ?".
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

// PUT: every marked row settled in full on its own date and bank, all or none. A batch is read and
// written a few hundred entries per statement: a thousand entries take a handful of statements.
void settleBatch(Db& db, const EntryKind& k, const Request& req, MemTable& in)
{
    struct Marked
    {
        qint64 key;
        QDate quitacao;
        int banco, cheque;
        bool chequeGiven;
        qint64 versao; // as listed: a row changed since then is not settled
    };
    std::vector<Marked> marked;
    // An inactive table counts as no rows, which the transaction below refuses as an empty
    // selection.
    if (in.active()) {
        for (in.first(); !in.eof(); in.next()) {
            const QVariant sel = readBoolean(in, "qSelecao");
            // Rows that are not ticked, or that have no qSelecao, are skipped.
            if (!sel.isValid() || !sel.toBool()) continue;
            // chequeGiven records whether a payables row has the Cheque column, so a cheque is
            // written only when it was sent.
            const bool chequeGiven = k.cheque && has(in, k.f("Cheque"));
            const qint64 key = readKey(in, k.f("NumTitulo"));
            qint64 versao = 0;
            // A version error is prefixed with the entry's number, so the user can tell which row
            // failed.
            try {
                versao = readRowVersion(in, k.f("Versao"));
            } catch (const RequestError& x) {
                throw RequestError(QString("Lançamento %1: ").arg(key) + x.message(), x.status());
            }
            // Date and bank are kept as sent; an unset date or bank is refused later by
            // validateSettlement.
            marked.push_back({key, dayOf(in, k.f("Quitacao")), idOf(in, k.f("NumBanco")),
                              chequeGiven ? std::max(0, idOf(in, k.f("Cheque"))) : 0, chequeGiven, versao});
        }
    }
    // In key order, so two batches sharing entries lock them in the same order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const Marked& a, const Marked& b) { return a.key < b.key; });
    // A row sent twice is settled once, with the first one's date and bank.
    marked.erase(std::unique(marked.begin(), marked.end(),
                             [](const Marked& a, const Marked& b) { return a.key == b.key; }),
                 marked.end());
    // Chunk bounds the keys per SELECT and per UPDATE: a thousand marked rows take two reads, then
    // one update per 500 keys of each group.
    constexpr qsizetype Chunk = 500;
    db.transaction([&] {
        // The right check and the empty check run inside the transaction; an empty selection is
        // refused, not ignored.
        requireRight(db, req.numUsuario, k.rightSettle);
        if (marked.empty())
            throw RequestError("Não existem lançamentos selecionados para realizar a quitação múltipla.");
        // The stored entries. On PostgreSQL they stay locked until the end: a concurrent batch or
        // settlement waits, then finds them settled.
        std::map<qint64, Entry> stored;
        for (qsizetype from = 0; from < qsizetype(marked.size()); from += Chunk) {
            const qsizetype n = std::min(Chunk, qsizetype(marked.size()) - from);
            QVariantList keys;
            for (qsizetype i = from; i < from + n; ++i)
                keys << marked[size_t(i)].key;
            // PostgreSQL sorts by key before locking with FOR UPDATE, which keeps the key-order
            // locking described above; SQLite reads with neither.
            QSqlQuery q = db.exec(QString("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, COALESCE(%10, -1), %11 "
                                          "FROM %12 WHERE %1 IN (%13)%14")
                                      .arg(k.f("NumTitulo"), k.f("NumFilial"), k.f("Emissao"), k.f("Valor"),
                                           k.f("Quitacao"), k.f("Versao"), k.f("Juros"), k.f("Total"), k.paid)
                                      .arg(k.f("NumBanco"), k.cheque ? k.f("Cheque") : "0", k.table, marks(n),
                                           db.isPostgres() ? " ORDER BY 1 FOR UPDATE" : ""),
                                  keys);
            while (q.next()) {
                Entry e;
                e.key = q.value(0).toLongLong();
                e.filial = q.value(1).toInt();
                e.emissao = dayFromDb(q.value(2));
                e.valor = moneyFromDb(q.value(3));
                e.quitacao = dayFromDb(q.value(4));
                e.versao = q.value(5).toLongLong();
                e.juros = moneyFromDb(q.value(6));
                e.total = moneyFromDb(q.value(7));
                e.pago = moneyFromDb(q.value(8));
                e.banco = q.value(9).toInt();
                e.cheque = q.value(10).toInt();
                // A key that is not found leaves no map entry, and the loop below reports it as
                // not found.
                stored[e.key] = e;
            }
        }
        // Bank lookups happen once per (bank, branch) pair: 300 entries of one branch paid from
        // one bank look the bank up once.
        std::map<std::pair<int, int>, bool> banksChecked; // (bank, branch) already validated
        // Built once for the batch and asked once per row.
        OpenPeriodCheck periods(db, req.numUsuario);
        std::vector<AuditRow> audit;
        audit.reserve(marked.size());
        // Every row is checked and its audit row built before any update runs, so a refusal
        // happens before anything is written.
        for (const Marked& row : marked) {
            try {
                auto it = stored.find(row.key);
                if (it == stored.end()) throw RequestError(NotFound, 404);
                Entry& e = it->second;
                // A row settled since it was listed is refused rather than settled twice.
                if (e.quitacao.isValid()) throw RequestError(AlreadySettled, 409);
                if (e.versao != row.versao) throw RequestError(StaleRecordMessage, 409);
                // What the settlement changes, before and after.
                Columns was = {{k.f("Quitacao"), QVariant()},
                               {k.f("Juros"), e.juros->toString()},
                               {k.f("Total"), e.total->toString()},
                               {k.paid, e.pago->toString()},
                               {k.f("NumBanco"), e.banco > 0 ? QVariant(e.banco) : QVariant()}};
                Columns now = {{k.f("Quitacao"), dateParam(row.quitacao)},
                               {k.f("Juros"), Money().toString()},
                               {k.f("Total"), e.valor->toString()},
                               {k.paid, e.valor->toString()},
                               {k.f("NumBanco"), row.banco > 0 ? QVariant(row.banco) : QVariant()}};
                if (row.chequeGiven) {
                    was.push_back({k.f("Cheque"), e.cheque});
                    now.push_back({k.f("Cheque"), row.cheque});
                }
                AuditRow a{k.table, row.key, 'A', auditOf(was), auditOf(now)};
                keepChanged(a.before, a.after);
                audit.push_back(std::move(a));
                e.quitacao = row.quitacao;
                e.banco = row.banco;
                // A settlement in full pays the value, so the positive-payment rule follows from
                // the stored value.
                e.pago = e.valor;
                const auto bank = std::make_pair(e.banco, e.filial);
                // The first time a (bank, branch) pair is seen the bank is looked up; later rows
                // check only the date and the payment.
                validateSettlement(db, k, e, !banksChecked.count(bank));
                banksChecked[bank] = true;
                periods.require(e.filial, row.quitacao);
            } catch (const RequestError& x) {
                // Any refusal names its entry, as in "Lançamento 42: ...", and keeps its status.
                throw RequestError(QString("Lançamento %1: ").arg(row.key) + x.message(), x.status());
            }
        }
        // Rows that share date, bank and cheque are settled by one statement per chunk.
        std::map<std::tuple<QDate, int, int, bool>, std::vector<qint64>> groups;
        for (const Marked& row : marked)
            groups[{row.quitacao, row.banco, row.cheque, row.chequeGiven}].push_back(row.key);
        for (const auto& [values, keys] : groups) {
            const auto& [quitacao, banco, cheque, chequeGiven] = values;
            for (size_t from = 0; from < keys.size(); from += size_t(Chunk)) {
                const size_t n = std::min(size_t(Chunk), keys.size() - from);
                QVariantList params{dateParam(quitacao), Money().toString(), banco};
                // Total and the paid amount are set from each row's own Valor column rather than a
                // bound value, so one statement serves rows of different values; the version goes
                // up by one.
                QString sets = QString("%1 = ?, %2 = ?, %3 = %4, %5 = %4, %6 = ?, %7 = %7 + 1")
                                   .arg(k.f("Quitacao"), k.f("Juros"), k.f("Total"), k.f("Valor"), k.paid,
                                        k.f("NumBanco"), k.f("Versao"));
                if (chequeGiven) {
                    sets += QString(", %1 = ?").arg(k.f("Cheque"));
                    params << cheque;
                }
                for (size_t i = from; i < from + n; ++i)
                    params << keys[i];
                // Only rows still open are updated. A count short of the keys sent means one of
                // them changed since it was read, and the whole batch is refused.
                QSqlQuery q =
                    db.exec(QString("UPDATE %1 SET %2 WHERE %3 IN (%4) AND %5 IS NULL")
                                .arg(k.table, sets, k.f("NumTitulo"), marks(qsizetype(n)), k.f("Quitacao")),
                            params);
                if (q.numRowsAffected() != int(n)) throw RequestError(ChangedMeanwhile, 409);
            }
        }
        // All audit rows are written once every update has succeeded.
        recordAudits(db, authorOf(req), audit);
    });
}

// A delete names the version it read: an open entry settled meanwhile (its settlement counted the
// version up) is neither deleted nor moved with its remainder left behind.
void remove(Db& db, const EntryKind& k, const Request& req, qint64 key)
{
    // The version comes from the request, before the transaction starts; a delete without it is
    // refused.
    const qint64 read = readDeleteVersion(req, k.f("Versao"));
    db.transaction([&] {
        const auto stored = load(db, k, key);
        if (!stored) throw RequestError(NotFound, 404);
        // Checked before the right, because the right needed depends on whether the entry is
        // settled.
        if (stored->versao != read) throw RequestError(StaleRecordMessage, 409);
        const bool settled = stored->quitacao.isValid();
        requireRight(db, req.numUsuario, settled ? k.rightSettledRemove : k.rightRemove);
        // The emission is the entry's first date: a settlement never comes before it.
        requireOpenPeriod(db, req.numUsuario, stored->filial, stored->emissao);
        // deleteEntry repeats the state and version in its WHERE, so a change made after the load
        // still stops the delete.
        if (!deleteEntry(db, k, authorOf(req), *stored, settled))
            refuseChanged(db, k, key, StaleRecordMessage, StaleRecordMessage);
    });
}

EntryKind makeKind(bool receivable)
{
    // Every table, column, message and right name of one side. Receivables have no cheque column
    // and need a revenue chart (type 1); payables have a cheque and need an expense chart (type
    // 0).
    EntryKind k;
    if (receivable) {
        k.p = "T06_";
        k.table = "T06_ARECEB";
        k.deletedTable = "T06_EXCLUI";
        k.partner = "T06_NumCliente";
        k.partnerTable = "T04_CLIENT";
        k.partnerKey = "T04_NumCliente";
        k.partnerName = "T04_Cliente";
        k.partnerSearch = "T04_NomeBusca";
        k.partnerBranch = "T04_NumFilial";
        k.paid = "T06_Recebido";
        k.cheque = false;
        k.chartType = 1;
        k.partnerMissing = "O nome do cliente precisa ser informado.";
        k.partnerUnknown = "O cliente informado não existe.";
        k.partnerOtherBranch = "O cliente informado não pertence à filial do lançamento.";
        k.chartWrongType = "O plano de contas informado não é de receita.";
        k.paidZero = "O valor recebido precisa ser maior que zero.";
        k.rightInsert = "Inclusão de Contas a Receber";
        k.rightUpdate = "Alteração de Contas a Receber";
        k.rightSettle = "Quitação de Contas a Receber";
        k.rightRemove = "Exclusão  de Contas a Receber"; // two spaces, as the action's caption
        k.rightCashInsert = "Inclusão de Contas Recebidas";
        k.rightSettledUpdate = "Alteração das Contas Recebidas";
        k.rightSettledRemove = "Exclusão das Contas Recebidas";
    } else {
        k.p = "T07_";
        k.table = "T07_APAGAR";
        k.deletedTable = "T07_EXCLUI";
        k.partner = "T07_NumFornec";
        k.partnerTable = "T05_FORNEC";
        k.partnerKey = "T05_NumFornec";
        k.partnerName = "T05_Fornecedor";
        k.partnerSearch = "T05_NomeBusca";
        k.partnerBranch = "T05_NumFilial";
        k.paid = "T07_Pago";
        k.cheque = true;
        k.chartType = 0;
        k.partnerMissing = "O nome do fornecedor precisa ser informado.";
        k.partnerUnknown = "O fornecedor informado não existe.";
        k.partnerOtherBranch = "O fornecedor informado não pertence à filial do lançamento.";
        k.chartWrongType = "O plano de contas informado não é de despesa.";
        k.paidZero = "O valor pago precisa ser maior que zero.";
        k.rightInsert = "Inclusão de Contas a Pagar";
        k.rightUpdate = "Alteração de Contas a Pagar";
        k.rightSettle = "Quitação de Contas a Pagar";
        k.rightRemove = "Exclusão de Contas a Pagar";
        k.rightCashInsert = "Inclusão de Contas Pagas";
        k.rightSettledUpdate = "Alteração das Contas Pagas";
        k.rightSettledRemove = "Exclusão das Contas Pagas";
    }
    return k;
}

} // namespace

const EntryKind& receivables()
{
    // Built once, on first use, and kept for the life of the program, so handlers may hold
    // references to it.
    static const EntryKind k = makeKind(true);
    return k;
}

const EntryKind& payables()
{
    static const EntryKind k = makeKind(false);
    return k;
}

void registerEntryDataSets(DataSetRegistry& registry)
{
    // The lambdas below capture k by reference, which stays valid because k refers to the static
    // kinds returned above.
    for (const EntryKind* kind : {&receivables(), &payables()}) {
        const EntryKind& k = *kind;
        // The kind is told apart by address, since each side has a single instance.
        const bool rec = &k == &receivables();
        DataSetHandler open;
        open.query = [&k](Db& db, const Request& req, MemTable& out) { search(db, k, req, out, false); };
        // Rights depend on the row (insert, edit, settlement, cash entry): checked per row.
        open.write = [&k](Db& db, const Request& req, MemTable& in) { return write(db, k, req, in); };
        open.remove = [&k](Db& db, const Request& req, qint64 key) { remove(db, k, req, key); };
        DataSetHandler settled;
        settled.query = [&k](Db& db, const Request& req, MemTable& out) { search(db, k, req, out, true); };
        settled.write = [&k](Db& db, const Request& req, MemTable& in) {
            return editSettled(db, k, req, in);
        };
        // The batch settlement goes to FLAG 56 for receivables but to FLAG 7 for payables.
        auto batch = [&k](Db& db, const Request& req, MemTable& in) { settleBatch(db, k, req, in); };
        if (rec)
            settled.update = batch;
        else
            open.update = batch;
        // Receivables go to FLAG 6 (open) and 56 (settled), payables to 7 and 57.
        registry[rec ? 6 : 7] = open;
        registry[rec ? 56 : 57] = settled;
    }
}

qint64 settleFromStatement(Db& db, const Request& req, bool receivable, qint64 key, const QDate& date, Money amount,
                           qint64 bank, bool whole)
{
    // Settles one entry from a bank-statement line by building the one-row document a client
    // settlement would send, then going through settleOne and all its checks.
    const EntryKind& k = receivable ? receivables() : payables();
    const auto stored = load(db, k, key);
    if (!stored) throw RequestError(NotFound, 404);
    const Money valor = stored->valor.value_or(Money());
    MemTable in;
    in.addField(k.f("Versao"), FT::Integer);
    in.addField(k.f("Quitacao"), FT::Date);
    in.addField(k.f("Juros"), FT::Money);
    in.addField(k.paid, FT::Money);
    in.addField(k.f("NumBanco"), FT::Integer);
    in.open();
    in.append();
    // The version is the one just loaded, so settleOne's stale check passes unless the row changes
    // in between.
    in.fieldByName(k.f("Versao"))->setAsLargeInt(stored->versao);
    in.fieldByName(k.f("Quitacao"))->setAsDate(date);
    // Interest is the difference when the amount exceeds the value or the line settles the entry
    // whole; otherwise it is 0 and the shortfall stays open. With a value of 100.00: an amount of
    // 120.00 gives juros 20.00; 80.00 whole gives -20.00 (a discount) and no remainder; 80.00
    // partial gives juros 0 and an open remainder of 20.00.
    in.fieldByName(k.f("Juros"))->setAsMoney(amount > valor || whole ? amount - valor : Money());
    in.fieldByName(k.paid)->setAsMoney(amount);
    in.fieldByName(k.f("NumBanco"))->setAsLargeInt(bank);
    in.post();
    // first() makes the appended row current, because settleOne reads the current row.
    in.first();
    return settleOne(db, k, req, in, key);
}

void settleInFull(Db& db, const Request& req, bool receivable, const std::vector<FullSettlement>& rows)
{
    // An empty list does nothing here, whereas settleBatch would refuse it.
    if (rows.empty()) return;
    const EntryKind& k = receivable ? receivables() : payables();
    // A batch document with every row ticked and no Cheque column, so no cheque is written; fields
    // are set by position, in the order they were added.
    MemTable in;
    in.addField(k.f("NumTitulo"), FT::Integer);
    in.addField("qSelecao", FT::Boolean);
    in.addField(k.f("Quitacao"), FT::Date);
    in.addField(k.f("NumBanco"), FT::Integer);
    in.addField(k.f("Versao"), FT::Integer);
    in.open();
    for (const FullSettlement& r : rows) {
        in.append();
        in.field(0)->setAsLargeInt(r.key);
        in.field(1)->setAsBoolean(true);
        in.field(2)->setAsDate(r.date);
        in.field(3)->setAsLargeInt(r.bank);
        in.field(4)->setAsLargeInt(r.versao);
        in.post();
    }
    settleBatch(db, k, req, in);
}

namespace {

QStringList settlementColumnNames(const EntryKind& k)
{
    // The columns a settlement writes besides its date, in the form unsettleFromStatement restores
    // them.
    QStringList c = {k.f("Juros"), k.f("Total"), k.paid, k.f("NumBanco")};
    if (k.cheque) c << k.f("Cheque");
    return c;
}

Entry entryOf(const NewEntry& n)
{
    // A new open entry from the given fields: no bank or settlement, total equal to the value, and
    // zero interest and payment.
    Entry e;
    e.filial = n.filial;
    e.partner = n.partner;
    e.plano = n.plano;
    e.cc = n.cc;
    e.emissao = n.emissao;
    e.vencimento = n.vencimento;
    e.valor = n.valor;
    e.total = n.valor;
    e.juros = Money();
    e.pago = Money();
    e.documento = n.documento;
    e.parcela = n.parcela;
    e.obs1 = n.obs1;
    e.obs2 = n.obs2;
    return e;
}

} // namespace

qint64 createFromStatement(Db& db, const Request& req, bool receivable, const StatementEntry& s)
{
    // A cash entry from a statement line: emission, due and settlement all fall on the line's
    // date, and the payment equals the value, so insertCash leaves no remainder; an empty parcela
    // gets "001/001".
    const EntryKind& k = receivable ? receivables() : payables();
    Entry e;
    e.filial = s.filial;
    e.partner = s.partner;
    e.plano = s.plano;
    e.cc = s.cc;
    e.banco = int(s.bank);
    e.emissao = e.vencimento = e.quitacao = s.date;
    e.valor = s.amount;
    e.pago = s.amount;
    e.juros = Money();
    e.documento = s.documento;
    e.obs1 = s.obs1;
    return insertCash(db, k, req, e);
}

void deleteCreatedFromStatement(Db& db, const Request& req, bool receivable, qint64 key, qint64 versao,
                                const QString& linha)
{
    const EntryKind& k = receivable ? receivables() : payables();
    const auto stored = load(db, k, key);
    if (!stored) throw RequestError(NotFound, 404);
    // Deleted only while the entry is still settled and still at the version the line recorded;
    // after any later change it must be deleted from the entry itself.
    if (!stored->quitacao.isValid() || stored->versao != versao)
        throw RequestError(QString("O lançamento nº %1, criado pela linha %2 do extrato, foi alterado depois: exclua-o "
                                   "no próprio lançamento.")
                               .arg(key)
                               .arg(linha),
                           409);
    // State and version are checked before the right and the period; the delete then moves the
    // entry to the deletion store.
    requireRight(db, req.numUsuario, k.rightSettledRemove);
    requireOpenPeriod(db, req.numUsuario, stored->filial, stored->emissao);
    if (!deleteEntry(db, k, authorOf(req), *stored, true)) throw RequestError(StaleRecordMessage, 409);
}

QStringList settlementColumnNames(bool receivable)
{
    return settlementColumnNames(receivable ? receivables() : payables());
}

void traceSettlement(Db& db, bool receivable, qint64 key, StatementSettlement& s)
{
    // Records, after a statement settlement, the entry's version and the newest open remainder
    // that points back to it (highest key first), so the settlement can be undone only while both
    // are unchanged.
    const EntryKind& k = receivable ? receivables() : payables();
    QSqlQuery q = db.exec(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(k.f("Versao"), k.table, k.f("NumTitulo")),
                          {key});
    // 0 when the entry does not exist.
    s.versao = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    QSqlQuery r = db.exec(QString("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 IS NULL ORDER BY %1 DESC")
                              .arg(k.f("NumTitulo"), k.f("Versao"), k.table, k.f("OrigParcial"), k.f("Quitacao")),
                          {key});
    // When there is no open remainder, s.remainder and s.remainderVersao are not written here.
    if (r.next()) {
        s.remainder = r.value(0).toLongLong();
        s.remainderVersao = r.value(1).toLongLong();
    }
}

void unsettleFromStatement(Db& db, const Request& req, bool receivable, qint64 key, const StatementSettlement& s,
                           const QString& linha)
{
    // Undoes a statement settlement: the entry must still be settled at the traced version, and
    // its remainder still open at its traced version.
    const EntryKind& k = receivable ? receivables() : payables();
    requireRight(db, req.numUsuario, k.rightSettle);
    const auto stored = load(db, k, key);
    const QString changed = QString("O lançamento nº %1 foi alterado depois que a linha %2 do extrato o quitou: a "
                                    "quitação não pode mais ser desfeita pela conciliação.")
                                .arg(key)
                                .arg(linha);
    if (!stored) throw RequestError(NotFound, 404);
    if (!stored->quitacao.isValid() || stored->versao != s.versao) throw RequestError(changed, 409);
    // The settlement date's period must be open, since the settlement is what gets undone.
    requireOpenPeriod(db, req.numUsuario, stored->filial, stored->quitacao);
    const ChangeAuthor who = authorOf(req);
    if (s.remainder > 0) {
        const auto rest = load(db, k, s.remainder);
        if (!rest || rest->quitacao.isValid() || rest->versao != s.remainderVersao)
            throw RequestError(QString("O restante da quitação parcial (lançamento nº %1) foi alterado, quitado ou "
                                       "excluído depois que a linha %2 do extrato o deixou em aberto: a quitação não "
                                       "pode mais ser desfeita pela conciliação.")
                                   .arg(s.remainder)
                                   .arg(linha),
                               409);
        // The remainder is deleted before the settlement is cleared, and the delete repeats the
        // remainder's version in its WHERE.
        if (!deleteEntry(db, k, who, *rest, false)) throw RequestError(changed, 409);
    }
    // Quitacao is cleared, and each settlement column gets back the text kept in s.before; a value
    // not kept as text becomes NULL.
    Columns c = {{k.f("Quitacao"), QVariant()}};
    for (const QString& name : settlementColumnNames(k)) {
        const QJsonValue v = s.before.value(name);
        c.push_back({name, v.isString() ? QVariant(v.toString()) : QVariant()});
    }
    // Written as a settled entry at the traced version; clearing Quitacao makes the entry open
    // again.
    if (!updateEntry(db, k, who, *stored, c, true, s.versao)) throw RequestError(changed, 409);
}

void validateNewEntry(Db& db, bool receivable, const NewEntry& n)
{
    // Checks a new entry with the same rules as any insert, without writing it.
    validateRecord(db, receivable ? receivables() : payables(), entryOf(n));
}

qint64 insertNewEntry(Db& db, bool receivable, const ChangeAuthor& who, int periodUser, const NewEntry& n)
{
    // The period is checked for 'periodUser', who may differ from the author recorded in the audit
    // row.
    const EntryKind& k = receivable ? receivables() : payables();
    Entry e = entryOf(n);
    validateRecord(db, k, e);
    requireOpenPeriod(db, periodUser, e.filial, e.emissao);
    if (!hasDigit(e.parcela)) e.parcela = label(1, 1);
    return insertEntry(db, k, who, e);
}

} // namespace orv::server
