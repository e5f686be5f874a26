#pragma once
// First-start contents: branch 0 (shared) and branch 1, the settings row, and user 1, the
// administrator. Runs after the migrations, only on an empty database.
#include "core/Db.h"

namespace orv::server {

void seedDatabase(Db& db, const QString& adminName, const QString& adminPasswordHash);
// Adds a branch from the command line (the client cannot create branches); returns its number.
int addBranch(Db& db, const QString& name);

} // namespace orv::server
