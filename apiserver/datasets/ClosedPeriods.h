#pragma once
// Closed periods: per branch, the day up to which nothing is written any more. Every write of an
// entry or a transfer asks here for each date it touches (which date counts per operation:
// docs/architecture.md, "Closed periods"); PostgreSQL's triggers hold the same rule for any other
// writer of the database.
#include "core/DataSets.h"

#include <QDate>
#include <map>

namespace orv::server {

// Refuses (400 "O período até dd/mm/aaaa está fechado para a filial X.") a write by 'numUsuario'
// dated 'dia' in branch 'filial' when the day is on or before the branch's closing date and the
// user has no exception in force for that branch. An invalid date or branch asks nothing. Called
// inside the write's transaction: on PostgreSQL an exception found is told to the triggers.
void requireOpenPeriod(Db& db, int numUsuario, int filial, const QDate& dia);
// The same for the branch of bank account 'banco' (transfers).
void requireOpenPeriodOfBank(Db& db, int numUsuario, int banco, const QDate& dia);

// The same rule for the many rows of one write (a batch settlement): each branch's closing date is
// read once; a row on or before it goes through requireOpenPeriod (the user's exception, the text).
class OpenPeriodCheck
{
public:
    OpenPeriodCheck(Db& db, int numUsuario) : db_(db), user_(numUsuario) {}
    void require(int filial, const QDate& dia);

private:
    Db& db_;
    int user_;
    std::map<int, QDate> closing_;
};

} // namespace orv::server
