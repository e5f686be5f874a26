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
    // PostgreSQL sums NUMERIC exactly, so the cents are taken once per account instead of once per
    // movement; SQLite holds the amounts as REAL and needs them in cents before they are added.
    auto centavos = [&](const QString& valor) {
        return db.isPostgres() ? QString("ROUND(SUM(%1) * 100)").arg(valor) : centsSum(valor);
    };
    std::map<qint64, Money> saldo;
    // Each source summed by a statement of its own over its (account, date, amount) index, and the
    // sums added up here. As one UNION ALL, PostgreSQL plans the four as a parallel append whose
    // workers cost more to start than the sums take (a few tens of thousands of index entries).
    auto parte = [&](const QString& conta, const QString& data, const QString& valor, const QString& tabela,
                     bool saida) {
        QVariantList params;
        const QString cond = contas.condition(conta, params);
        params << dia;
        QSqlQuery q = sumQuery(db,
                               QString("SELECT %1, %2 FROM %3 WHERE %4 AND %5%6 GROUP BY %1")
                                   .arg(conta, centavos(valor), tabela, cond, data, antes),
                               params);
        while (q.next()) {
            const Money m = moneyFromCents(q.value(1));
            Money& s = saldo[q.value(0).toLongLong()];
            s = addTotal(s, saida ? -m : m);
        }
        checkSumRead(q);
    };
    parte("T06_NumBanco", "T06_Quitacao", "T06_Recebido", "T06_ARECEB", false);
    parte("T07_NumBanco", "T07_Quitacao", "T07_Pago", "T07_APAGAR", true);
    parte("T12_NumBanco_C", "T12_Data", "T12_Total", "T12_TRANSF", false);
    parte("T12_NumBanco_D", "T12_Data", "T12_Total", "T12_TRANSF", true);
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
