// Recurring entries (FLAG 75: the templates; 76: the occurrences of one template; 77: the
// occurrences waiting for review and the clerk's decisions on them).
//
// A template is a receivable or a payable with a frequency (common/Recurrence.h). The server
// generates its occurrences: each nominal date from the template's start up to today plus
// RecurringHorizonDays becomes a row of T20_RECOCO, once, whatever runs the generation twice or at
// once on two servers (the unique key of template and nominal date decides; PostgreSQL also locks
// the template's row for the time of the generation, so a second server waits and then finds the
// work done). An occurrence due in the last RecurringGraceDays or later is created as an open
// entry, through the same checks, closed-period rule and audit as a clerk's insert, in the
// transaction of its occurrence row. One due longer ago (nobody ran the server for a while), or one
// the insert's rules refuse (a closed period, a partner since moved to another branch), is kept
// waiting for review with the reason: the clerk creates it, skips it with a reason, or postpones
// it to a later due date, where the generation takes it up like any other occurrence.
//
// T19_Gerado is the last nominal date the generation went through; an edit of the template shapes
// only the occurrences after it, and never changes an entry already created.
#include "datasets/Recurring.h"

#include "Recurrence.h"
#include "datasets/ClosedPeriods.h"
#include "datasets/DataSetSupport.h"
#include "datasets/Entries.h"
#include "datasets/Families.h"
#include "store/Database.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace orv::server {

namespace {

using FT = FieldType;

const QString Right = "Lançamentos Recorrentes";
const QString GenerationRoutine = "Geração de lançamentos recorrentes";
const QString TemplateNotFound =
    "Lançamento recorrente não encontrado. Ele pode ter sido excluído por outro usuário.";
const QString OccurrenceNotFound =
    "Ocorrência não encontrada. O lançamento recorrente pode ter sido excluído por outro usuário.";
const QString MissedNotice = "Já estava vencida quando foi gerada.";

enum State { Pending = 0, Created = 1, Skipped = 2, Postponed = 3 };

QString iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

QString br(const QDate& d)
{
    return d.toString("dd/MM/yyyy");
}

QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(iso(d)) : QVariant();
}

