// Users (FLAG 1) and their denied menu actions (FLAG 2). Passwords are kept only as Argon2id
// hashes and never leave the server: T01_Senha is empty in every answer.
#include "auth/Accounts.h"
#include "auth/Passwords.h"
#include "datasets/Families.h"
#include "datasets/RegisterTable.h"

#include "CodificaSenha.h"

#include <limits>

namespace orv::server {

namespace {

using FT = FieldType;

constexpr int SenhaSize = 42; // a 20-character password scrambled: 2 + 2 x 20

const RegisterTable& users()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T01_USUARI";
        t.key = "T01_NumUsuario";
        t.name = "T01_Usuario";
        t.searchColumn = "T01_NomeBusca";
        t.desativado = "T01_Desativado";
        t.version = "T01_Versao";
        t.columns = {
            {"T01_Usuario", FT::String, 30},
            {"T01_Desativado", FT::Boolean, 0, false},
            {"T01_Email", FT::String, 50},
        };
        t.joined = {{"''", FieldDef{"T01_Senha", FT::String, SenhaSize}}};
        t.orderBy = "t.T01_NomeBusca, t.T01_NumUsuario";
        t.nameRequired = "É necessário informar o nome do usuário.";
        t.notFound = "Usuário não encontrado.";
        t.inUse = "Este usuário registrou exclusões de lançamentos e não pode ser excluído. Desative-o.";
        t.references = {"SELECT 1 FROM T06_EXCLUI WHERE T06_NumUsuarioExc = ? LIMIT 1",
                        "SELECT 1 FROM T07_EXCLUI WHERE T07_NumUsuarioExc = ? LIMIT 1",
                        "SELECT 1 FROM T12_EXCLUI WHERE T12_NumUsuarioExc = ? LIMIT 1"};
        t.rightInsert = t.rightUpdate = t.rightRemove = AdminRight;
        return t;
    }();
    return r;
}

// The clear password of a posted row: "" when the field is missing or empty. The client sends it
// scrambled; text that does not unscramble counts as empty.
QString clearPassword(const MemTable& in)
{
    const QVariant scrambled = readString(in, "T01_Senha", 0);
    if (!scrambled.isValid() || scrambled.toString().trimmed().isEmpty()) return {};
    return CodificaSenha("D", scrambled.toString().trimmed());
}

qint64 writeUsers(Db& db, const Request& req, MemTable& in)
{
    const RegisterTable& r = users();
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    qint64 last = 0;
    const ChangeAuthor who{req.numUsuario, req.rotina};
    db.transaction([&] {
        requireRight(db, req.numUsuario, AdminRight);
        for (in.first(); !in.eof(); in.next()) {
            const qint64 key = readKey(in, r.key);
            const bool insert = key == 0;
            if (!insert && !r.recordExists(db, key)) throw RequestError(r.notFound, 404);
            const RegisterRow row = r.readRow(db, in, insert);
            // columns: 0 T01_Usuario, 1 T01_Desativado
            if (key == AdminUser && row.given[1] && row.values[1].toBool())
                throw RequestError("O administrador do programa não pode ser desativado.", 403);
            if (row.given[0]) {
                const QString search = nomeBusca(row.values[0].toString());
                if (exists(db, "SELECT 1 FROM T01_USUARI WHERE T01_NomeBusca = ? AND T01_NumUsuario <> ?",
                           {search, int(key)}))
                    throw RequestError("Já existe um usuário com este nome.", 409);
            }
            const QString clear = clearPassword(in);
            if (insert && clear.trimmed().isEmpty())
                throw RequestError("É necessário informar a senha do usuário.");
            const qint64 read = insert ? 0 : r.readVersion(in);
            std::vector<std::pair<QString, QVariant>> extra;
            if (!clear.isEmpty()) // an edit without a password keeps the stored one
                extra.push_back({"T01_Senha", hashPassword(clear)});
            last = r.store(db, who, row, key, read, extra);
            // A new password or a deactivation ends the user's sessions: his tokens carry the
            // generation they were issued with.
            if (!insert && (!clear.isEmpty() || (row.given[1] && row.values[1].toBool())))
                db.exec("UPDATE T01_USUARI SET T01_GeracaoToken = T01_GeracaoToken + 1 WHERE T01_NumUsuario "
                        "= ?",
                        {int(key)})
                    .finish();
        }
    });
    return last;
}

void removeUser(Db& db, const Request& req, qint64 key)
{
    if (key == AdminUser) throw RequestError("O administrador do programa não pode ser excluído.", 403);
    users().remove(db, req, key);
}

