#include "core/History.h"

#include <QDateTime>

namespace orv::server {

void recordHistory(Db& db, const HistoryEntry& e)
{
    db.exec("INSERT INTO HISTORICO (data_hora, num_usuario, rotina, metodo, flag, chave, status)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)",
            {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), e.numUsuario, e.rotina.left(100),
             e.metodo.left(10), e.flag.left(60), e.chave.left(40), e.status})
        .finish();
}

} // namespace orv::server
