#include "store/Seed.h"

#include "datasets/DataSetSupport.h"

namespace orv::server {

namespace {

constexpr int BranchNameSize = 30;

} // namespace

void seedDatabase(Db& db, const QString& adminName, const QString& adminPasswordHash)
{
    const QString admin = adminName.trimmed();
    if (admin.isEmpty()) throw Error("O nome do administrador não pode ser vazio.");
    if (adminPasswordHash.isEmpty()) throw Error("A senha do administrador não pode ser vazia.");
    db.transaction([&] {
        // Branch 0 is the shared one: its key is given, so the key sequence still starts at 1.
        const QString shared = "Comum a todas as filiais";
        db.exec("INSERT INTO T00_FILIAL (T00_NumFilial, T00_Filial, T00_Desativado, T00_NomeBusca) VALUES "
                "(?, ?, ?, ?)",
                {0, shared, false, nomeBusca(shared)});
        if (addBranch(db, "Matriz") != 1)
            throw Error("Erro no banco de dados: a primeira filial não recebeu o número 1.");
        db.exec("INSERT INTO T03_CONFIG (T03_NumConfig, T03_Rodape, T03_MargemSup, T03_RelTelaParcial, "
                "T03_ArqFoto, "
                "T03_CriarAtalho) VALUES (?, ?, ?, ?, ?, ?)",
                {1, QString("Orvalis - Gestão Financeira"), 10, false, QString("foto1.jpg"), true});
        const qint64 user = db.insertReturningKey(
            "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_Email, T01_NomeBusca) "
            "VALUES (?, ?, ?, ?, ?)",
            {admin.left(30), adminPasswordHash, false, QString(), nomeBusca(admin)}, "T01_NumUsuario");
        if (user != 1) throw Error("Erro no banco de dados: o administrador não recebeu o número 1.");
    });
}

int addBranch(Db& db, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) throw Error("O nome da filial/empresa precisa ser informado.");
    if (n.size() > BranchNameSize)
        throw Error(
            QString("O nome da filial/empresa pode ter no máximo %1 caracteres.").arg(BranchNameSize));
    qint64 key = 0;
    db.transaction([&] {
        key = db.insertReturningKey(
            "INSERT INTO T00_FILIAL (T00_Filial, T00_Desativado, T00_NomeBusca) VALUES (?, ?, ?)",
            {n, false, nomeBusca(n)}, "T00_NumFilial");
    });
    return int(key);
}

} // namespace orv::server
