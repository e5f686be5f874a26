// The report queries of the master-data listings: the active records of one branch and of the
// shared branch 0 (every branch when FILIAL is empty or 0), every field of the register plus the
// owning branch's name.
#include "datasets/DataSetSupport.h"
#include "reports/ReportFamilies.h"

#include <QStringList>

namespace orv::server {

namespace {

using FT = FieldType;

struct Listagem
{
    QString tabela;               // T04_CLIENT
    QString prefixo;              // T04_
    QString nomeBusca;            // ordering column
    std::vector<FieldDef> campos; // the register's own columns, key first
    QStringList extras;           // joined SELECT expressions, matching extraCampos
    std::vector<FieldDef> extraCampos;
    QString joins;
};

// The branch of the request: 0 when empty; refused when not a whole number.
int filialDe(const Request& req)
{
    if (req.filial.isEmpty()) return 0;
    bool ok = false;
    const int f = req.filial.toInt(&ok);
    if (!ok || f < 0)
        throw RequestError(QString("Filial/empresa inválida: \"%1\".").arg(req.filial.left(20)));
    return f;
}

void executa(Db& db, const Request& req, MemTable& out, const Listagem& l)
{
    QStringList select;
    std::vector<FieldDef> campos = l.campos;
    for (const FieldDef& c : l.campos)
        select << "t." + c.name;
    select << l.extras;
    campos.insert(campos.end(), l.extraCampos.begin(), l.extraCampos.end());
    QString sql = QString("SELECT %1 FROM %2 t%3 WHERE t.%4Desativado = ?")
                      .arg(select.join(", "), l.tabela, l.joins, l.prefixo);
    QVariantList params{boolValue(false)};
    const int filial = filialDe(req);
    if (filial > 0) {
        sql += QString(" AND t.%1NumFilial IN (?, 0)").arg(l.prefixo);
        params << filial;
    }
    sql += QString(" ORDER BY t.%1, t.%2").arg(l.nomeBusca, l.campos.front().name);
    loadRows(db, sql, params, campos, out);
}

std::vector<FieldDef> pessoas(bool clientes)
{
    const QString p = clientes ? "T04_" : "T05_";
    std::vector<FieldDef> c = {
        {clientes ? "T04_NumCliente" : "T05_NumFornec", FT::Integer},
        {clientes ? "T04_Cliente" : "T05_Fornecedor", FT::String, 40},
        {p + "Desativado", FT::Boolean},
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
        {p + "NumFilial", FT::Integer},
        {p + "PJuridica", FT::Boolean},
    };
    if (clientes) {
        c.push_back({"T04_Site", FT::String, 40});
        c.push_back({"T04_DataNasc", FT::Date});
        c.push_back({"T04_Sexo", FT::String, 1});
    } else {
        c.push_back({"T05_Site", FT::String, 50});
        c.push_back({"T05_RazaoSocial", FT::String, 50});
        c.push_back({"T05_Contato", FT::String, 40});
    }
    return c;
}

Listagem listagemPessoas(bool clientes)
{
    Listagem l;
    l.tabela = clientes ? "T04_CLIENT" : "T05_FORNEC";
    l.prefixo = clientes ? "T04_" : "T05_";
    l.nomeBusca = l.prefixo + "NomeBusca";
    l.campos = pessoas(clientes);
    l.extras = {"f.T00_Filial"};
    l.extraCampos = {{"T00_Filial", FT::String, 30}};
    l.joins = QString(" LEFT JOIN T00_FILIAL f ON f.T00_NumFilial = t.%1NumFilial").arg(l.prefixo);
    return l;
}

Listagem listagemPlano()
{
    Listagem l;
    l.tabela = "T09_PLACON";
    l.prefixo = "T09_";
    l.nomeBusca = "T09_NomeBusca";
    l.campos = {{"T09_NumPlano", FT::Integer},  {"T09_Plano", FT::String, 30},  {"T09_Tipo", FT::Integer},
                {"T09_Obs", FT::String, 60},    {"T09_NumFilial", FT::Integer}, {"T09_NumGrupo", FT::Integer},
                {"T09_Desativado", FT::Boolean}};
    l.extras = {"g.T08_Grupo", "f.T00_Filial"};
    l.extraCampos = {{"T08_Grupo", FT::String, 30}, {"T00_Filial", FT::String, 30}};
    l.joins = " LEFT JOIN T08_GRUPOS g ON g.T08_NumGrupo = t.T09_NumGrupo"
              " LEFT JOIN T00_FILIAL f ON f.T00_NumFilial = t.T09_NumFilial";
    return l;
}

ReportEntry listagem(Listagem l, const char* direito)
{
    return ReportEntry(
        [l = std::move(l)](Db& db, const Request& req, MemTable& out) { executa(db, req, out, l); },
        QString::fromUtf8(direito));
}

} // namespace

void registerListingReports(ReportRegistry& registry)
{
    registry["FormT04_CLIENT_Relat1"] = listagem(listagemPessoas(true), "Relação dos Clientes - Resumido");
    registry["FormT04_CLIENT_Relat2"] = listagem(listagemPessoas(true), "Relação dos Clientes - Completo");
    registry["FormT05_FORNEC_Relat1"] =
        listagem(listagemPessoas(false), "Relação dos Fornecedores - Resumido");
    registry["FormT05_FORNEC_Relat2"] =
        listagem(listagemPessoas(false), "Relação dos Fornecedores - Completo");
    registry["FormT09_PLACON_Relat1"] = listagem(listagemPlano(), "Relação do Plano de Contas");
}

} // namespace orv::server
