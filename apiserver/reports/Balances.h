#pragma once
// Balances of bank accounts. A movement of an account is a settled receivable (in), a settled
// payable (out) or a transfer leg (in on the credited account, out on the debited one), on its
// settlement or transfer date. Deleted entries and transfers live in their own tables and never
// count.
#include "core/DataSets.h"

#include <map>
#include <optional>

namespace orv::server {

// The accounts a report covers: one account, the accounts of one branch, or every account.
struct AccountSet
{
    std::optional<qint64> banco;
    std::optional<qint64> filial;

    // "<column> is one of the accounts", appending its parameters to 'params'.
    QString condition(const QString& column, QVariantList& params) const;
};

// The balance of each account of 'contas' after its movements dated before 'day' (or up to and
// including it, with 'inclusive'); accounts without any movement are absent. Summed in SQL, per
// account and source, over the indexes (account, date, amount): no history row is read one by one.
std::map<qint64, Money> balances(Db& db, const AccountSet& contas, const QDate& day, bool inclusive);

// The balance of all of them together.
Money totalBalance(Db& db, const AccountSet& contas, const QDate& day, bool inclusive);

} // namespace orv::server
