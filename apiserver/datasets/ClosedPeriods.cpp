// Closed periods (FLAG 72), their history (FLAG 74) and the exceptions for one user (FLAG 73),
// and the check every write of entries and transfers makes.
#include "datasets/ClosedPeriods.h"

#include "auth/Accounts.h"
#include "datasets/DataSetSupport.h"
#include "datasets/Families.h"

#include <QDateTime>
#include <limits>

namespace orv::server {

namespace {

using FT = FieldType;

// Maximum length of a reason: readString cuts the incoming text to it, and both query results
// declare their motivo columns with the same width.
constexpr int ReasonSize = 200;
// Longest exception accepted, in minutes: 30 × 24 × 60 = 43200.
constexpr int MaxExceptionMinutes = 30 * 24 * 60;

// Times kept in the tables: UTC, the same text on both back ends (PostgreSQL reads it into its
// TIMESTAMPTZ columns), so that SQLite compares them as text.
QString utcText(const QDateTime& t)
{
    // Converting to UTC first gives every stored time the same zone and the same ISO form, so
    // plain text order matches time order on SQLite.
    return t.toUTC().toString(Qt::ISODate);
}

// The driver may hand the day back as a date, a date-time or text. Text keeps only its first 10
// characters, so a timestamp string loses its time part. Null gives an invalid QDate, which
// callers read as "no closing".
QDate dayFromDb(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// An invalid date binds as NULL; a valid one binds as yyyy-MM-dd text.
QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// Used only in error messages. A branch with no row still shows up, as its number.
QString branchName(Db& db, int filial)
{
    QSqlQuery q = db.exec("SELECT T00_Filial FROM T00_FILIAL WHERE T00_NumFilial = ?", {filial});
    return q.next() ? q.value(0).toString().trimmed() : QString::number(filial);
}

// An invalid QDate means the branch has no row in T15_FECHAM, that is, nothing is closed. Only the
// first row is read.
QDate closingOf(Db& db, int filial)
{
    QSqlQuery q = db.exec("SELECT T15_Data FROM T15_FECHAM WHERE T15_NumFilial = ?", {filial});
    return q.next() ? dayFromDb(q.value(0)) : QDate();
}

// ---- FLAG 72: the branches and their closing dates ------------------------------------------

void queryClosings(Db& db, const Request&, MemTable& out)
{
    // The LEFT JOIN lists every branch, including those never closed, whose T15_Data comes back
    // null.
    loadRows(db,
             "SELECT b.T00_NumFilial, b.T00_Filial, f.T15_Data FROM T00_FILIAL b "
             "LEFT JOIN T15_FECHAM f ON f.T15_NumFilial = b.T00_NumFilial ORDER BY b.T00_NumFilial",
             {}, {{"T00_NumFilial", FT::Integer}, {"T00_Filial", FT::String, 30}, {"T15_Data", FT::Date}}, out);
}

// Each row moves one branch's closing date: forward freely, back (or away: an empty date) only
// with a reason. Every change leaves a history row and an audit row.
qint64 writeClosings(Db& db, const Request& req, MemTable& in)
{
    requireRight(db, req.numUsuario, AdminRight);
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    // The branch of the last row read is the write's result, even when that row changed nothing.
    qint64 last = 0;
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const QVariant branch = readInteger(in, "T00_NumFilial");
            if (!branch.isValid()) throw RequestError("É necessário informar a filial/empresa.");
            const int filial = branch.toInt();
            if (!exists(db, "SELECT 1 FROM T00_FILIAL WHERE T00_NumFilial = ?", {filial}))
                throw RequestError("A filial/empresa informada não existe.");
            const QVariant d = readDate(in, "T15_Data");
            // readDate gives back ISO text, which is parsed again here. An absent date means the
            // closing is removed.
            const QDate para = d.isValid() ? QDate::fromString(d.toString(), Qt::ISODate) : QDate();
            const QString motivo = readString(in, "T15_Motivo", ReasonSize).toString().trimmed();
            // The current closing is read again for each row. A second row for the same branch
            // therefore sees the first row's change, since both run in the same transaction.
            const QDate de = closingOf(db, filial);
            last = filial;
            // An unchanged row writes no history and no audit, and needs no reason.
            if (de == para) continue;
            // Moving day 10 back to day 5 reopens, and so does clearing day 10. A branch that had
            // no closing never counts as reopening, nor does moving day 10 forward to day 15.
            const bool reopening = de.isValid() && (!para.isValid() || para < de);
            if (reopening && motivo.isEmpty())
                throw RequestError(QString("Para reabrir o período da filial %1 é necessário informar o motivo.")
                                       .arg(branchName(db, filial)));
            const ChangeAuthor who{req.numUsuario, req.rotina};
            const QJsonObject before = auditValues({"T15_Data"}, {dateParam(de)});
            const QJsonObject after = auditValues({"T15_Data"}, {dateParam(para)});
            // Clearing deletes the row and audits only the old value ('E'). A first closing
            // inserts and audits only the new value ('I'). Anything else updates and audits both
            // ('A').
            if (!para.isValid()) {
                db.exec("DELETE FROM T15_FECHAM WHERE T15_NumFilial = ?", {filial}).finish();
                recordAudit(db, who, "T15_FECHAM", filial, 'E', before, {});
            } else if (!de.isValid()) {
                db.exec("INSERT INTO T15_FECHAM (T15_NumFilial, T15_Data) VALUES (?, ?)", {filial, dateParam(para)})
                    .finish();
                recordAudit(db, who, "T15_FECHAM", filial, 'I', {}, after);
            } else {
                db.exec("UPDATE T15_FECHAM SET T15_Data = ? WHERE T15_NumFilial = ?", {dateParam(para), filial})
                    .finish();
                recordAudit(db, who, "T15_FECHAM", filial, 'A', before, after);
            }
            // Every real change leaves one history row with the old and new day (either may be
            // NULL) and the time in UTC text. An empty reason is stored as NULL, not as empty
            // text.
            insertRecord(db, who,
                         RecordChange{"T16_FECHIS",
                                      "T16_NumHist",
                                      {},
                                      {"T16_NumFilial", "T16_DataHora", "T16_NumUsuario", "T16_De", "T16_Para",
                                       "T16_Motivo"},
                                      {filial, utcText(QDateTime::currentDateTimeUtc()), req.numUsuario,
                                       dateParam(de), dateParam(para), motivo.isEmpty() ? QVariant() : motivo}});
        }
    });
    return last;
}