QDate dayFromDb(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QDate today()
{
    return QDate::currentDate();
}

struct Template
{
    qint64 key = 0, versao = 0;
    bool receivable = true;
    int filial = -1, parceiro = -1, plano = -1, cc = -1, usuario = 0;
    QString documento, obs1, obs2;
    Money valor;
    Recurrence regra;
    bool ativo = true;
    QDate gerado;
};

const char* const TemplateColumns = "T19_NumRecorr, T19_Tipo, T19_NumFilial, T19_NumParceiro, T19_NumPlano, "
                                    "T19_NumCC, T19_Documento, T19_Valor, "
                                    "T19_Obs1, T19_Obs2, T19_Frequencia, T19_Dia, T19_Mes, T19_Inicio, "
                                    "T19_Fim, T19_Quantidade, T19_AdiaFimSemana, "
                                    "T19_Ativo, T19_Gerado, T19_NumUsuario, T19_Versao";

Template templateFrom(const QSqlQuery& q)
{
    Template t;
    t.key = q.value(0).toLongLong();
    t.receivable = q.value(1).toString().trimmed() != "P";
    t.filial = q.value(2).toInt();
    t.parceiro = q.value(3).toInt();
    t.plano = q.value(4).toInt();
    t.cc = q.value(5).toInt();
    t.documento = q.value(6).toString().trimmed();
    t.valor = moneyFromDb(q.value(7));
    t.obs1 = q.value(8).toString();
    t.obs2 = q.value(9).toString();
    const QString f = q.value(10).toString().trimmed();
    t.regra.frequencia = f.isEmpty() ? QChar() : f.at(0);
    t.regra.dia = q.value(11).toInt();
    t.regra.mes = q.value(12).toInt();
    t.regra.inicio = dayFromDb(q.value(13));
    t.regra.fim = dayFromDb(q.value(14));
    t.regra.quantidade = q.value(15).toInt();
    t.regra.adiaFimDeSemana = q.value(16).toBool();
    t.ativo = q.value(17).toBool();
    t.gerado = dayFromDb(q.value(18));
    t.usuario = q.value(19).toInt();
    t.versao = q.value(20).toLongLong();
    return t;
}

// The stored template; on PostgreSQL locked until the end of the transaction when asked.
std::optional<Template> loadTemplate(Db& db, qint64 key, bool lock)
{
    QSqlQuery q = db.exec(QString("SELECT %1 FROM T19_RECORR WHERE T19_NumRecorr = ?%2")
                              .arg(TemplateColumns, lock && db.isPostgres() ? " FOR UPDATE" : ""),
                          {key});
    if (!q.next()) return std::nullopt;
    return templateFrom(q);
}

// The first nominal date the generation has not gone through yet (invalid: none left).
QDate nextNominal(const Template& t)
{
    const auto n = t.regra.proximas(t.gerado.isValid() ? t.gerado.addDays(1) : t.regra.inicio, 1);
    return n.empty() ? QDate() : n.front();
}

// The entry of the occurrence of nominal date 'nominal' due on 'due'. It is issued on its due date,
// or today when it is generated ahead of it; its instalment is the occurrence's month (monthly) or
// date.
NewEntry entryFor(const Template& t, const QDate& nominal, const QDate& due, const QDate& hoje)
{
    NewEntry e;
    e.filial = t.filial;
    e.partner = t.parceiro;
    e.plano = t.plano;
    e.cc = t.cc;
    e.emissao = std::min(hoje, due);
    e.vencimento = due;
    e.valor = t.valor;
    e.documento = t.documento;
    e.parcela = nominal.toString(t.regra.frequencia == u'M' ? "MM/yyyy" : "dd/MM/yyyy");
    e.obs1 = t.obs1;
    e.obs2 = t.obs2;
    return e;
}

// Why the entry cannot be created by the server itself (empty: it can). No exception of a closed
// period applies to the server's own writes.
QString refusalOf(Db& db, const Template& t, const NewEntry& e)
{
    try {
        validateNewEntry(db, t.receivable, e);
        requireOpenPeriod(db, 0, e.filial, e.emissao);
        return {};
    } catch (const RequestError& x) {
        return x.message().left(200);
    }
}

QJsonObject occurrenceAudit(const QDate& nominal, const QDate& due, int estado, const QVariant& titulo,
                            const QVariant& aviso)
{
    return auditValues({"T20_Data", "T20_Vencimento", "T20_Estado", "T20_NumTitulo", "T20_Aviso"},
                       {dateParam(nominal), dateParam(due), estado, titulo, aviso});
}

// Generates what is due of one template, in the caller's transaction. Gives the entries created.
int generateFor(Db& db, qint64 key, const QDate& hoje)
{
    const auto found = loadTemplate(db, key, true);
    if (!found || !found->ativo) return 0;
    const Template& t = *found;
    if (!t.regra.problema().isEmpty()) return 0;
    const QDate ate = hoje.addDays(RecurringHorizonDays), late = hoje.addDays(-RecurringGraceDays);
    const ChangeAuthor who{t.usuario, GenerationRoutine};
    int created = 0;

    // New occurrences, in date order, up to the horizon.
    QDate last;
    for (QDate n = nextNominal(t); n.isValid();) {
        const QDate due = t.regra.vencimento(n);
        if (due > ate) break;
        last = n;
        const NewEntry e = entryFor(t, n, due, hoje);
        const QString aviso = due < late ? MissedNotice : refusalOf(db, t, e);
        const int estado = aviso.isEmpty() ? Created : Pending;
        QSqlQuery ins =
            db.exec("INSERT INTO T20_RECOCO (T20_NumRecorr, T20_Data, T20_Vencimento, T20_Estado, "
                    "T20_Aviso, T20_DataHora) VALUES (?, ?, ?, ?, ?, ?) "
                    "ON CONFLICT (T20_NumRecorr, T20_Data) DO NOTHING",
                    {key, iso(n), iso(due), estado, aviso.isEmpty() ? QVariant() : aviso, nowText()});
        const bool mine = ins.numRowsAffected() == 1;
        ins.finish();
        const auto following = t.regra.proximas(n.addDays(1), 1);
        const QDate nominal = n;
        n = following.empty() ? QDate() : following.front();
        if (!mine) continue; // another run generated it
        QSqlQuery k = db.exec("SELECT T20_NumOcorr FROM T20_RECOCO WHERE T20_NumRecorr = ? AND T20_Data = ?",
                              {key, iso(nominal)});
        if (!k.next()) throw Error("A ocorrência gerada não foi encontrada.");
        const qint64 occ = k.value(0).toLongLong();
        k.finish();
        QVariant titulo;
        if (estado == Created) {
            titulo = insertNewEntry(db, t.receivable, who, 0, e);
            db.exec("UPDATE T20_RECOCO SET T20_NumTitulo = ? WHERE T20_NumOcorr = ?", {titulo, occ}).finish();
            ++created;
        }
        recordAudit(db, who, "T20_RECOCO", occ, 'I', {},
                    occurrenceAudit(nominal, due, estado, titulo, aviso.isEmpty() ? QVariant() : aviso));
    }
    if (last.isValid())
        db.exec("UPDATE T19_RECORR SET T19_Gerado = ? WHERE T19_NumRecorr = ?", {iso(last), key}).finish();

    // Postponed occurrences whose new date came into the horizon.
    struct Moved
    {
        qint64 occ, versao;
        QDate nominal, due;
    };
    std::vector<Moved> moved;
    {
        QSqlQuery q =
            db.exec("SELECT T20_NumOcorr, T20_Versao, T20_Data, T20_Vencimento FROM T20_RECOCO WHERE "
                    "T20_NumRecorr = ? AND T20_Estado = ? AND T20_Vencimento <= ? ORDER BY T20_Vencimento",
                    {key, int(Postponed), iso(ate)});
        while (q.next())
            moved.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), dayFromDb(q.value(2)),
                             dayFromDb(q.value(3))});
    }
    for (const Moved& m : moved) {
        const NewEntry e = entryFor(t, m.nominal, m.due, hoje);
        const QString aviso = m.due < late ? MissedNotice : refusalOf(db, t, e);
        const int estado = aviso.isEmpty() ? Created : Pending;
        // Claimed first: the entry is written only by the run that moved the occurrence on.
        QSqlQuery u =
            db.exec("UPDATE T20_RECOCO SET T20_Estado = ?, T20_Aviso = ?, T20_Versao = T20_Versao + 1 "
                    "WHERE T20_NumOcorr = ? AND T20_Estado = ? AND T20_Versao = ?",
                    {estado, aviso.isEmpty() ? QVariant() : aviso, m.occ, int(Postponed), m.versao});
        const bool mine = u.numRowsAffected() == 1;
        u.finish();
        if (!mine) continue;
        QVariant titulo;
        if (estado == Created) {
            titulo = insertNewEntry(db, t.receivable, who, 0, e);
            db.exec("UPDATE T20_RECOCO SET T20_NumTitulo = ? WHERE T20_NumOcorr = ?", {titulo, m.occ})
                .finish();
            ++created;
        }
        recordAudit(db, who, "T20_RECOCO", m.occ, 'A', auditValues({"T20_Estado"}, {int(Postponed)}),
                    auditValues({"T20_Estado", "T20_NumTitulo", "T20_Aviso"},
                                {estado, titulo, aviso.isEmpty() ? QVariant() : aviso}));
    }
    return created;
}

