// Branches, clients, suppliers, account groups, chart of accounts, bank accounts, cost centres,
// and the client and supplier lists of the choosers.
#include "datasets/Families.h"
#include "datasets/RegisterTable.h"

namespace orv::server {

namespace {

using FT = FieldType;

// The existence query and the two refusal texts of a branch column: branchLink packs them for each
// register that points at a branch (clients, suppliers, chart, banks and cost centres), with the
// column's value bound to the single parameter.
const QString BranchExists = "SELECT 1 FROM T00_FILIAL WHERE T00_NumFilial = ?";
const QString BranchMissing = "É necessário informar a filial/empresa.";
const QString BranchUnknown = "A filial/empresa informada não existe.";

RegisterLink branchLink(const QString& column)
{
    return {column, BranchExists, BranchMissing, BranchUnknown};
}

// The select expression uses the alias f, which exists only through branchJoin, so a register that
// adds this joined field must also take branchJoin into its joins, as each caller here does.
std::pair<QString, FieldDef> branchName()
{
    return {"f.T00_Filial", FieldDef{"T00_Filial", FT::String, 30}};
}

// A LEFT JOIN keeps rows whose branch column matches no branch, with a null branch name. For
// example, "T10_NumFilial" gives " LEFT JOIN T00_FILIAL f ON f.T00_NumFilial = t.T10_NumFilial".
QString branchJoin(const QString& column)
{
    return QString(" LEFT JOIN T00_FILIAL f ON f.T00_NumFilial = t.%1").arg(column);
}

// A function-local static, built once by the lambda on the first call and kept for the program's
// life, so handlers may hold references to it. It sets neither rightRemove nor inUse, so
// registerHandler gives it no delete.
const RegisterTable& branches()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T00_FILIAL";
        t.key = "T00_NumFilial";
        t.name = "T00_Filial";
        t.searchColumn = "T00_NomeBusca";
        t.desativado = "T00_Desativado";
        t.version = "T00_Versao";
        t.columns = {
            {"T00_Filial", FT::String, 30},   {"T00_Desativado", FT::Boolean, 0, false},
            {"T00_Emitente", FT::String, 50}, {"T00_Cidade", FT::String, 40},
            {"T00_CNPJ", FT::String, 20},
        };
        // Branches are ordered by number, not by search name as the other registers are.
        t.orderBy = "t.T00_NumFilial";
        t.nameRequired = "O nome da filial/empresa precisa ser informado.";
        t.notFound = "Filial/empresa não encontrada.";
        t.insertRefused = "As filiais/empresas são incluídas somente no servidor.";
        t.rightUpdate = "Alteração das Filiais/Empresas";
        return t;
    }();
    return r;
}

// Clients and suppliers share their design; 'p' is the prefix, the rest differs by register.
RegisterTable partyRegister(bool clients)
{
    // Every shared column is the prefix plus one suffix, so "CNPJ" becomes "T04_CNPJ" or
    // "T05_CNPJ". Key and name differ in more than the prefix, so they are spelt out.
    const QString p = clients ? "T04_" : "T05_";
    RegisterTable t;
    t.table = clients ? "T04_CLIENT" : "T05_FORNEC";
    t.key = clients ? "T04_NumCliente" : "T05_NumFornec";
    t.name = clients ? "T04_Cliente" : "T05_Fornecedor";
    t.searchColumn = p + "NomeBusca";
    t.desativado = p + "Desativado";
    t.version = p + "Versao";
    t.columns = {
        {t.name, FT::String, 40},
        {p + "Desativado", FT::Boolean, 0, false},
        {p + "CNPJ", FT::String, 20},
        {p + "Inscricao", FT::String, 20},
        {p + "Email", FT::String, 40},
        {p + "Telefone1", FT::String, 20},
        {p + "Telefone2", FT::String, 20},
        {p + "Endereco", FT::String, 40},
        {p + "Bairro", FT::String, 20},
        {p + "Cidade", FT::String, 30},
        {p + "Estado", FT::String, 2},
        {p + "CEP", FT::String, 10},
        {p + "PontoRefer", FT::String, 40},
        {p + "Obs1", FT::String, 60},
        {p + "Obs2", FT::String, 60},
        {p + "NumFilial", FT::Integer, 0, 0},
        {p + "PJuridica", FT::Boolean, 0, true},
    };
    // The side-specific columns are appended after the shared ones, so the shared columns keep the
    // same positions on both sides. The site's length differs: 40 for clients, 50 for suppliers.
    if (clients) {
        t.columns.push_back({"T04_Site", FT::String, 40});
        t.columns.push_back({"T04_DataNasc", FT::Date});
        t.columns.push_back({"T04_Sexo", FT::String, 1});
    } else {
        t.columns.push_back({"T05_Site", FT::String, 50});
        t.columns.push_back({"T05_RazaoSocial", FT::String, 50});
        t.columns.push_back({"T05_Contato", FT::String, 40});
    }
    t.links = {branchLink(p + "NumFilial")};
    t.joined = {branchName()};
    t.joins = branchJoin(p + "NumFilial");
    // The key follows the search name so that equal names still sort in a fixed order. For clients
    // this gives "t.T04_NomeBusca, t.T04_NumCliente".
    t.orderBy = QString("t.%1NomeBusca, t.%2").arg(p, t.key);
    if (clients) {
        t.nameRequired = "É necessário informar o nome do cliente.";
        t.notFound = "Cliente não encontrado.";
        t.inUse = "Este cliente possui lançamentos e não pode ser excluído. Desative-o.";
        // Each query takes the key and needs only to find one row. The deletion store is searched
        // too, so a client whose entries were all deleted still counts as in use.
        t.references = {"SELECT 1 FROM T06_ARECEB WHERE T06_NumCliente = ? LIMIT 1",
                        "SELECT 1 FROM T06_EXCLUI WHERE T06_NumCliente = ? LIMIT 1"};
        t.rightInsert = "Inclusão de Clientes";
        t.rightUpdate = "Alteração de Clientes";
        t.rightRemove = "Exclusão de Clientes";
    } else {
        t.nameRequired = "É necessário informar o nome do fornecedor.";
        t.notFound = "Fornecedor não encontrado.";
        t.inUse = "Este fornecedor possui lançamentos e não pode ser excluído. Desative-o.";
        t.references = {"SELECT 1 FROM T07_APAGAR WHERE T07_NumFornec = ? LIMIT 1",
                        "SELECT 1 FROM T07_EXCLUI WHERE T07_NumFornec = ? LIMIT 1"};
        t.rightInsert = "Inclusão de Fornecedores";
        t.rightUpdate = "Alteração de Fornecedores";
        t.rightRemove = "Exclusão de Fornecedores";
    }
    return t;
}

