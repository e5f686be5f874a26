#include "reports/Balances.h"

#include "datasets/DataSetSupport.h"

namespace orv::server {

QString AccountSet::condition(const QString& column, QVariantList& params) const
{
    if (banco) {
        params << *banco;
        return column + " = ?";
    }
    if (filial) {
        params << *filial;
        return column + " IN (SELECT T10_NumBanco FROM T10_BANCOS WHERE T10_NumFilial = ?)";
    }
    return column + " IS NOT NULL";
}

std::map<qint64, Money> balances(Db& db, const AccountSet& contas, const QDate& day, bool inclusive)
{
    const QString antes = inclusive ? " <= ?" : " < ?";
    const QString dia = day.toString(Qt::ISODate);
    QVariantList params;
    QStringList partes;
    // Each source summed on its own (each reads one index), then added up per account.
    auto parte = [&](const QString& conta, const QString& data, const QString& valor, const QString& tabela,
                     bool saida) {
        const QString cond = contas.condition(conta, params);
        params << dia;
        partes << QString("SELECT %1 AS conta, %2%3 AS centavos FROM %4 WHERE %5 AND %6%7 GROUP BY %1")
                      .arg(conta, saida ? "-" : "", centsSum(valor), tabela, cond, data, antes);
    };
    parte("T06_NumBanco", "T06_Quitacao", "T06_Recebido", "T06_ARECEB", false);
    parte("T07_NumBanco", "T07_Quitacao", "T07_Pago", "T07_APAGAR", true);
    parte("T12_NumBanco_C", "T12_Data", "T12_Total", "T12_TRANSF", false);
    parte("T12_NumBanco_D", "T12_Data", "T12_Total", "T12_TRANSF", true);
    QSqlQuery q = sumQuery(db, "SELECT conta, centavos FROM (" + partes.join(" UNION ALL ") + ") m", params);
    std::map<qint64, Money> saldo;
    while (q.next()) {
        Money& s = saldo[q.value(0).toLongLong()];
        s = addTotal(s, moneyFromCents(q.value(1)));
    }
    checkSumRead(q);
    return saldo;
}

Money totalBalance(Db& db, const AccountSet& contas, const QDate& day, bool inclusive)
{
    Money total;
    for (const auto& [conta, saldo] : balances(db, contas, day, inclusive))
        total = addTotal(total, saldo);
    return total;
}

} // namespace orv::server
