// Tax-number (CPF/CNPJ) and e-mail checks of the client and supplier registers.
#include "server/FuncSIS_FERRAM.h"

namespace orv {

namespace {

// dv from a weighted sum: 0 when the remainder is 0 or 1, else 11 - remainder.
int digitoVerificador(int soma)
{
    // Worked example: soma 100 gives remainder 1, so 0; soma 105 gives remainder 6, so 5.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool digitosValidos(const QString& digitos, const int* pesos1, const int* pesos2, int n)
{
    // n digits: n-2 body digits, then dv1 and dv2
    int s1 = 0;
    // Each weight table holds n-2 entries, and 'digitos' must already be n ASCII digits; the
    // callers check both before calling.
    for (int i = 0; i < n - 2; ++i) s1 += pesos1[i] * digitos[i].digitValue();
    const int dv1 = digitoVerificador(s1);
    int s2 = 0;
    for (int i = 0; i < n - 2; ++i) s2 += pesos2[i] * digitos[i].digitValue();
    // dv1 takes the last weight, 2, in the second sum, so the second check digit also depends on
    // the first.
    s2 += 2 * dv1;
    const int dv2 = digitoVerificador(s2);
    return dv1 == digitos[n - 2].digitValue() && dv2 == digitos[n - 1].digitValue();
}

bool soDigitos(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

bool ValidaCPF(const QString& digitos)
{
    if (digitos.isEmpty()) return true;
    if (digitos.size() != 11 || !soDigitos(digitos)) return false;
    static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3};
    return digitosValidos(digitos, p1, p2, 11);
}

bool ValidaCNPJ(const QString& digitos)
{
    if (digitos.isEmpty()) return true;
    if (digitos.size() != 14 || !soDigitos(digitos)) return false;
    static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    return digitosValidos(digitos, p1, p2, 14);
}

bool ValidaCNPJCPF(const QString& texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    // Any count other than 14, such as 12 from a mistyped CNPJ, goes to ValidaCPF and fails its
    // length check.
    return digitos.size() == 14 ? ValidaCNPJ(digitos) : ValidaCPF(digitos);
}

bool ValidaEmail(const QString& email)
{
    const QString s = email.toUpper().trimmed();
    const int p = int(s.indexOf(QLatin1Char('@'))) + 1; // 1-based, 0 when absent
    // Below 2 means there is no at sign, or it is the first character.
    if (p < 2) return false;
    const QString resto = s.mid(p);
    if (resto.isEmpty()) return false;
    const int q = int(resto.indexOf(QLatin1Char('.'))) + 1;
    return q > 2;
}

} // namespace orv