// Built once from partyRegister(true) and shared by FLAG 4, the FLAG 54 chooser and
// clientRegister(), so all three see the same definition.
const RegisterTable& clients()
{
    static const RegisterTable r = partyRegister(true);
    return r;
}

const RegisterTable& suppliers()
{
    static const RegisterTable r = partyRegister(false);
    return r;
}

const RegisterTable& groups()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T08_GRUPOS";
        t.key = "T08_NumGrupo";
        t.name = "T08_Grupo";
        t.searchColumn = "T08_NomeBusca";
        t.desativado = "T08_Desativado";
        t.version = "T08_Versao";
        t.columns = {
            {"T08_Grupo", FT::String, 30},
            {"T08_Desativado", FT::Boolean, 0, false},
        };
        t.orderBy = "t.T08_NomeBusca, t.T08_NumGrupo";
        t.nameRequired = "É necessário informar a descrição do grupo de contas.";
        t.notFound = "Grupo de contas não encontrado.";
        t.inUse =
            "Este grupo de contas possui contas no plano de contas e não pode ser excluído. Desative-o.";
        // Only chart accounts hold a group, so this is the group's single reference check.
        t.references = {"SELECT 1 FROM T09_PLACON WHERE T09_NumGrupo = ? LIMIT 1"};
        t.rightInsert = "Inclusão do Grupo de Contas";
        t.rightUpdate = "Alteração do Grupo de Contas";
        t.rightRemove = "Exclusão do Grupo de Contas";
        return t;
    }();
    return r;
}