// ---- FLAG 74: the history of the closing dates ----------------------------------------------

void queryHistory(Db& db, const Request& req, MemTable& out)
{
    QString sql = "SELECT h.T16_NumHist, h.T16_NumFilial, b.T00_Filial, h.T16_DataHora, h.T16_NumUsuario, "
                  "u.T01_Usuario, h.T16_De, h.T16_Para, h.T16_Motivo FROM T16_FECHIS h "
                  "LEFT JOIN T00_FILIAL b ON b.T00_NumFilial = h.T16_NumFilial "
                  "LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = h.T16_NumUsuario";
    QVariantList params;
    bool ok = false;
    // Only a non-negative number filters: "3" shows branch 3, while "" or "-1" shows every branch.
    const int filial = req.filial.toInt(&ok);
    if (ok && filial >= 0) {
        sql += " WHERE h.T16_NumFilial = ?";
        params << filial;
    }
    // Newest history first, by key.
    sql += " ORDER BY h.T16_NumHist DESC";
    loadRows(db, sql, params,
             {{"T16_NumHist", FT::Integer},
              {"T16_NumFilial", FT::Integer},
              {"T00_Filial", FT::String, 30},
              {"T16_DataHora", FT::DateTime},
              {"T16_NumUsuario", FT::Integer},
              {"T01_Usuario", FT::String, 30},
              {"T16_De", FT::Date},
              {"T16_Para", FT::Date},
              {"T16_Motivo", FT::String, ReasonSize}},
             out);
}

// ---- FLAG 73: exceptions for one user --------------------------------------------------------

