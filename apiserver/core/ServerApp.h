#pragma once
// The running server's shared state, and the program's entry point.
#include "auth/LoginThrottle.h"
#include "auth/Tokens.h"
#include "core/DataSets.h"
#include "core/Settings.h"
#include "store/Database.h"

#include <memory>

namespace orv::server {

struct ServerContext
{
    ServerSettings settings;
    std::unique_ptr<Database> database;
    std::unique_ptr<TokenSigner> tokens;
    std::unique_ptr<LoginThrottle> loginThrottle;
    DataSetRegistry dataSets;
    ReportRegistry reports;
};

// Opens the database, applies the migrations and, on an empty database, creates the first
// contents (branches 0 and 1, the settings row, user 1 from the settings). Error on failure.
void prepareDatabase(ServerContext& ctx);

// main(): settings, database, then serves until SIGINT/SIGTERM. Returns the exit code:
// 0 ok, 1 bad option or settings, 2 database, 3 port in use or address not available.
int runServer(const QStringList& arguments);

} // namespace orv::server