// Chart accounts link to a branch and to a group. T09_Tipo marks revenue (1) or expense (0), which
// the entry kinds use to choose the accounts allowed on each side.
const RegisterTable& chart()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T09_PLACON";
        t.key = "T09_NumPlano";
        t.name = "T09_Plano";
        t.searchColumn = "T09_NomeBusca";
        t.desativado = "T09_Desativado";
        t.version = "T09_Versao";
        t.columns = {
            {"T09_Plano", FT::String, 30}, {"T09_Tipo", FT::Integer, 0, 0},
            {"T09_Obs", FT::String, 60},   {"T09_NumFilial", FT::Integer, 0, 0},
            {"T09_NumGrupo", FT::Integer}, {"T09_Desativado", FT::Boolean, 0, false},
        };
        t.links = {branchLink("T09_NumFilial"),
                   {"T09_NumGrupo", "SELECT 1 FROM T08_GRUPOS WHERE T08_NumGrupo = ?",
                    "É necessário informar o nome do grupo do plano de contas.",
                    "O grupo de contas informado não existe."}};
        // Group name then branch name. The joins string chains the group join (alias g) with the
        // branch join (alias f), matching these expressions.
        t.joined = {{"g.T08_Grupo", FieldDef{"T08_Grupo", FT::String, 30}}, branchName()};
        t.joins = " LEFT JOIN T08_GRUPOS g ON g.T08_NumGrupo = t.T09_NumGrupo" + branchJoin("T09_NumFilial");
        t.orderBy = "t.T09_NomeBusca, t.T09_NumPlano";
        t.nameRequired = "É necessário informar a descrição do plano de contas.";
        t.notFound = "Conta do plano de contas não encontrada.";
        t.inUse = "Esta conta do plano de contas possui lançamentos e não pode ser excluída. Desative-a.";
        t.references = {"SELECT 1 FROM T06_ARECEB WHERE T06_NumPlano = ? LIMIT 1",
                        "SELECT 1 FROM T07_APAGAR WHERE T07_NumPlano = ? LIMIT 1",
                        "SELECT 1 FROM T06_EXCLUI WHERE T06_NumPlano = ? LIMIT 1",
                        "SELECT 1 FROM T07_EXCLUI WHERE T07_NumPlano = ? LIMIT 1"};
        t.rightInsert = "Inclusão do Plano de Contas";
        t.rightUpdate = "Alteração do Plano de Contas";
        t.rightRemove = "Exclusão do Plano de Contas";
        // Index 1 is T09_Tipo only because of its place in t.columns; reordering the columns would
        // make this check test another field.
        t.validate = [](Db&, RegisterRow& row) {
            // column 1 is T09_Tipo: 0 expense, 1 revenue
            if (row.given[1]) {
                // The check runs only when the type was given. For example, 2 is refused while 0
                // or 1 passes.
                const int tipo = row[1].toInt();
                if (tipo != 0 && tipo != 1)
                    throw RequestError("O tipo da conta deve ser 0 (despesa) ou 1 (receita).");
            }
        };
        return t;
    }();
    return r;
}

// Bank accounts are ordered by branch, then by name and number.
const RegisterTable& banks()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T10_BANCOS";
        t.key = "T10_NumBanco";
        t.name = "T10_Banco";
        t.searchColumn = "T10_NomeBusca";
        t.desativado = "T10_Desativado";
        t.version = "T10_Versao";
        t.columns = {
            {"T10_Banco", FT::String, 30},
            {"T10_NumFilial", FT::Integer},
            {"T10_Desativado", FT::Boolean, 0, false},
        };
        t.links = {branchLink("T10_NumFilial")};
        t.joined = {branchName()};
        t.joins = branchJoin("T10_NumFilial");
        // The listing prints them by branch.
        t.orderBy = "t.T10_NumFilial, t.T10_NomeBusca, t.T10_NumBanco";
        t.nameRequired = "É necessário informar os dados da conta bancária.";
        t.notFound = "Conta bancária não encontrada.";
        t.inUse =
            "Esta conta bancária possui lançamentos ou transferências e não pode ser excluída. Desative-a.";
        // A bank account is in use if it is on either side of a transfer (debit _D or credit _C)
        // or on an entry, whether live or in the deletion stores, so eight queries are needed.
        t.references = {"SELECT 1 FROM T06_ARECEB WHERE T06_NumBanco = ? LIMIT 1",
                        "SELECT 1 FROM T07_APAGAR WHERE T07_NumBanco = ? LIMIT 1",
                        "SELECT 1 FROM T12_TRANSF WHERE T12_NumBanco_D = ? LIMIT 1",
                        "SELECT 1 FROM T12_TRANSF WHERE T12_NumBanco_C = ? LIMIT 1",
                        "SELECT 1 FROM T06_EXCLUI WHERE T06_NumBanco = ? LIMIT 1",
                        "SELECT 1 FROM T07_EXCLUI WHERE T07_NumBanco = ? LIMIT 1",
                        "SELECT 1 FROM T12_EXCLUI WHERE T12_NumBanco_D = ? LIMIT 1",
                        "SELECT 1 FROM T12_EXCLUI WHERE T12_NumBanco_C = ? LIMIT 1"};
        t.rightInsert = "Inclusão de Contas Bancárias";
        t.rightUpdate = "Alteração de Contas Bancárias";
        t.rightRemove = "Exclusão de Contas Bancárias";
        return t;
    }();
    return r;
}