// FILTRO of FLAG 2: the user whose rows are read ("" = the caller).
int accessUser(const Request& req)
{
    const QString filtro = req.filtro.trimmed();
    if (filtro.isEmpty()) return req.numUsuario;
    bool ok = false;
    const qint64 n = filtro.toLongLong(&ok);
    if (!ok || n < 0 || n > std::numeric_limits<int>::max())
        throw RequestError("Número de usuário inválido.");
    return int(n);
}

void queryAccess(Db& db, const Request& req, MemTable& out)
{
    const int user = accessUser(req);
    if (user != req.numUsuario && req.numUsuario != AdminUser)
        throw RequestError("Somente o usuário administrador pode consultar as permissões de outro usuário.",
                           403);
    loadRows(db, "SELECT T02_NumUsuario, T02_Acao FROM T02_ACESSO WHERE T02_NumUsuario = ? ORDER BY T02_Acao",
             {user}, {{"T02_NumUsuario", FT::Integer}, {"T02_Acao", FT::String, 60}}, out);
}

// The whole table of the permissions form (Check, Categoria, Opcao, NumUsuario): the user keeps
// exactly the options sent checked. Rows of the T02 form (T02_NumUsuario, T02_Acao) are taken
// as denied options too.
qint64 writeAccess(Db& db, const Request& req, MemTable& in)
{
    requireRight(db, req.numUsuario, AdminRight);
    const bool t02 = in.findField("T02_Acao") != nullptr;
    const QString userField = t02 ? "T02_NumUsuario" : "NumUsuario";
    const QString actionField = t02 ? "T02_Acao" : "Opcao";
    if (!in.findField(userField) || !in.findField(actionField) || (!t02 && !in.findField("Check")))
        throw RequestError("O documento das permissões de acesso não contém os campos esperados.");
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");

    int user = -1;
    QStringList denied;
    for (in.first(); !in.eof(); in.next()) {
        const QVariant u = readInteger(in, userField);
        if (!u.isValid() || u.toInt() <= 0) throw RequestError("Número de usuário inválido.");
        if (user >= 0 && u.toInt() != user)
            throw RequestError("As permissões enviadas devem ser de um único usuário.");
        user = u.toInt();
        const bool checked = t02 ? true : readBoolean(in, "Check").toBool();
        const QString action = readString(in, actionField, 60).toString();
        if (checked && !action.isEmpty() && !denied.contains(action)) denied << action;
    }
    db.transaction([&] {
        if (!exists(db, "SELECT 1 FROM T01_USUARI WHERE T01_NumUsuario = ?", {user}))
            throw RequestError("Usuário não encontrado.", 404);
        if (user == AdminUser && !denied.isEmpty())
            throw RequestError(
                "Este usuário é o administrador do programa e não pode ter restrições de acesso.", 403);
        // Only the rows that change are written, each with its audit row.
        QStringList stored;
        QSqlQuery q = db.exec("SELECT T02_Acao FROM T02_ACESSO WHERE T02_NumUsuario = ?", {user});
        while (q.next())
            stored << q.value(0).toString();
        q.finish();
        std::vector<AuditRow> audit;
        auto row = [&](const QString& action) {
            QJsonObject o;
            o.insert("T02_NumUsuario", user);
            o.insert("T02_Acao", action);
            return o;
        };
        for (const QString& action : stored) {
            if (denied.contains(action)) continue;
            db.exec("DELETE FROM T02_ACESSO WHERE T02_NumUsuario = ? AND T02_Acao = ?", {user, action})
                .finish();
            audit.push_back({"T02_ACESSO", user, 'E', row(action), {}});
        }
        for (const QString& action : denied) {
            if (stored.contains(action)) continue;
            db.exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {user, action})
                .finish();
            audit.push_back({"T02_ACESSO", user, 'I', {}, row(action)});
        }
        recordAudits(db, ChangeAuthor{req.numUsuario, req.rotina}, audit);
    });
    return user;
}

} // namespace

void registerUserDataSets(DataSetRegistry& registry)
{
    DataSetHandler u;
    // The user listing of the report menu reads FLAG 1 too: any user allowed that listing.
    u.query = [](Db& db, const Request& req, MemTable& out) { users().search(db, req, out); };
    u.rightQuery = "Relação dos Usuários";
    u.write = writeUsers;
    u.rightWrite = AdminRight;
    u.remove = removeUser;
    u.rightRemove = AdminRight;
    registry[1] = u;

    DataSetHandler a;
    a.query = queryAccess;
    a.write = writeAccess;
    a.rightWrite = AdminRight;
    registry[2] = a;
}

} // namespace orv::server
