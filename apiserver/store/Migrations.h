#pragma once
// Schema migrations: the numbered .sql files of store/migrations/, compiled into the program.
//   NNN_name.sql         both back ends
//   NNN_name.sqlite.sql  SQLite only
//   NNN_name.pg.sql      PostgreSQL only
// Applied in NNN order, each once and in its own transaction, recorded in schema_migrations.
// Statements are separated by ';' at the end of a line; lines starting with "--" are comments.
#include "core/Db.h"

#include <QStringList>

namespace orv::server {

struct Migration
{
    int number = 0;
    QString name;     // file name
    QString resource; // ":/migrations/<file>"
};

// The migrations for a back end, in order (Error for a malformed file name or a number used twice).
QList<Migration> availableMigrations(Backend backend, const QString& folder = ":/migrations");
// Statements end with a ";" that ends a line, outside a dollar-quoted ($$) function body.
QStringList splitStatements(const QString& script);
// Applies what is missing; returns the names applied. Error names the file and the statement.
QStringList migrate(Db& db, const QString& folder = ":/migrations");

} // namespace orv::server
