/*
 * Computes the nominal dates of a recurring rule. nominal() maps an occurrence index to a date
 * using only the start and the frequency. indiceDesde() finds the first index on or after a given
 * day, and dentro() applies the end date and the occurrence count. datas() walks indices from zero
 * up to a cut-off date, and proximas() walks them from the index found for a given day. Both
 * return nothing when problema() reports the rule invalid, and nominal() relies on that check for
 * its value ranges.
 */
#include "Recurrence.h"

#include <QLocale>
#include <algorithm>

namespace orv {

namespace {

// Earliest start that problema() accepts and latest date any occurrence may take; the date helpers
// return an invalid QDate past Ultima, which ends every walk.
const QDate Primeira(2001, 1, 1);
const QDate Ultima(9999, 12, 31);

// Day 'dia' of a month, or its last day when the month is shorter.
QDate diaDoMes(int ano, int mes, int dia)
{
    // The first of the month checks the year and month; an invalid pair gives an invalid date.
    // Example: diaDoMes(2023, 2, 31) clamps to 28/02/2023.
    const QDate primeiro(ano, mes, 1);
    if (!primeiro.isValid()) return {};
    return QDate(ano, mes, std::min(dia, primeiro.daysInMonth()));
}

QDate mesSeguinte(int ano, int mes, qint64 n, int dia)
{
    // Counts months from year zero so adding n carries into the years: November 2023 plus 3 is
    // 2023*12+10+3 = 24289, year 2024 and month index 1, so February; with dia 31 that clamps to
    // 29/02/2024.
    const qint64 m = qint64(ano) * 12 + (mes - 1) + n;
    if (m / 12 > Ultima.year()) return {};
    return diaDoMes(int(m / 12), int(m % 12) + 1, dia);
}

} // namespace

QString Recurrence::problema() const
{
    if (!inicio.isValid()) return QStringLiteral("A data inicial precisa ser informada.");
    if (inicio < Primeira) return QStringLiteral("A data inicial não pode ser anterior a 01/01/2001.");
    if (fim.isValid() && fim < inicio)
        return QStringLiteral("A data final não pode ser anterior à data inicial.");
    if (fim.isValid() && quantidade > 0)
        return QStringLiteral("Informe a data final ou a quantidade de ocorrências, não as duas.");
    if (quantidade < 0 || quantidade > 9999)
        return QStringLiteral("A quantidade de ocorrências precisa estar entre 1 e 9999.");
    switch (frequencia.unicode()) {
    case 'M':
        if (dia < 1 || dia > 31) return QStringLiteral("O dia do mês precisa estar entre 1 e 31.");
        break;
    case 'D':
        if (dia < 1 || dia > 366) return QStringLiteral("O intervalo precisa estar entre 1 e 366 dias.");
        break;
    case 'S':
        if (dia < 1 || dia > 7) return QStringLiteral("Escolha o dia da semana.");
        break;
    case 'A':
        if (mes < 1 || mes > 12) return QStringLiteral("O mês precisa estar entre 1 e 12.");
        // Any year: 29/02 is a valid day of the rule.
        if (dia < 1 || !QDate(2000, mes, dia).isValid())
            return QStringLiteral("O dia informado não existe nesse mês.");
        break;
    default:
        return QStringLiteral("Escolha a frequência: mensal, a cada N dias, semanal ou anual.");
    }
    return {};
}

QDate Recurrence::vencimento(const QDate& nominal) const
{
    // Weekday dates, invalid dates and rules that keep weekends are returned as given; Saturday
    // (6) moves two days and Sunday (7) one, both landing on Monday.
    if (!adiaFimDeSemana || !nominal.isValid()) return nominal;
    const int d = nominal.dayOfWeek();
    if (d == 6) return nominal.addDays(2);
    if (d == 7) return nominal.addDays(1);
    return nominal;
}

namespace {

// The i-th nominal date of a valid rule, ignoring its end (invalid past 31/12/9999).
QDate nominal(const Recurrence& r, qint64 i)
{
    const QDate& s = r.inicio;
    switch (r.frequencia.unicode()) {
    case 'M': {
        // When this month's day is already before the start, index 0 is next month. Example: start
        // 15/01 with dia 10 makes 10/02 the first date.
        const qint64 base = diaDoMes(s.year(), s.month(), r.dia) < s ? 1 : 0;
        return mesSeguinte(s.year(), s.month(), base + i, r.dia);
    }
    case 'D':
        // Compares the step with the days left before 31/12/9999 so addDays never goes past the
        // last date.
        return i * r.dia > s.daysTo(Ultima) ? QDate() : s.addDays(i * r.dia);
    case 'S': {
        // Days until the wanted weekday. Example: a start on Wednesday (3) with dia 1 adds
        // (1-3+7)%7 = 5 days, landing on Monday.
        const QDate primeira = s.addDays((r.dia - s.dayOfWeek() + 7) % 7);
        return i * 7 > primeira.daysTo(Ultima) ? QDate() : primeira.addDays(i * 7);
    }
    case 'A': {
        const int base = diaDoMes(s.year(), r.mes, r.dia) < s ? 1 : 0;
        const qint64 ano = s.year() + base + i;
        return ano > Ultima.year() ? QDate() : diaDoMes(int(ano), r.mes, r.dia);
    }
    }
    return {};
}

// The index of the first nominal date on or after 'd'.
qint64 indiceDesde(const Recurrence& r, const QDate& d)
{
    const QDate n0 = nominal(r, 0);
    if (!n0.isValid() || d <= n0) return 0;
    qint64 i = 0;
    switch (r.frequencia.unicode()) {
    case 'M':
        // Month distance is only an estimate because of clamping. Example: dia 30, n0 30/01 and d
        // 31/03 give 2, whose date is 30/03; the loop below then steps to 3.
        i = (qint64(d.year()) * 12 + d.month()) - (qint64(n0.year()) * 12 + n0.month());
        break;
    case 'D':
        // Ceiling division. Example: d 10 days after n0 with dia 3 gives (10+2)/3 = 4, and 4*3 =
        // 12 days is the first step on or after d.
        i = (n0.daysTo(d) + r.dia - 1) / r.dia;
        break;
    case 'S':
        i = (n0.daysTo(d) + 6) / 7;
        break;
    case 'A':
        i = d.year() - n0.year();
        break;
    }
    // Months and years can land a step short.
    while (true) {
        const QDate n = nominal(r, i);
        if (!n.isValid() || n >= d) break;
        ++i;
    }
    return i;
}

bool dentro(const Recurrence& r, qint64 i, const QDate& n)
{
    if (!n.isValid()) return false;
    // Index i is zero-based, so quantidade 3 admits indices 0, 1 and 2.
    if (r.quantidade > 0 && i >= r.quantidade) return false;
    if (r.fim.isValid() && n > r.fim) return false;
    return true;
}

} // namespace

std::vector<QDate> Recurrence::datas(const QDate& ate, int limite) const
{
    std::vector<QDate> out;
    // The loop stops at the first index past the end, the count, 31/12/9999 or 'ate'. Dates only
    // grow with the index, so nothing after that point could qualify.
    if (!problema().isEmpty() || !ate.isValid()) return out;
    for (qint64 i = 0; int(out.size()) < limite; ++i) {
        const QDate n = nominal(*this, i);
        if (!dentro(*this, i, n) || n > ate) break;
        out.push_back(n);
    }
    return out;
}

std::vector<QDate> Recurrence::proximas(const QDate& desde, int n) const
{
    std::vector<QDate> out;
    if (!problema().isEmpty()) return out;
    // An invalid 'desde' starts from the rule's own start, which is index 0.
    for (qint64 i = indiceDesde(*this, desde.isValid() ? desde : inicio); int(out.size()) < n; ++i) {
        const QDate d = nominal(*this, i);
        if (!dentro(*this, i, d)) break;
        out.push_back(d);
    }
    return out;
}

QString Recurrence::descricao() const
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    switch (frequencia.unicode()) {
    case 'M':
        return QStringLiteral("Mensal, todo dia %1").arg(dia);
    case 'D':
        return dia == 1 ? QStringLiteral("Diária") : QStringLiteral("A cada %1 dias").arg(dia);
    case 'S':
        // Weekday names come from the Brazilian Portuguese locale, and an out-of-range weekday
        // falls back to the bare word.
        return dia >= 1 && dia <= 7 ? QStringLiteral("Semanal, %1").arg(br.dayName(dia, QLocale::LongFormat))
                                    : QStringLiteral("Semanal");
    case 'A':
        // Both numbers are zero-padded to two digits: dia 5, mes 3 gives "Anual, em 05/03".
        return QStringLiteral("Anual, em %1/%2").arg(dia, 2, 10, QChar('0')).arg(mes, 2, 10, QChar('0'));
    }
    return {};
}

} // namespace orv