void queryExceptions(Db& db, const Request&, MemTable& out)
{
    // The current UTC text is bound as the parameter. qAtiva is 1 while T17_Ate is still ahead of
    // it, the same comparison requireOpenPeriod makes.
    loadRows(db,
             QString("SELECT e.T17_NumExcecao, e.T17_NumFilial, b.T00_Filial, e.T17_NumUsuario, u.T01_Usuario, "
                     "e.T17_Ate, e.T17_Motivo, e.T17_Criacao, e.T17_NumUsuarioAdm, "
                     "CASE WHEN e.T17_Ate > ? THEN 1 ELSE 0 END FROM T17_FECEXC e "
                     "LEFT JOIN T00_FILIAL b ON b.T00_NumFilial = e.T17_NumFilial "
                     "LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = e.T17_NumUsuario "
                     "ORDER BY e.T17_NumExcecao DESC"),
             {utcText(QDateTime::currentDateTimeUtc())},
             {{"T17_NumExcecao", FT::Integer},
              {"T17_NumFilial", FT::Integer},
              {"T00_Filial", FT::String, 30},
              {"T17_NumUsuario", FT::Integer},
              {"T01_Usuario", FT::String, 30},
              {"T17_Ate", FT::DateTime},
              {"T17_Motivo", FT::String, ReasonSize},
              {"T17_Criacao", FT::DateTime},
              {"T17_NumUsuarioAdm", FT::Integer},
              {"qAtiva", FT::Boolean}},
             out);
}

// A new exception: a user, a branch, a reason and how many minutes from now it lasts (at most 30
// days). It ends by itself; deleting it ends it earlier.
qint64 writeException(Db& db, const Request& req, MemTable& in)
{
    requireRight(db, req.numUsuario, AdminRight);
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    // Only the document's last row is used; any earlier rows are ignored.
    in.last();
    // A non-zero key would mean editing an existing exception, which is refused.
    if (readKey(in, "T17_NumExcecao") != 0)
        throw RequestError("Uma exceção não é alterada: exclua-a e conceda outra.");
    const QVariant user = readInteger(in, "T17_NumUsuario"), branch = readInteger(in, "T17_NumFilial");
    const QVariant minutes = readInteger(in, "qMinutos");
    const QString motivo = readString(in, "T17_Motivo", ReasonSize).toString().trimmed();
    if (!user.isValid() || !exists(db, "SELECT 1 FROM T01_USUARI WHERE T01_NumUsuario = ?", {user.toInt()}))
        throw RequestError("O usuário da exceção precisa ser informado.");
    if (!branch.isValid() || !exists(db, "SELECT 1 FROM T00_FILIAL WHERE T00_NumFilial = ?", {branch.toInt()}))
        throw RequestError("A filial/empresa da exceção precisa ser informada.");
    // Accepts 1 to 43200 minutes; a missing value is refused too.
    if (!minutes.isValid() || minutes.toInt() < 1 || minutes.toInt() > MaxExceptionMinutes)
        throw RequestError("A duração da exceção precisa estar entre 1 minuto e 30 dias.");
    if (motivo.isEmpty()) throw RequestError("O motivo da exceção precisa ser informado.");
    // The time is taken once, so T17_Ate minus T17_Criacao is exactly the requested span. For
    // example, 90 minutes puts T17_Ate 5400 seconds after T17_Criacao.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 key = 0;
    db.transaction([&] {
        // The new exception's key, from insertRecord, is the write's result.
        key = insertRecord(db, ChangeAuthor{req.numUsuario, req.rotina},
                           RecordChange{"T17_FECEXC",
                                        "T17_NumExcecao",
                                        {},
                                        {"T17_NumFilial", "T17_NumUsuario", "T17_Ate", "T17_Motivo", "T17_Criacao",
                                         "T17_NumUsuarioAdm"},
                                        {branch.toInt(), user.toInt(), utcText(now.addSecs(60LL * minutes.toInt())),
                                         motivo, utcText(now), req.numUsuario}});
    });
    return key;
}

