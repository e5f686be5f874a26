#pragma once
// The request history (table HISTORICO): every write, update, delete, password change and
// sign-in, with its outcome.
#include "core/Db.h"

#include <QString>

namespace orv::server {

struct HistoryEntry
{
    int numUsuario = 0; // from the token (for sign-ins: the user found by name, or 0)
    QString rotina;     // ROTINA
    QString metodo;     // GET / POST / PUT / DELETE
    QString flag;       // FLAG number, report name, "/login" or "/alterasenha"
    QString chave;      // the record key, or the user name typed at sign-in
    int status = 200;   // HTTP status answered
};

void recordHistory(Db& db, const HistoryEntry& entry);

} // namespace orv::server