// ---- FLAG 75: the templates ------------------------------------------------------------------

QString partnerNameSql()
{
    return "CASE WHEN r.T19_Tipo = 'R' THEN (SELECT c.T04_Cliente FROM T04_CLIENT c WHERE c.T04_NumCliente = "
           "r.T19_NumParceiro) ELSE (SELECT f.T05_Fornecedor FROM T05_FORNEC f WHERE f.T05_NumFornec = "
           "r.T19_NumParceiro) END";
}

// GET: every template (of branch FILIAL when given), after the generation of what is due.
void queryTemplates(Db& db, const Request& req, MemTable& out)
{
    generateRecurring(db, today());
    QString sql =
        QString("SELECT r.T19_NumRecorr, r.T19_Tipo, r.T19_NumFilial, r.T19_NumParceiro, %1, "
                "r.T19_NumPlano, r.T19_NumCC, r.T19_Documento, r.T19_Valor, r.T19_Obs1, r.T19_Obs2, "
                "r.T19_Frequencia, r.T19_Dia, r.T19_Mes, r.T19_Inicio, r.T19_Fim, r.T19_Quantidade, "
                "r.T19_AdiaFimSemana, r.T19_Ativo, r.T19_Gerado, r.T19_Versao, "
                "(SELECT COUNT(*) FROM T20_RECOCO o WHERE o.T20_NumRecorr = r.T19_NumRecorr AND "
                "o.T20_Estado = 0) FROM T19_RECORR r")
            .arg(partnerNameSql());
    QVariantList params;
    bool ok = false;
    const int filial = req.filial.toInt(&ok);
    if (ok && filial > 0) {
        sql += " WHERE r.T19_NumFilial = ?";
        params << filial;
    }
    sql += " ORDER BY r.T19_Tipo, r.T19_Obs1, r.T19_NumRecorr";
    loadRows(db, sql, params, {{"T19_NumRecorr", FT::Integer},  {"T19_Tipo", FT::String, 1},
                               {"T19_NumFilial", FT::Integer},  {"T19_NumParceiro", FT::Integer},
                               {"qParceiro", FT::String, 50},   {"T19_NumPlano", FT::Integer},
                               {"T19_NumCC", FT::Integer},      {"T19_Documento", FT::String, 10},
                               {"T19_Valor", FT::Money},        {"T19_Obs1", FT::String, 60},
                               {"T19_Obs2", FT::String, 60},    {"T19_Frequencia", FT::String, 1},
                               {"T19_Dia", FT::Integer},        {"T19_Mes", FT::Integer},
                               {"T19_Inicio", FT::Date},        {"T19_Fim", FT::Date},
                               {"T19_Quantidade", FT::Integer}, {"T19_AdiaFimSemana", FT::Boolean},
                               {"T19_Ativo", FT::Boolean},      {"T19_Gerado", FT::Date},
                               {"T19_Versao", FT::Integer},     {"qPendentes", FT::Integer}},
             out);
}