void removeException(Db& db, const Request& req, qint64 key)
{
    db.transaction([&] {
        // A key outside 1..INT_MAX, or one whose row deleteRecord does not find, answers 404 in
        // the same way.
        if (key <= 0 || key > std::numeric_limits<int>::max() ||
            !deleteRecord(db, ChangeAuthor{req.numUsuario, req.rotina}, "T17_FECEXC", "T17_NumExcecao", key,
                          {"T17_NumFilial", "T17_NumUsuario", "T17_Ate", "T17_Motivo"}))
            throw RequestError("Exceção não encontrada.", 404);
    });
}

} // namespace

void requireOpenPeriod(Db& db, int numUsuario, int filial, const QDate& dia)
{
    // An invalid day or a negative branch is never checked.
    if (!dia.isValid() || filial < 0) return;
    const QDate ate = closingOf(db, filial);
    // Only a day after the closing passes without an exception. With a closing on day 10, a write
    // on day 11 passes, but one on day 10 is checked.
    if (!ate.isValid() || dia > ate) return;
    // Any exception for this user and branch whose end is still ahead of now lets the write
    // through.
    QSqlQuery q = db.exec("SELECT 1 FROM T17_FECEXC WHERE T17_NumUsuario = ? AND T17_NumFilial = ? AND T17_Ate > ?",
                          {numUsuario, filial, utcText(QDateTime::currentDateTimeUtc())});
    if (q.next()) {
        // The result is finished before the same connection runs the next statement.
        q.finish();
        // The triggers let the rows of this transaction through for this user only.
        if (db.isPostgres())
            db.exec("SELECT set_config('orvalis.usuario', ?, true)", {QString::number(numUsuario)}).finish();
        return;
    }
    // No exception is in force: the write is refused, naming the closing day as dd/MM/yyyy and the
    // branch by name.
    throw RequestError(QString("O período até %1 está fechado para a filial %2.")
                           .arg(ate.toString("dd/MM/yyyy"), branchName(db, filial)));
}

void OpenPeriodCheck::require(int filial, const QDate& dia)
{
    if (!dia.isValid() || filial < 0) return;
    auto it = closing_.find(filial);
    // The closing is cached per branch even when it is invalid, so a branch with no closing is
    // read only once for the whole batch.
    if (it == closing_.end()) it = closing_.emplace(filial, closingOf(db_, filial)).first;
    if (!it->second.isValid() || dia > it->second) return;
    // Only rows on or before the cached closing reach here. requireOpenPeriod then reads the
    // closing again and looks up the exceptions on each call.
    requireOpenPeriod(db_, user_, filial, dia);
}

void requireOpenPeriodOfBank(Db& db, int numUsuario, int banco, const QDate& dia)
{
    // A bank key of 0 or below asks nothing, and neither does a bank that is not found.
    if (!dia.isValid() || banco <= 0) return;
    QSqlQuery q = db.exec("SELECT T10_NumFilial FROM T10_BANCOS WHERE T10_NumBanco = ?", {banco});
    if (!q.next()) return;
    const int filial = q.value(0).toInt();
    // Finished before requireOpenPeriod runs its own queries on the same connection.
    q.finish();
    requireOpenPeriod(db, numUsuario, filial, dia);
}

void registerClosedPeriodDataSets(DataSetRegistry& registry)
{
    // Set 72 declares no query right, unlike 73 and 74; its writes need AdminRight.
    DataSetHandler closings;
    closings.query = queryClosings;
    closings.write = writeClosings;
    closings.rightWrite = AdminRight;
    // The registry keys are the FLAG numbers of the sections above.
    registry[72] = closings;

    DataSetHandler exceptions;
    exceptions.query = queryExceptions;
    exceptions.write = writeException;
    exceptions.remove = removeException;
    exceptions.rightQuery = AdminRight;
    exceptions.rightWrite = AdminRight;
    exceptions.rightRemove = AdminRight;
    registry[73] = exceptions;

    DataSetHandler history;
    history.query = queryHistory;
    history.rightQuery = AdminRight;
    // The history (74) is read-only: only a query is registered.
    registry[74] = history;
}

} // namespace orv::server
