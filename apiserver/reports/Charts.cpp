// Report queries of the account and group charts: what was paid ("PAGAS") or received
// ("RECEBIDAS") in the period per chart account or per account group, as positive amounts. The
// expenses-versus-revenues chart is answered with the dashboard's (datasets/Dashboard.cpp).
#include "datasets/DataSetSupport.h"
#include "datasets/Entries.h"
#include "reports/ReportBody.h"
#include "reports/ReportFamilies.h"

namespace orv::server {

namespace {

using FT = FieldType;

// Which key the totals are grouped by: the chart account (with its group's name) or the account
// group.
enum class Por { Conta, Grupo };

struct Grafico
{
    Por por;
    bool filtros; // GRUPO and CCUSTO (the account bars)
};

// Sums the paid amount of the chosen side per key over entries settled in the period, joining
// account and group by LEFT JOIN. It loads one row per key into 'out', with the key columns first
// and the total last.
void grafico(Db& db, const Request& req, MemTable& out, Grafico g)
{
    const std::optional<qint64> filial = requiredBranch(req);
    requirePeriod(req);
    const QString filtro = req.filtro.trimmed().toUpper();
    if (filtro != "PAGAS" && filtro != "RECEBIDAS")
        throw RequestError("O filtro precisa ser \"PAGAS\" ou \"RECEBIDAS\".");
    // Any filter other than PAGAS takes receivables here, but only RECEBIDAS gets this far.
    const EntryKind& k = filtro == "PAGAS" ? payables() : receivables();
    // GRUPO and CCUSTO are read only for the account bars; the other charts ignore them even when
    // they are sent.
    const std::optional<qint64> grupo = g.filtros ? optionalKey(req, "GRUPO") : std::nullopt;
    const std::optional<qint64> cc = g.filtros ? optionalKey(req, "CCUSTO") : std::nullopt;

    const QString quitacao = "t." + k.f("Quitacao");
    QString where = quitacao + " >= ? AND " + quitacao + " <= ?";
    QVariantList params{req.data1.toString(Qt::ISODate), req.data2.toString(Qt::ISODate)};
    // Appends a condition and its value only for a present key, so each placeholder stays paired
    // with its parameter in order.
    auto igual = [&](const QString& coluna, const std::optional<qint64>& valor) {
        if (!valor) return;
        where += " AND " + coluna + " = ?";
        params << *valor;
    };
    igual("t." + k.f("NumFilial"), filial);
    igual("p.T09_NumGrupo", grupo);
    igual("t." + k.f("NumCC"), cc);
    // GROUP BY reuses these columns, and ORDER BY 2 sorts by the second of them: the account name
    // for accounts, the group name for groups.
    const QString chave =
        g.por == Por::Conta ? "p.T09_NumPlano, p.T09_Plano, g.T08_Grupo" : "g.T08_NumGrupo, g.T08_Grupo";
    const QString sql = QString("SELECT %1, %2 FROM %3 t LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.%4 "
                                "LEFT JOIN T08_GRUPOS g ON g.T08_NumGrupo = p.T09_NumGrupo WHERE %5 "
                                "GROUP BY %1 ORDER BY 2")
                            .arg(chave, centsSum("t." + k.paid), k.table, k.f("NumPlano"), where);
    QSqlQuery q = sumQuery(db, sql, params);
    MemTable::Loader loader(out);
    if (g.por == Por::Conta) {
        loader.addField({"MEM_NumPlano", FT::Integer});
        loader.addField({"MEM_Plano", FT::String, 30});
    } else {
        loader.addField({"MEM_NumGrupo", FT::Integer});
    }
    loader.addField({"MEM_Grupo", FT::String, 30});
    loader.addField({"MEM_Total", FT::Money});
    // The number of key columns, which is also the index of the summed column: 3 for accounts
    // (number, name, group) and 2 for groups (number, name), matching the fields added above.
    const int total = g.por == Por::Conta ? 3 : 2;
    while (q.next()) {
        loader.beginRow();
        // A NULL key from the LEFT JOINs is read as 0.
        loader.setInt(0, q.value(0).toLongLong());
        for (int i = 1; i < total; ++i)
            loader.setString(i, q.value(i).toString());
        loader.setMoney(total, moneyFromCents(q.value(total)));
        loader.endRow();
    }
    checkSumRead(q);
    loader.finish();
}

ReportEntry entrada(Grafico g, const char* direito)
{
    return ReportEntry([g](Db& db, const Request& req, MemTable& out) { grafico(db, req, out, g); },
                       QString::fromUtf8(direito));
}

} // namespace

void registerChartReports(ReportRegistry& registry)
{
    registry["FormGRF_PLACON_Coluna"] = entrada({Por::Conta, true}, "Plano de Contas - Coluna");
    registry["FormGRF_PLACON_Pizza1"] = entrada({Por::Conta, false}, "Plano de Contas - Pizza");
    registry["FormGRF_GRUPOS_Coluna"] = entrada({Por::Grupo, false}, "Grupo de Contas");
}

} // namespace orv::server