QDate dayOf(const MemTable& in, const QString& field)
{
    const QVariant v = readDate(in, field);
    return v.isValid() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
}

int intOf(const MemTable& in, const QString& field, int absent = -1)
{
    if (!in.findField(field)) return absent;
    const QVariant v = readInteger(in, field);
    return v.isValid() ? v.toInt() : absent;
}

QString textOf(const MemTable& in, const QString& field, int size)
{
    if (!in.findField(field)) return {};
    const QVariant v = readString(in, field, size);
    return v.isValid() ? v.toString().trimmed() : QString();
}

bool boolOf(const MemTable& in, const QString& field, bool absent)
{
    if (!in.findField(field)) return absent;
    const QVariant v = readBoolean(in, field);
    return v.isValid() ? v.toBool() : absent;
}

// POST: a template (T19_NumRecorr 0: a new one; else an edit at T19_Versao). Saving it generates
// what is already due, in the same transaction. Only the occurrences not generated yet follow an
// edit: the entries already created stay as they are.
qint64 writeTemplate(Db& db, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    qint64 last = 0;
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const qint64 key = readKey(in, "T19_NumRecorr");
            const QString tipo = textOf(in, "T19_Tipo", 1).toUpper();
            if (tipo != "R" && tipo != "P")
                throw RequestError("Escolha se o lançamento recorrente é a receber ou a pagar.");
            const bool receivable = tipo == "R";
            requireRight(db, req.numUsuario, (receivable ? receivables() : payables()).rightInsert);
            Recurrence r;
            const QString freq = textOf(in, "T19_Frequencia", 1).toUpper();
            r.frequencia = freq.isEmpty() ? QChar() : freq.at(0);
            r.dia = intOf(in, "T19_Dia", 0);
            r.mes = intOf(in, "T19_Mes", 0);
            r.inicio = dayOf(in, "T19_Inicio");
            r.fim = in.findField("T19_Fim") ? dayOf(in, "T19_Fim") : QDate();
            r.quantidade = intOf(in, "T19_Quantidade", 0);
            r.adiaFimDeSemana = boolOf(in, "T19_AdiaFimSemana", false);
            if (const QString p = r.problema(); !p.isEmpty()) throw RequestError(p);
            NewEntry e;
            e.filial = intOf(in, "T19_NumFilial");
            e.partner = intOf(in, "T19_NumParceiro");
            e.plano = intOf(in, "T19_NumPlano");
            e.cc = intOf(in, "T19_NumCC");
            e.emissao = e.vencimento = r.inicio;
            const QVariant valor = in.findField("T19_Valor") ? readMoney(in, "T19_Valor") : QVariant();
            e.valor = valor.isValid() ? *Money::parse(QStringView(valor.toString())) : Money();
            e.documento = textOf(in, "T19_Documento", 10);
            e.obs1 = textOf(in, "T19_Obs1", 60);
            e.obs2 = textOf(in, "T19_Obs2", 60);
            validateNewEntry(db, receivable, e);
            const bool ativo = boolOf(in, "T19_Ativo", true);
            RecordChange c{"T19_RECORR",
                           "T19_NumRecorr",
                           "T19_Versao",
                           {"T19_Tipo", "T19_NumFilial", "T19_NumParceiro", "T19_NumPlano", "T19_NumCC",
                            "T19_Documento", "T19_Valor", "T19_Obs1", "T19_Obs2", "T19_Frequencia", "T19_Dia",
                            "T19_Mes", "T19_Inicio", "T19_Fim", "T19_Quantidade", "T19_AdiaFimSemana",
                            "T19_Ativo", "T19_NumUsuario"},
                           {tipo, e.filial, e.partner, e.plano, e.cc, e.documento, e.valor.toString(), e.obs1,
                            e.obs2, QString(r.frequencia), r.dia, r.frequencia == u'A' ? r.mes : 0,
                            iso(r.inicio), dateParam(r.fim), r.quantidade, boolValue(r.adiaFimDeSemana),
                            boolValue(ativo), req.numUsuario}};
            const ChangeAuthor who{req.numUsuario, req.rotina};
            if (key == 0) {
                last = insertRecord(db, who, c);
            } else {
                updateRecord(db, who, c, key, readRowVersion(in, "T19_Versao"), TemplateNotFound);
                last = key;
            }
            generateFor(db, last, today());
        }
    });
    return last;
}

