#pragma once
// The demonstration company: a small, coherent company (two branches, clients, suppliers, chart of
// accounts, cost centres, bank accounts, receivables and payables with instalments, settlements
// whole, partial and in batch, a cash sale, transfers) written into an EMPTY database through the
// server's own request handling, so every rule of the data sets applies to it. Dates are relative
// to the day it is created, so the dashboard and the reports of the current month show it.
#include "core/ServerApp.h"

#include <QDate>
#include <QString>

namespace orv::server {

// What a database holds beyond the first start's contents (branches 0 and 1, the settings row,
// the administrator), in Portuguese ("3 clientes, 12 lançamentos a receber"); empty when nothing.
QString contentsBeyondFirstStart(Db& db);

// Fills the database of 'ctx' (prepared, data sets registered, token signer created) with the
// demonstration company as of 'today', in one transaction. Error (Portuguese) and nothing
// written when the database holds anything beyond the first start's contents, or when a write
// is refused. Returns a one-line summary of what was created.
QString fillDemoCompany(ServerContext& ctx, const QDate& today);

} // namespace orv::server
