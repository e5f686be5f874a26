// The dates of a recurring entry: each frequency with the month ends, leap days and weekends that
// move them, and the ends by date or by number of occurrences.
#include "Recurrence.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Builds a rule for the given frequency. An empty fim with a quantidade of 0 means the dates never
// end, and adia turns on moving weekend dates.
Recurrence rule(char16_t f, int dia, int mes, const QDate& inicio, const QDate& fim = {}, int quantidade = 0,
                bool adia = false)
{
    Recurrence r;
    r.frequencia = QChar(f);
    r.dia = dia;
    r.mes = mes;
    r.inicio = inicio;
    r.fim = fim;
    r.quantidade = quantidade;
    r.adiaFimDeSemana = adia;
    return r;
}

// Maps each nominal date to its due date through vencimento.
std::vector<QDate> vencimentos(const Recurrence& r, const std::vector<QDate>& nominais)
{
    std::vector<QDate> out;
    for (const QDate& n : nominais)
        out.push_back(r.vencimento(n));
    return out;
}

// ate is the last day passed to datas, and it is included. The first case has a date on 2024-05-31
// with ate 2024-05-31.
struct Case
{
    const char* name;
    Recurrence rule;
    QDate ate;
    std::vector<QDate> nominal;
    std::vector<QDate> due; // empty: the nominal dates
};