// DELETE: the template and its occurrences still to be decided or postponed. The entries it
// created, and the record of its created and skipped occurrences, stay.
void removeTemplate(Db& db, const Request& req, qint64 key)
{
    const qint64 read = readDeleteVersion(req, "T19_Versao");
    db.transaction([&] {
        const ChangeAuthor who{req.numUsuario, req.rotina};
        if (!loadTemplate(db, key, true)) throw RequestError(TemplateNotFound, 404);
        std::vector<qint64> open;
        {
            QSqlQuery q = db.exec(
                "SELECT T20_NumOcorr FROM T20_RECOCO WHERE T20_NumRecorr = ? AND T20_Estado IN (0, 3)",
                {key});
            while (q.next())
                open.push_back(q.value(0).toLongLong());
        }
        if (!deleteRecord(db, who, "T19_RECORR", "T19_NumRecorr", key, {}, "T19_Versao", read))
            throw RequestError(TemplateNotFound, 404);
        for (qint64 occ : open)
            deleteRecord(db, who, "T20_RECOCO", "T20_NumOcorr", occ,
                         {"T20_NumRecorr", "T20_Data", "T20_Vencimento", "T20_Estado", "T20_Aviso"});
    });
}

// ---- FLAG 76: the occurrences of one template -----------------------------------------------

std::vector<FieldDef> occurrenceFields()
{
    return {
        {"T20_NumOcorr", FT::Integer},    {"T20_NumRecorr", FT::Integer},  {"T20_Data", FT::Date},
        {"T20_Vencimento", FT::Date},     {"T20_Estado", FT::Integer},     {"T20_NumTitulo", FT::Integer},
        {"T20_Aviso", FT::String, 200},   {"T20_Motivo", FT::String, 120}, {"T01_Usuario", FT::String, 30},
        {"T20_DataHora", FT::String, 30}, {"T20_Versao", FT::Integer}};
}

const char* const OccurrenceColumns = "o.T20_NumOcorr, o.T20_NumRecorr, o.T20_Data, o.T20_Vencimento, "
                                      "o.T20_Estado, o.T20_NumTitulo, o.T20_Aviso, "
                                      "o.T20_Motivo, u.T01_Usuario, o.T20_DataHora, o.T20_Versao";

