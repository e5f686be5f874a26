// Bank transfers (FLAG 12): a debit on one account and a credit on another on one date. They
// belong to no branch; a deleted transfer is kept with when and who for the deletion report.
#include "datasets/ClosedPeriods.h"
#include "datasets/DataSetSupport.h"
#include "datasets/Families.h"

#include <QDateTime>
#include <QRegularExpression>
#include <limits>

namespace orv::server {

namespace {

using FT = FieldType;

// Used both for keys that are not stored and for keys beyond the int range, so both cases give the
// client the same text.
const QString NotFound = "Transferência não encontrada. Ela pode ter sido excluída por outro usuário.";
const QString BankMissing = "A conta bancária precisa ser informada.";

// A transfer as posted: -1 marks an account that was not given, cheque 0 means no cheque, and an
// empty total means the value was not sent.
struct Transfer
{
    int debito = -1, credito = -1, cheque = 0;
    QDate data;
    std::optional<Money> total;
    QString obs1, obs2;
};

// The order must match the SELECT list in search; BancoDeb and BancoCre carry the names of the
// debited and credited accounts.
const std::vector<FieldDef>& answerFields()
{
    static const std::vector<FieldDef> f = {
        {"T12_NumTransf", FT::Integer}, {"T12_NumBanco_D", FT::Integer}, {"T12_NumBanco_C", FT::Integer},
        {"T12_Data", FT::Date},         {"T12_Obs1", FT::String, 60},    {"T12_Obs2", FT::String, 60},
        {"T12_Total", FT::Money},       {"T12_Cheque", FT::Integer},     {"BancoDeb", FT::String, 30},
        {"BancoCre", FT::String, 30},   {"T12_Versao", FT::Integer},
    };
    return f;
}

// Transfers dated in the period, of any branch; FILTRO is a transfer number (digits only) or the
// start of the name of the debited or the credited account.
void search(Db& db, const Request& req, MemTable& out)
{
    // The LEFT JOINs keep a transfer whose account row is missing, with null names; "WHERE 1 = 1"
    // lets each filter be appended with AND.
    QString sql = "SELECT t.T12_NumTransf, t.T12_NumBanco_D, t.T12_NumBanco_C, t.T12_Data, t.T12_Obs1, "
                  "t.T12_Obs2, t.T12_Total, t.T12_Cheque, d.T10_Banco, c.T10_Banco, t.T12_Versao FROM T12_TRANSF t "
                  "LEFT JOIN T10_BANCOS d ON d.T10_NumBanco = t.T12_NumBanco_D "
                  "LEFT JOIN T10_BANCOS c ON c.T10_NumBanco = t.T12_NumBanco_C WHERE 1 = 1";
    QVariantList params;
    const QString filtro = req.filtro.trimmed();
    static const QRegularExpression digits("^[0-9]+$");
    // A numeric filter ignores the date period, so "42" finds transfer 42 whatever its date; a
    // number beyond the int range, such as 99999999999, is bound as -1 instead.
    if (digits.match(filtro).hasMatch()) {
        bool ok = false;
        const qint64 n = filtro.toLongLong(&ok);
        sql += " AND t.T12_NumTransf = ?";
        params << (ok && n <= std::numeric_limits<int>::max() ? n : qint64(-1));
    } else {
        if (req.data1.isValid()) {
            sql += " AND t.T12_Data >= ?";
            params << req.data1.toString(Qt::ISODate);
        }
        if (req.data2.isValid()) {
            sql += " AND t.T12_Data <= ?";
            params << req.data2.toString(Qt::ISODate);
        }
        if (!filtro.isEmpty()) {
            // The name filter becomes a half-open range [lower, upper) over the search form,
            // matched against either account, so a transfer is found by the name of either of its
            // two accounts.
            const PrefixRange r = prefixRange(nomeBusca(filtro));
            sql += " AND ((d.T10_NomeBusca >= ? AND d.T10_NomeBusca < ?) OR "
                   "(c.T10_NomeBusca >= ? AND c.T10_NomeBusca < ?))";
            params << r.lower << r.upper << r.lower << r.upper;
        }
    }
    sql += " ORDER BY t.T12_Data, t.T12_NumTransf";
    loadRows(db, sql, params, answerFields(), out);
}

int idOf(const MemTable& in, const QString& field)
{
    const QVariant v = readInteger(in, field);
    // A missing, empty or negative value gives -1, which validate takes as "not given"; 0 passes
    // through as 0.
    return v.isValid() && v.toInt() >= 0 ? v.toInt() : -1;
}

Transfer readTransfer(const MemTable& in)
{
    Transfer t;
    t.debito = idOf(in, "T12_NumBanco_D");
    t.credito = idOf(in, "T12_NumBanco_C");
    // A missing or negative cheque number is stored as 0.
    t.cheque = std::max(0, idOf(in, "T12_Cheque"));
    const QVariant d = readDate(in, "T12_Data");
    // A date text that does not parse leaves data invalid, which validate then refuses.
    if (d.isValid()) t.data = QDate::fromString(d.toString(), Qt::ISODate);
    const QVariant m = readMoney(in, "T12_Total");
    if (m.isValid()) t.total = Money::parse(QStringView(m.toString()));
    const QVariant o1 = readString(in, "T12_Obs1", 60), o2 = readString(in, "T12_Obs2", 60);
    t.obs1 = o1.toString().trimmed();
    t.obs2 = o2.toString().trimmed();
    return t;
}

// The client's ValidaRegistro, in its order, with the accounts' existence.
void validate(Db& db, const Transfer& t)
{
    // The order of the checks decides the message: debit 3 with credit -1 passes the equality test
    // and fails on the missing credit, while debit -1 fails first on the missing debit.
    if (!t.data.isValid()) throw RequestError("A data precisa ser informada.");
    if (t.debito < 0) throw RequestError(BankMissing);
    if (t.debito == t.credito)
        throw RequestError("A conta bancária de débito não pode ser igual à de crédito.");
    if (t.credito < 0) throw RequestError(BankMissing);
    for (int bank : {t.debito, t.credito}) {
        if (!exists(db, "SELECT 1 FROM T10_BANCOS WHERE T10_NumBanco = ?", {bank}))
            throw RequestError("A conta bancária informada não existe.");
    }
    // A total of zero or less is refused just like a missing one, so store may dereference total.
    if (!t.total || *t.total <= Money()) throw RequestError("O valor precisa ser informado.");
    if (t.obs1.isEmpty()) throw RequestError("A descrição da transferência precisa ser informada.");
}

// A stored transfer's date, in the branch of each of its accounts (nothing when it does not exist:
// the write or delete tells that itself).
void requireOpenPeriodOfStored(Db& db, int numUsuario, qint64 key)
{
    // Keys that are not positive or are beyond the int range, and keys with no row, return without
    // a check; the write or delete then reports them.
    if (key <= 0 || key > std::numeric_limits<int>::max()) return;
    QSqlQuery q = db.exec("SELECT T12_NumBanco_D, T12_NumBanco_C, T12_Data FROM T12_TRANSF WHERE T12_NumTransf = ?",
                          {key});
    if (!q.next()) return;
    const int debito = q.value(0).toInt(), credito = q.value(1).toInt();
    const QVariant d = q.value(2);
    // Depending on the driver the date comes back as a QDate or as text; for text only the first
    // 10 characters, the yyyy-MM-dd part, are parsed.
    const QDate data = d.typeId() == QMetaType::QDate ? d.toDate()
                                                       : QDate::fromString(d.toString().left(10), Qt::ISODate);
    q.finish();
    // Both accounts are checked because each one may belong to a different branch, with its own
    // closed periods.
    requireOpenPeriodOfBank(db, numUsuario, debito, data);
    requireOpenPeriodOfBank(db, numUsuario, credito, data);
}

// The one place a transfer is written: a new one at version 0, an edit only over the version the
// client read.
qint64 store(Db& db, const ChangeAuthor& who, const Transfer& t, qint64 key, qint64 readVersion)
{
    // Call only after validate: t.total is dereferenced here without a check.
    const RecordChange c{
        "T12_TRANSF",
        "T12_NumTransf",
        "T12_Versao",
        {"T12_NumBanco_D", "T12_NumBanco_C", "T12_Data", "T12_Obs1", "T12_Obs2", "T12_Total", "T12_Cheque"},
        {t.debito, t.credito, t.data.toString(Qt::ISODate), t.obs1, t.obs2, t.total->toString(), t.cheque}};
    // Key 0 inserts, and the key returned is the one insertRecord gives; any other key is an edit
    // of that key.
    if (key == 0) return insertRecord(db, who, c);
    updateRecord(db, who, c, key, readVersion, NotFound);
    return key;
}

qint64 write(Db& db, const Request& req, MemTable& in)
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    qint64 last = 0;
    // All rows are written inside one db.transaction call, and the first row that fails throws out
    // of it.
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const qint64 key = readKey(in, "T12_NumTransf");
            // The right is chosen per row, so one document may mix inserts and edits under
            // different rights.
            requireRight(db, req.numUsuario,
                         key == 0 ? "Inclusão da Transferência" : "Alteração da Transferência");
            if (key > std::numeric_limits<int>::max()) throw RequestError(NotFound, 404);
            // An insert has no version to check; an edit must send back the T12_Versao it read.
            const qint64 read = key == 0 ? 0 : readRowVersion(in, "T12_Versao");
            const Transfer t = readTransfer(in);
            validate(db, t);
            // An edit checks the stored date and accounts as well as the new ones, so a transfer
            // can neither leave a closed period nor enter one.
            if (key != 0) requireOpenPeriodOfStored(db, req.numUsuario, key);
            requireOpenPeriodOfBank(db, req.numUsuario, t.debito, t.data);
            requireOpenPeriodOfBank(db, req.numUsuario, t.credito, t.data);
            // Only the key of the last row is kept and returned.
            last = store(db, ChangeAuthor{req.numUsuario, req.rotina}, t, key, read);
        }
    });
    return last;
}

