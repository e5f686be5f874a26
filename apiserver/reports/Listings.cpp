// The report queries of the master-data listings: the active records of one branch and of the
// shared branch 0 (every branch when FILIAL is empty or 0), every field of the register plus the
// owning branch's name, read from the registers' own declarations.
#include "datasets/DataSetSupport.h"
#include "datasets/Families.h"
#include "reports/ReportFamilies.h"

#include <QStringList>

namespace orv::server {

namespace {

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

// The register's own answer (key, columns, joined names such as the branch's) without its change
// counter, of the active records, in the register's order.
void executa(Db& db, const Request& req, MemTable& out, const RegisterTable& r)
{
    QStringList select{"t." + r.key};
    std::vector<FieldDef> campos{{r.key, FieldType::Integer}};
    for (const RegisterColumn& c : r.columns) {
        select << "t." + c.name;
        campos.push_back({c.name, c.type, c.size});
    }
    for (const auto& [expr, def] : r.joined) {
        select << expr;
        campos.push_back(def);
    }
    // The register's order (search name, key), sorted after reading: see loadRowsByName.
    select << "t." + r.searchColumn << "t." + r.key;
    const QString prefixo = r.key.left(4); // "T04_"
    QString sql = QString("SELECT %1 FROM %2 t%3 WHERE t.%4 = ?")
                      .arg(select.join(", "), r.table, r.joins, r.desativado);
    QVariantList params{boolValue(false)};
    const int filial = filialDe(req);
    if (filial > 0) {
        sql += QString(" AND t.%1NumFilial IN (?, 0)").arg(prefixo);
        params << filial;
    }
    loadRowsByName(db, sql, params, campos, out);
}

ReportEntry listagem(const RegisterTable& r, const char* direito)
{
    return ReportEntry([&r](Db& db, const Request& req, MemTable& out) { executa(db, req, out, r); },
                       QString::fromUtf8(direito));
}

} // namespace

void registerListingReports(ReportRegistry& registry)
{
    registry["FormT04_CLIENT_Relat1"] = listagem(clientRegister(), "Relação dos Clientes - Resumido");
    registry["FormT04_CLIENT_Relat2"] = listagem(clientRegister(), "Relação dos Clientes - Completo");
    registry["FormT05_FORNEC_Relat1"] = listagem(supplierRegister(), "Relação dos Fornecedores - Resumido");
    registry["FormT05_FORNEC_Relat2"] = listagem(supplierRegister(), "Relação dos Fornecedores - Completo");
    registry["FormT09_PLACON_Relat1"] = listagem(chartRegister(), "Relação do Plano de Contas");
}

} // namespace orv::server