// GET FILTRO = template: its occurrences by date.
void queryOccurrences(Db& db, const Request& req, MemTable& out)
{
    bool ok = false;
    const qint64 key = req.filtro.trimmed().toLongLong(&ok);
    if (!ok) throw RequestError("Informe o lançamento recorrente.");
    loadRows(
        db,
        QString("SELECT %1 FROM T20_RECOCO o LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = o.T20_NumUsuario "
                "WHERE o.T20_NumRecorr = ? ORDER BY o.T20_Data")
            .arg(OccurrenceColumns),
        {key}, occurrenceFields(), out);
}

// ---- FLAG 77: the occurrences waiting for review ----------------------------------------------

// GET: after the generation of what is due, every occurrence waiting for review (of branch FILIAL
// when given), oldest first, with what its template would write.
void queryPending(Db& db, const Request& req, MemTable& out)
{
    generateRecurring(db, today());
    std::vector<FieldDef> fields = occurrenceFields();
    for (const FieldDef& f : std::vector<FieldDef>{{"T19_Tipo", FT::String, 1},
                                                   {"T19_NumFilial", FT::Integer},
                                                   {"qParceiro", FT::String, 50},
                                                   {"T19_Valor", FT::Money},
                                                   {"T19_Obs1", FT::String, 60}})
        fields.push_back(f);
    QString sql =
        QString("SELECT %1, r.T19_Tipo, r.T19_NumFilial, %2, r.T19_Valor, r.T19_Obs1 FROM T20_RECOCO o "
                "JOIN T19_RECORR r ON r.T19_NumRecorr = o.T20_NumRecorr "
                "LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = o.T20_NumUsuario WHERE o.T20_Estado = 0")
            .arg(OccurrenceColumns, partnerNameSql());
    QVariantList params;
    bool ok = false;
    const int filial = req.filial.toInt(&ok);
    if (ok && filial > 0) {
        sql += " AND r.T19_NumFilial = ?";
        params << filial;
    }
    sql += " ORDER BY o.T20_Vencimento, o.T20_NumOcorr";
    loadRows(db, sql, params, fields, out);
}

// PUT: the clerk's decision on each row (qAcao): "C" creates the entry (the side's insert right,
// the closed period as for the clerk's own insert), "P" skips it with its reason (T20_Motivo), "A"
// postpones it to a later due date (qAdiarPara). Each occurrence must still be waiting, at the
// version read (T20_Versao). All or nothing.
void decide(Db& db, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    const QDate hoje = today();
    const ChangeAuthor who{req.numUsuario, req.rotina};
    db.transaction([&] {
        std::vector<qint64> postponedOf;
        for (in.first(); !in.eof(); in.next()) {
            const qint64 occ = readKey(in, "T20_NumOcorr");
            const qint64 read = readRowVersion(in, "T20_Versao");
            const QString acao = textOf(in, "qAcao", 1).toUpper();
            QSqlQuery q =
                db.exec(QString("SELECT T20_NumRecorr, T20_Data, T20_Vencimento, T20_Estado, T20_Versao "
                                "FROM T20_RECOCO WHERE T20_NumOcorr = ?%1")
                            .arg(db.isPostgres() ? " FOR UPDATE" : ""),
                        {occ});
            if (!q.next()) throw RequestError(OccurrenceNotFound, 404);
            const qint64 tpl = q.value(0).toLongLong();
            const QDate nominal = dayFromDb(q.value(1)), due = dayFromDb(q.value(2));
            const int estado = q.value(3).toInt();
            const qint64 versao = q.value(4).toLongLong();
            q.finish();
            const QString which = QString("Ocorrência de %1: ").arg(br(nominal));
            try {
                if (estado != Pending)
                    throw RequestError("ela já foi decidida por outro usuário. Pesquise novamente.", 409);
                if (versao != read) throw RequestError(StaleRecordMessage, 409);
                QStringList cols{"T20_Estado", "T20_NumUsuario", "T20_DataHora", "T20_Aviso"};
                QVariantList vals{QVariant(), req.numUsuario, nowText(), QVariant()};
                if (acao == "C") {
                    const auto t = loadTemplate(db, tpl, false);
                    if (!t) throw RequestError(TemplateNotFound, 404);
                    requireRight(db, req.numUsuario,
                                 (t->receivable ? receivables() : payables()).rightInsert);
                    const qint64 titulo = insertNewEntry(db, t->receivable, who, req.numUsuario,
                                                         entryFor(*t, nominal, due, hoje));
                    vals[0] = int(Created);
                    cols << "T20_NumTitulo";
                    vals << titulo;
                } else if (acao == "P") {
                    const QString motivo = textOf(in, "T20_Motivo", 120);
                    if (motivo.isEmpty()) throw RequestError("informe o motivo de pulá-la.");
                    vals[0] = int(Skipped);
                    cols << "T20_Motivo";
                    vals << motivo;
                } else if (acao == "A") {
                    const QDate para = in.findField("qAdiarPara") ? dayOf(in, "qAdiarPara") : QDate();
                    if (!para.isValid()) throw RequestError("informe a nova data.");
                    if (para <= hoje) throw RequestError("a nova data precisa ser posterior a hoje.");
                    vals[0] = int(Postponed);
                    cols << "T20_Vencimento";
                    vals << iso(para);
                    postponedOf.push_back(tpl);
                } else {
                    throw RequestError("escolha criar, pular ou adiar.");
                }
                updateRecord(db, who, RecordChange{"T20_RECOCO", "T20_NumOcorr", "T20_Versao", cols, vals},
                             occ, read, OccurrenceNotFound);
            } catch (const RequestError& x) {
                throw RequestError(which + x.message(), x.status());
            }
        }
        // A date postponed into the horizon is taken up at once, as the next run would.
        std::sort(postponedOf.begin(), postponedOf.end());
        postponedOf.erase(std::unique(postponedOf.begin(), postponedOf.end()), postponedOf.end());
        for (qint64 tpl : postponedOf)
            generateFor(db, tpl, hoje);
    });
}

} // namespace

