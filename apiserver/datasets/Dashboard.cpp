// The dashboard's figures (FLAG 60) and its charts' report "FormGRF_DESPES_Receit": open and settled
// totals of one branch. Amounts are summed as integer cents, exact on both back ends.
#include "datasets/DataSetSupport.h"
#include "datasets/Families.h"

#include <map>

namespace orv::server {

namespace {

using FT = FieldType;

// Open totals of a branch due in [from, to].
Money openDue(Db& db, bool receivable, int filial, const QDate& from, const QDate& to)
{
    const QString p = receivable ? "T06_" : "T07_";
    QSqlQuery q = sumQuery(db,
                           QString("SELECT %1 FROM %2 WHERE %3NumFilial = ? AND %3Quitacao IS NULL AND "
                                   "%3Vencimento >= ? AND %3Vencimento <= ?")
                               .arg(centsSum(p + "Total"), receivable ? "T06_ARECEB" : "T07_APAGAR", p),
                           {filial, from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    if (q.next()) return moneyFromCents(q.value(0));
    checkSumRead(q);
    return Money();
}

void dashboard(Db& db, const Request& req, MemTable& out)
{
    MemTable::Loader loader(out);
    for (const char* name : {"qReceberDia", "qPagarDia", "qReceberSem", "qPagarSem"})
        loader.addField({name, FT::Money});
    bool ok = false;
    const int filial = req.filtro.trimmed().toInt(&ok);
    if (ok && filial >= 0) {
        const QDate today = QDate::currentDate();
        const Money values[] = {openDue(db, true, filial, today, today),
                                openDue(db, false, filial, today, today),
                                openDue(db, true, filial, today.addDays(1), today.addDays(7)),
                                openDue(db, false, filial, today.addDays(1), today.addDays(7))};
        loader.beginRow();
        for (int i = 0; i < 4; ++i)
            loader.setMoney(i, values[i]);
        loader.endRow();
    }
    loader.finish();
}

// Received and paid amounts by settlement month ("PAGAS"), or open amounts by due month ("APAGAR").
void despesasReceitas(Db& db, const Request& req, MemTable& out)
{
    // An empty FILIAL (the charts menu with no branch chosen) is every branch.
    bool ok = true;
    const int filial = req.filial.isEmpty() ? -1 : req.filial.toInt(&ok);
    if (!ok || (filial < 0 && !req.filial.isEmpty()))
        throw RequestError("A filial/empresa informada é inválida.");
    if (!req.data1.isValid() || !req.data2.isValid()) throw RequestError("O período precisa ser informado.");
    const QString filtro = req.filtro.trimmed().toUpper();
    if (filtro != "PAGAS" && filtro != "APAGAR")
        throw RequestError("O filtro precisa ser \"PAGAS\" ou \"APAGAR\".");
    const bool paid = filtro == "PAGAS";
    // (year, month, type) -> cents; the database groups by day, the months are added up here.
    std::map<std::tuple<int, int, QString>, Money> totals;
    for (bool receivable : {true, false}) {
        const QString p = receivable ? "T06_" : "T07_";
        const QString date = p + (paid ? "Quitacao" : "Vencimento");
        const QString amount = paid ? (receivable ? "T06_Recebido" : "T07_Pago") : p + "Total";
        QString sql = QString("SELECT %1, %2 FROM %3 WHERE %4 >= ? AND %4 <= ?")
                          .arg(date, centsSum(amount), receivable ? "T06_ARECEB" : "T07_APAGAR", date);
        QVariantList params{req.data1.toString(Qt::ISODate), req.data2.toString(Qt::ISODate)};
        if (filial >= 0) {
            sql += QString(" AND %1NumFilial = ?").arg(p);
            params << filial;
        }
        if (!paid) sql += QString(" AND %1Quitacao IS NULL").arg(p);
        sql += " GROUP BY " + date;
        QSqlQuery q = sumQuery(db, sql, params);
        while (q.next()) {
            const QVariant v = q.value(0);
            const QDate d = v.typeId() == QMetaType::QDate
                                ? v.toDate()
                                : QDate::fromString(v.toString().left(10), Qt::ISODate);
            if (!d.isValid()) continue;
            Money& total = totals[{d.year(), d.month(), receivable ? "Receita" : "Despesa"}];
            total = addTotal(total, moneyFromCents(q.value(1)));
        }
        checkSumRead(q);
    }
    MemTable::Loader loader(out);
    loader.addField({"MEM_Ano", FT::Integer});
    loader.addField({"MEM_Mes", FT::Integer});
    loader.addField({"MEM_Tipo", FT::String, 10});
    loader.addField({"MEM_Total", FT::Money});
    for (const auto& [key, total] : totals) {
        loader.beginRow();
        loader.setInt(0, std::get<0>(key));
        loader.setInt(1, std::get<1>(key));
        loader.setString(2, std::get<2>(key));
        loader.setMoney(3, total);
        loader.endRow();
    }
    loader.finish();
}

} // namespace

void registerDashboardDataSets(DataSetRegistry& registry)
{
    DataSetHandler h;
    h.query = dashboard;
    registry[60] = h;
}

void registerDashboardReports(ReportRegistry& registry)
{
    // The dashboard and the chart menu both draw it: either right lets a user read it, and a user
    // denied both is told of the chart's.
    registry["FormGRF_DESPES_Receit"] = ReportEntry([](Db& db, const Request& req, MemTable& out) {
        try {
            requireRight(db, req.numUsuario, "Despesas x Receitas");
        } catch (const RequestError& chart) {
            if (chart.status() != 403) throw;
            try {
                requireRight(db, req.numUsuario, "Dashboard Financeiro");
            } catch (const RequestError&) {
                throw chart;
            }
        }
        despesasReceitas(db, req, out);
    });
}

} // namespace orv::server
