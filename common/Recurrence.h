#pragma once
// The dates of a recurring entry, computed alike by the client (the preview of a template being
// edited) and by the server (the occurrences it generates).
//
// Each occurrence has a nominal date, given by the frequency alone (the key of the occurrence:
// it never moves), and a due date: the nominal date, or the next Monday when the template moves
// weekends and the nominal date falls on a Saturday or Sunday.
//
// Frequencies:
//   Monthly 'M'  on day 'dia' (1..31) of every month; a month without that day takes its last
//                day (day 31 in February: 28 or 29).
//   Days    'D'  every 'dia' days (1..366), counted from the start.
//   Weekly  'S'  every week on weekday 'dia' (1 Monday .. 7 Sunday).
//   Yearly  'A'  every year on day 'dia' of month 'mes'; 29/02 falls on 28/02 in common years.
// The first occurrence is the first nominal date on or after the start; the last is the last one on
// or before the end, or the 'quantidade'-th (whichever the template gives; neither: no end).
#include <QDate>
#include <QString>
#include <vector>

namespace orv {

struct Recurrence
{
    QChar frequencia;   // 'M', 'D', 'S', 'A'
    int dia = 0;        // day of the month, days between, weekday, day of the year's month
    int mes = 0;        // yearly: the month
    QDate inicio;       // start
    QDate fim;          // end (invalid: none)
    int quantidade = 0; // number of occurrences (0: no limit)
    bool adiaFimDeSemana = false;

    // Empty when the rule can be used, else what is wrong, in words for the clerk.
    QString problema() const;
    // The due date of an occurrence of nominal date 'nominal'.
    QDate vencimento(const QDate& nominal) const;
    // The nominal dates from the start up to 'ate' (inclusive), at most 'limite' of them. Invalid
    // rules give none.
    std::vector<QDate> datas(const QDate& ate, int limite = 100000) const;
    // The first 'n' nominal dates on or after 'desde'.
    std::vector<QDate> proximas(const QDate& desde, int n) const;
    // The rule in words: "Mensal, todo dia 10", "A cada 15 dias", "Semanal, às segundas-feiras"...
    QString descricao() const;
};

} // namespace orv