// Cost centres follow the bank-account design, and their references cover both entry tables and
// their deletion stores.
const RegisterTable& costCentres()
{
    static const RegisterTable r = [] {
        RegisterTable t;
        t.table = "T11_CENCUS";
        t.key = "T11_NumCC";
        t.name = "T11_CentroCusto";
        t.searchColumn = "T11_NomeBusca";
        t.desativado = "T11_Desativado";
        t.version = "T11_Versao";
        t.columns = {
            {"T11_CentroCusto", FT::String, 30},
            {"T11_NumFilial", FT::Integer, 0, 0},
            {"T11_Desativado", FT::Boolean, 0, false},
        };
        t.links = {branchLink("T11_NumFilial")};
        t.joined = {branchName()};
        t.joins = branchJoin("T11_NumFilial");
        // The listing groups them by branch.
        t.orderBy = "t.T11_NumFilial, t.T11_NomeBusca, t.T11_NumCC";
        t.nameRequired = "É necessário informar o nome do centro de custo.";
        t.notFound = "Centro de custo não encontrado.";
        t.inUse = "Este centro de custo possui lançamentos e não pode ser excluído. Desative-o.";
        t.references = {"SELECT 1 FROM T06_ARECEB WHERE T06_NumCC = ? LIMIT 1",
                        "SELECT 1 FROM T07_APAGAR WHERE T07_NumCC = ? LIMIT 1",
                        "SELECT 1 FROM T06_EXCLUI WHERE T06_NumCC = ? LIMIT 1",
                        "SELECT 1 FROM T07_EXCLUI WHERE T07_NumCC = ? LIMIT 1"};
        t.rightInsert = "Inclusão de Centros de Custo";
        t.rightUpdate = "Alteração de Centros de Custo";
        t.rightRemove = "Exclusão de Centros de Custo";
        return t;
    }();
    return r;
}

// The standard handler of a register: search, write (rights checked per row, insert or edit),
// delete (right checked by the HTTP layer).
DataSetHandler registerHandler(const RegisterTable& r)
{
    // The lambdas capture the register by reference, which holds because every register passed in
    // is a function-local static.
    DataSetHandler h;
    h.query = [&r](Db& db, const Request& req, MemTable& out) { r.search(db, req, out); };
    h.write = [&r](Db& db, const Request& req, MemTable& in) { return r.write(db, req, in); };
    // Delete is wired only when the register has a removal right or an in-use text. Here that
    // leaves out the branches and includes every other register.
    if (!r.rightRemove.isEmpty() || !r.inUse.isEmpty()) {
        h.remove = [&r](Db& db, const Request& req, qint64 key) { r.remove(db, req, key); };
        h.rightRemove = r.rightRemove;
    }
    return h;
}

// Chooser lists: key, name, branch and deactivation, ordered by name.
DataSetHandler lookupHandler(const RegisterTable& r, const QString& prefix)
{
    DataSetHandler h;
    // The prefix is captured by value, since it is a temporary at the call. The fields vector must
    // list the same columns in the same order as the select.
    h.query = [&r, prefix](Db& db, const Request& req, MemTable& out) {
        static const QString filial = "NumFilial", desat = "Desativado";
        const std::vector<FieldDef> fields = {{r.key, FieldType::Integer},
                                              {r.name, FieldType::String, 40},
                                              {prefix + filial, FieldType::Integer},
                                              {prefix + desat, FieldType::Boolean}};
        // With several arguments, arg fills %1 to %5 in order. For clients this gives
        // "t.T04_NumCliente, t.T04_Cliente, t.T04_NumFilial, t.T04_Desativado".
        const QString select =
            QString("t.%1, t.%2, t.%3%4, t.%3%5").arg(r.key, r.name, prefix, filial, desat);
        r.search(db, req, out, select, fields);
    };
    return h;
}

} // namespace

// These accessors give other units the same statics the handlers here use.
const RegisterTable& clientRegister()
{
    return clients();
}

const RegisterTable& supplierRegister()
{
    return suppliers();
}

const RegisterTable& chartRegister()
{
    return chart();
}

void registerMasterDataSets(DataSetRegistry& registry)
{
    DataSetHandler branch = registerHandler(branches());
    // Only the query is replaced, so the branch keeps registerHandler's write.
    branch.query = [](Db& db, const Request& req, MemTable& out) {
        const RegisterTable& r = branches();
        // "20" is what every caller sends: the whole list, branch 0 and deactivated branches
        // included; the choosers and the browse form filter it themselves.
        if (req.filtro.trimmed() == "20") {
            // The filter is trimmed before the comparison, so " 20 " also takes this path. This
            // path orders by number, as the register's orderBy does, and any other filter goes
            // through the register's search.
            loadRows(db, QString("SELECT %1 FROM T00_FILIAL t ORDER BY t.T00_NumFilial").arg(r.selectList()),
                     {}, r.answerFields(), out);
            return;
        }
        r.search(db, req, out);
    };
    // The index is the FLAG of the dataset.
    registry[0] = branch;
    registry[4] = registerHandler(clients());
    registry[5] = registerHandler(suppliers());
    registry[8] = registerHandler(groups());
    registry[9] = registerHandler(chart());
    registry[10] = registerHandler(banks());
    registry[11] = registerHandler(costCentres());
    // FLAGs 54 and 55 set only a query, so the choosers can read but cannot write or delete.
    registry[54] = lookupHandler(clients(), "T04_");
    registry[55] = lookupHandler(suppliers(), "T05_");
}

} // namespace orv::server