int generateRecurring(Db& db, const QDate& hoje)
{
    const QDate ate = hoje.addDays(RecurringHorizonDays);
    // Read first, without a transaction: only the templates with something due are written.
    std::vector<qint64> due;
    {
        QSqlQuery q = db.exec(QString("SELECT %1 FROM T19_RECORR WHERE T19_Ativo = ?").arg(TemplateColumns),
                              {boolValue(true)});
        while (q.next()) {
            const Template t = templateFrom(q);
            const QDate n = nextNominal(t);
            if (n.isValid() && t.regra.vencimento(n) <= ate) due.push_back(t.key);
        }
    }
    {
        QSqlQuery q = db.exec("SELECT DISTINCT T20_NumRecorr FROM T20_RECOCO WHERE T20_Estado = ? AND "
                              "T20_Vencimento <= ?",
                              {int(Postponed), iso(ate)});
        while (q.next())
            due.push_back(q.value(0).toLongLong());
    }
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());
    int created = 0;
    for (qint64 key : due) {
        try {
            db.transaction([&] { created += generateFor(db, key, hoje); });
        } catch (const Error& e) {
            if (db.inTransaction()) throw;
            // Left for the next run; the other templates go on.
            std::fprintf(stderr, "Lançamento recorrente %lld não gerado: %s\n", static_cast<long long>(key),
                         e.message().toUtf8().constData());
        }
    }
    return created;
}

RecurringTimer::RecurringTimer(Database& database, int minutes)
    : database_(database), minutes_(std::max(1, minutes)), thread_([this] { run(); })
{
}

RecurringTimer::~RecurringTimer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecurringTimer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        try {
            generateRecurring(database_.threadDb(), today());
        } catch (const Error& e) {
            std::fprintf(stderr, "Geração dos lançamentos recorrentes: %s\n",
                         e.message().toUtf8().constData());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Geração dos lançamentos recorrentes: %s\n", e.what());
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::minutes(minutes_), [this] { return stop_; });
    }
}

void registerRecurringDataSets(DataSetRegistry& registry)
{
    DataSetHandler templates;
    templates.query = queryTemplates;
    templates.write = writeTemplate;
    templates.remove = removeTemplate;
    templates.rightQuery = templates.rightWrite = templates.rightRemove = Right;
    registry[75] = templates;
    DataSetHandler occurrences;
    occurrences.query = queryOccurrences;
    occurrences.rightQuery = Right;
    registry[76] = occurrences;
    DataSetHandler pending;
    pending.query = queryPending;
    pending.update = decide;
    pending.rightQuery = pending.rightUpdate = Right;
    registry[77] = pending;
}

} // namespace orv::server