// 'M' is monthly on day dia, clamped to the month's end. 'D' repeats every dia days from inicio.
// 'S' is weekly on weekday dia, where 3 is Wednesday. 'A' is yearly on dia/mes, and 29/02 gives
// 28/02 in common years.
TEST(Recurrence, DatesOfEachFrequency)
{
    const std::vector<Case> cases = {
        {"monthly day 31: short months take their last day, February 28 or 29",
         rule(u'M', 31, 0, d(2024, 1, 1)),
         d(2024, 5, 31),
         {d(2024, 1, 31), d(2024, 2, 29), d(2024, 3, 31), d(2024, 4, 30), d(2024, 5, 31)},
         {}},
        {"monthly day 31 in a common year",
         rule(u'M', 31, 0, d(2025, 2, 1)),
         d(2025, 3, 31),
         {d(2025, 2, 28), d(2025, 3, 31)},
         {}},
        {"monthly: a start after the day begins next month",
         rule(u'M', 10, 0, d(2026, 1, 11)),
         d(2026, 3, 31),
         {d(2026, 2, 10), d(2026, 3, 10)},
         {}},
        {"monthly: the start on the day itself counts",
         rule(u'M', 10, 0, d(2026, 1, 10)),
         d(2026, 2, 28),
         {d(2026, 1, 10), d(2026, 2, 10)},
         {}},
        {"every 15 days from the start",
         rule(u'D', 15, 0, d(2026, 1, 20)),
         d(2026, 3, 6),
         {d(2026, 1, 20), d(2026, 2, 4), d(2026, 2, 19), d(2026, 3, 6)},
         {}},
        {"weekly on Wednesdays, from a Friday",
         rule(u'S', 3, 0, d(2026, 1, 2)),
         d(2026, 1, 21),
         {d(2026, 1, 7), d(2026, 1, 14), d(2026, 1, 21)},
         {}},
        {"yearly 29/02: 28/02 in common years",
         rule(u'A', 29, 2, d(2023, 1, 1)),
         d(2026, 12, 31),
         {d(2023, 2, 28), d(2024, 2, 29), d(2025, 2, 28), d(2026, 2, 28)},
         {}},
        {"yearly, the start after this year's day",
         rule(u'A', 5, 3, d(2026, 3, 6)),
         d(2028, 12, 31),
         {d(2027, 3, 5), d(2028, 3, 5)},
         {}},
        {"weekends move to Monday, the key stays",
         rule(u'M', 7, 0, d(2026, 2, 1), {}, 0, true),
         d(2026, 6, 30),
         {d(2026, 2, 7), d(2026, 3, 7), d(2026, 4, 7), d(2026, 5, 7), d(2026, 6, 7)},
         {d(2026, 2, 9), d(2026, 3, 9), d(2026, 4, 7), d(2026, 5, 7), d(2026, 6, 8)}},
        {"ends on a date",
         rule(u'M', 5, 0, d(2026, 1, 1), d(2026, 3, 4)),
         d(2026, 12, 31),
         {d(2026, 1, 5), d(2026, 2, 5)},
         {}},
        {"ends after a number of occurrences",
         rule(u'D', 7, 0, d(2026, 1, 1), {}, 3),
         d(2026, 12, 31),
         {d(2026, 1, 1), d(2026, 1, 8), d(2026, 1, 15)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty problema marks a usable rule. Any other text would make the date checks
        // meaningless, so the case stops there.
        ASSERT_TRUE(c.rule.problema().isEmpty()) << c.rule.problema().toStdString();
        const auto got = c.rule.datas(c.ate);
        EXPECT_EQ(got, c.nominal);
        EXPECT_EQ(vencimentos(c.rule, got), c.due.empty() ? c.nominal : c.due);
        // The dates from any point on are the tail of the same list.
        for (size_t i = 0; i < c.nominal.size(); ++i) {
            // proximas includes its starting day when that day is itself a date. Asking for
            // exactly the remaining count must return the rest of the list.
            const auto tail = c.rule.proximas(c.nominal[i], int(c.nominal.size() - i));
            EXPECT_EQ(tail, std::vector<QDate>(c.nominal.begin() + long(i), c.nominal.end()));
            // Starting one day after a date must yield the next date, not the same one.
            const auto after = c.rule.proximas(c.nominal[i].addDays(1), 1);
            if (i + 1 < c.nominal.size()) {
                EXPECT_EQ(after, std::vector<QDate>{c.nominal[i + 1]});
            }
        }
    }
}

TEST(Recurrence, FarFromTheStartTheNextDatesAreFound)
{
    // 25 years past inicio, proximas must still find the right dates, with no walk limit cutting
    // the search short.
    const Recurrence daily = rule(u'D', 1, 0, d(2001, 1, 1));
    EXPECT_EQ(daily.proximas(d(2026, 7, 4), 2), (std::vector<QDate>{d(2026, 7, 4), d(2026, 7, 5)}));
    const Recurrence monthly = rule(u'M', 31, 0, d(2001, 1, 1), {}, 0, true);
    // 31/05/2026 is a Sunday: due on Monday 01/06, nominal date unchanged.
    EXPECT_EQ(monthly.proximas(d(2026, 5, 1), 1), std::vector<QDate>{d(2026, 5, 31)});
    EXPECT_EQ(monthly.vencimento(d(2026, 5, 31)), d(2026, 6, 1));
    // Nothing after the last day the dates can hold.
    EXPECT_TRUE((rule(u'A', 31, 12, d(9999, 1, 1)).proximas(d(9999, 12, 31), 3).size() == 1));
}

TEST(Recurrence, RulesThatCannotBeUsedAreToldAndGiveNoDates)
{
    // Each rule fails exactly one check, and problema must return that check's own message. Giving
    // both a final date and a count is rejected too.
    const std::vector<std::pair<Recurrence, QString>> cases = {
        {rule(u'M', 0, 0, d(2026, 1, 1)), "O dia do mês precisa estar entre 1 e 31."},
        {rule(u'M', 32, 0, d(2026, 1, 1)), "O dia do mês precisa estar entre 1 e 31."},
        {rule(u'D', 0, 0, d(2026, 1, 1)), "O intervalo precisa estar entre 1 e 366 dias."},
        {rule(u'S', 8, 0, d(2026, 1, 1)), "Escolha o dia da semana."},
        {rule(u'A', 31, 4, d(2026, 1, 1)), "O dia informado não existe nesse mês."},
        {rule(u'A', 1, 13, d(2026, 1, 1)), "O mês precisa estar entre 1 e 12."},
        {rule(u'X', 1, 0, d(2026, 1, 1)), "Escolha a frequência: mensal, a cada N dias, semanal ou anual."},
        {rule(u'M', 1, 0, QDate()), "A data inicial precisa ser informada."},
        {rule(u'M', 1, 0, d(2000, 12, 31)), "A data inicial não pode ser anterior a 01/01/2001."},
        {rule(u'M', 1, 0, d(2026, 2, 1), d(2026, 1, 31)),
         "A data final não pode ser anterior à data inicial."},
        {rule(u'M', 1, 0, d(2026, 2, 1), d(2026, 5, 1), 3),
         "Informe a data final ou a quantidade de ocorrências, não as duas."},
    };
    for (const auto& [r, message] : cases) {
        EXPECT_EQ(r.problema(), message);
        // An unusable rule yields no dates from either datas or proximas, instead of dates built
        // from bad fields.
        EXPECT_TRUE(r.datas(d(2030, 1, 1)).empty());
        EXPECT_TRUE(r.proximas(d(2026, 1, 1), 5).empty());
    }
}

} // namespace