// The one place a transfer is deleted: it moves to the deletion store with when and who, only
// while still at the version the deleter read; the debited account's branch is kept for the
// report's branch filter.
void remove(Db& db, const Request& req, qint64 key)
{
    const qint64 read = readDeleteVersion(req, "T12_Versao");
    db.transaction([&] {
        requireOpenPeriodOfStored(db, req.numUsuario, key);
        // The deletion time is local time as text; PostgreSQL needs the CAST to a timestamp, while
        // other databases take the text as it is.
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // INSERT ... SELECT copies the row only while both the key and the version still match;
        // the branch comes from the debited account, or 0 when that account is gone.
        QSqlQuery q = db.exec(
            QString("INSERT INTO T12_EXCLUI (T12_NumTransf, T12_NumFilial, T12_NumBanco_D, T12_NumBanco_C, "
                    "T12_Data, T12_Obs1, T12_Obs2, T12_Total, T12_Cheque, T12_Exclusao, T12_NumUsuarioExc, "
                    "T12_UsuarioExc) SELECT t.T12_NumTransf, COALESCE(b.T10_NumFilial, 0), t.T12_NumBanco_D, "
                    "t.T12_NumBanco_C, t.T12_Data, t.T12_Obs1, t.T12_Obs2, t.T12_Total, t.T12_Cheque, %1, ?, "
                    "(SELECT T01_Usuario FROM T01_USUARI WHERE T01_NumUsuario = ?) FROM T12_TRANSF t "
                    "LEFT JOIN T10_BANCOS b ON b.T10_NumBanco = t.T12_NumBanco_D WHERE t.T12_NumTransf = ? "
                    "AND t.T12_Versao = ?")
                .arg(db.isPostgres() ? "CAST(? AS TIMESTAMP)" : "?"),
            {now, req.numUsuario, req.numUsuario, key, read});
        const int n = q.numRowsAffected();
        q.finish();
        // No row was copied: if the transfer still exists its version changed (409), otherwise it
        // is gone (404).
        if (n != 1) {
            if (exists(db, "SELECT 1 FROM T12_TRANSF WHERE T12_NumTransf = ?", {key}))
                throw RequestError(StaleRecordMessage, 409);
            throw RequestError(NotFound, 404);
        }
        const QStringList columns = {"T12_NumTransf", "T12_NumBanco_D", "T12_NumBanco_C", "T12_Data",
                                     "T12_Obs1",      "T12_Obs2",       "T12_Total",      "T12_Cheque",
                                     "T12_Versao"};
        // Deletes the row under the same version check as the copy, with its audit row; false
        // means no row was deleted.
        if (!deleteRecord(db, ChangeAuthor{req.numUsuario, req.rotina}, "T12_TRANSF", "T12_NumTransf", key,
                          columns, "T12_Versao", read))
            throw RequestError(NotFound, 404);
    });
}

} // namespace

// The query sets no right here; write checks its rights per row, and remove needs the right named
// below.
void registerTransferDataSets(DataSetRegistry& registry)
{
    DataSetHandler h;
    h.query = search;
    h.write = write; // insert or edit: the right is checked per row
    h.remove = remove;
    h.rightRemove = "Exclusão da Transferência";
    registry[12] = h;
}

} // namespace orv::server
