// Report queries of the financial statements: the amounts settled in the period per chart account,
// revenue positive and expense negative, for a branch (or all), optionally only through one bank
// account or of one cost centre. The monthly and annual statements have one row per account, the
// semester statement one per account and month of settlement (the client spreads the months into
// its six columns).
#include "datasets/DataSetSupport.h"
#include "datasets/Entries.h"
#include "reports/Balances.h"
#include "reports/ReportBody.h"
#include "reports/ReportFamilies.h"

#include <map>
#include <tuple>

namespace orv::server {

namespace {

using FT = FieldType;

enum class Periodo { Mensal, Semestral, Anual };

const QString Receitas = "1 - RECEITAS", Despesas = "2 - DESPESAS", Anterior = "0 - SALDO ANTERIOR";

struct Filtros
{
    std::optional<qint64> filial, banco, cc;
};

// Appends the conditions of the filters on the entries of side 'k' (alias t).
void filtra(const EntryKind& k, const Filtros& f, QString& where, QVariantList& params)
{
    auto igual = [&](const char* coluna, const std::optional<qint64>& valor) {
        if (!valor) return;
        where += QString(" AND t.%1 = ?").arg(k.f(coluna));
        params << *valor;
    };
    igual("NumFilial", f.filial);
    igual("NumBanco", f.banco);
    igual("NumCC", f.cc);
}

// The balance the monthly statement starts from. For the accounts (the branch's, or BANCO) it is
// their bank balance before the period, the figure the cash flow and the balances report show;
// for a cost centre, which holds no money of its own, it is what its entries brought in less what
// they paid out before the period.
Money saldoAnterior(Db& db, const Filtros& f, const QDate& data1)
{
    if (!f.cc) return totalBalance(db, AccountSet{f.banco, f.filial}, data1, false);
    Money total;
    for (const EntryKind* k : {&receivables(), &payables()}) {
        QString where = QString("t.%1 < ?").arg(k->f("Quitacao"));
        QVariantList params{data1.toString(Qt::ISODate)};
        filtra(*k, f, where, params);
        QSqlQuery q = sumQuery(
            db, QString("SELECT %1 FROM %2 t WHERE %3").arg(centsSum("t." + k->paid), k->table, where),
            params);
        if (q.next()) {
            const Money m = moneyFromCents(q.value(0));
            total = addTotal(total, k == &receivables() ? m : -m);
        }
        checkSumRead(q);
    }
    return total;
}

void demonstrativo(Db& db, const Request& req, MemTable& out, Periodo periodo)
{
    Filtros f;
    f.filial = requiredBranch(req);
    requirePeriod(req);
    f.banco = optionalKey(req, "BANCO");
    f.cc = optionalKey(req, "CCUSTO");
    const bool saldo = periodo == Periodo::Mensal && flagOf(req, "SALDO");
    const bool porMes = periodo == Periodo::Semestral;

    // (type, account name, account, month) -> amount. The semester groups by day in SQL (the same
    // SQL on both back ends) and by month here.
    std::map<std::tuple<QString, QString, qint64, int>, Money> linhas;
    for (const EntryKind* k : {&receivables(), &payables()}) {
        const bool receita = k == &receivables();
        const QString quitacao = "t." + k->f("Quitacao");
        QString where = quitacao + " >= ? AND " + quitacao + " <= ?";
        QVariantList params{req.data1.toString(Qt::ISODate), req.data2.toString(Qt::ISODate)};
        filtra(*k, f, where, params);
        const QString dia = porMes ? quitacao : "NULL";
        const QString sql = QString("SELECT p.T09_NumPlano, p.T09_Plano, %1, %2 FROM %3 t "
                                    "LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.%4 WHERE %5 "
                                    "GROUP BY p.T09_NumPlano, p.T09_Plano%6")
                                .arg(dia, centsSum("t." + k->paid), k->table, k->f("NumPlano"), where,
                                     porMes ? ", " + quitacao : QString());
        QSqlQuery q = sumQuery(db, sql, params);
        while (q.next()) {
            int mes = 0;
            if (porMes) {
                const QVariant v = q.value(2);
                const QDate d = v.typeId() == QMetaType::QDate
                                    ? v.toDate()
                                    : QDate::fromString(v.toString().left(10), Qt::ISODate);
                mes = d.month();
            }
            const Money m = moneyFromCents(q.value(3));
            Money& total =
                linhas[{receita ? Receitas : Despesas, q.value(1).toString(), q.value(0).toLongLong(), mes}];
            total = addTotal(total, receita ? m : -m);
        }
        checkSumRead(q);
    }

    MemTable::Loader loader(out);
    loader.addField({"MEM_Tipo", FT::String, 20});
    loader.addField({"MEM_NumPlano", FT::Integer});
    loader.addField({"MEM_Plano", FT::String, 30});
    loader.addField({"MEM_Valor", FT::Money});
    if (porMes) {
        loader.addField({"MEM_Mes", FT::Integer});
        for (int i = 1; i <= 6; ++i)
            loader.addField({QString("MEM_Mes%1").arg(i), FT::Money});
        loader.addField({"MEM_Total", FT::Money});
    }
    auto linha = [&](const QString& tipo, qint64 plano, const QString& nome, Money valor, int mes) {
        loader.beginRow();
        loader.setString(0, tipo);
        loader.setInt(1, plano);
        loader.setString(2, nome);
        loader.setMoney(3, valor);
        if (porMes) {
            loader.setInt(4, mes);
            for (int i = 5; i <= 11; ++i)
                loader.setMoney(i, Money());
        }
        loader.endRow();
    };
    if (saldo) linha(Anterior, 0, "SALDO ANTERIOR", saldoAnterior(db, f, req.data1), 0);
    for (const auto& [chave, valor] : linhas)
        linha(std::get<0>(chave), std::get<2>(chave), std::get<1>(chave), valor, std::get<3>(chave));
    loader.finish();
}

ReportEntry entrada(Periodo periodo, const char* direito)
{
    return ReportEntry(
        [periodo](Db& db, const Request& req, MemTable& out) { demonstrativo(db, req, out, periodo); },
        QString::fromUtf8(direito));
}

} // namespace

void registerStatementReports(ReportRegistry& registry)
{
    registry["FormFIN_DEMONS_Mensal"] = entrada(Periodo::Mensal, "Demonstrativo Mensal");
    registry["FormFIN_DEMONS_Semest"] = entrada(Periodo::Semestral, "Demonstrativo Semestral");
    registry["FormFIN_DEMONS_Anual1"] = entrada(Periodo::Anual, "Demonstrativo Anual");
}

} // namespace orv::server
