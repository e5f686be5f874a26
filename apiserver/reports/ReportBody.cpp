/*
 * Reads optional keys, the required branch, the period and yes/no flags from a request body, each
 * accepting both text and JSON numbers or booleans. Any value it cannot read is refused with a
 * RequestError that names the key and quotes the value through shownValue. Empty, absent or -1
 * keys mean no filter. The helpers share no state and may be called in any order.
 */
#include "reports/ReportBody.h"

#include <cmath>
#include <limits>

namespace orv::server {

// Strings are trimmed and cut to 20 characters, so a long value cannot swell the message; arrays
// and objects show as "?".
QString shownValue(const QJsonValue& v)
{
    if (v.isString()) return v.toString().trimmed().left(20);
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? "true" : "false";
    return "?";
}

std::optional<qint64> optionalKey(const Request& req, const QString& name)
{
    const QJsonValue v = req.body.value(name);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    qint64 n = 0;
    bool ok = false;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Only whole numbers with magnitude below 2^31 pass: 12 gives 12, while 12.5 or 3e9 is
        // refused.
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483648.0;
        n = ok ? qint64(d) : 0;
    } else if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return std::nullopt;
        n = s.toLongLong(&ok);
        // The lower bound is left to the n < -1 test below, so "-5" is refused there and "-1"
        // becomes "any value".
        ok = ok && n <= std::numeric_limits<qint32>::max();
    }
    if (!ok || n < -1) throw RequestError(QString("Valor inválido em %1: \"%2\".").arg(name, shownValue(v)));
    if (n == -1) return std::nullopt;
    return n;
}

std::optional<qint64> requiredBranch(const Request& req)
{
    if (!req.body.contains("FILIAL")) throw RequestError("O campo FILIAL precisa ser informado.");
    // FILIAL is present but empty, which means every branch.
    if (req.filial.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 f = req.filial.toLongLong(&ok);
    if (!ok || f < 0 || f > std::numeric_limits<qint32>::max())
        throw RequestError(QString("Filial/empresa inválida: \"%1\".").arg(req.filial.left(20)));
    return f;
}

void requirePeriod(const Request& req)
{
    if (!req.data1.isValid() || !req.data2.isValid())
        throw RequestError("É necessário informar o período desejado.");
    // Equal dates pass, giving a one-day period.
    if (req.data2 < req.data1) throw RequestError("A data final não pode ser anterior à data inicial.");
}

bool flagOf(const Request& req, const QString& name)
{
    const QJsonValue v = req.body.value(name);
    if (v.isUndefined() || v.isNull()) return false;
    if (v.isBool()) return v.toBool();
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s.isEmpty() || s == "false") return false;
        if (s == "true") return true;
    }
    // A JSON number such as 1, or text other than true/false (for example "yes"), falls through to
    // this refusal.
    throw RequestError(QString("Valor inválido em %1: \"%2\". Use true ou false.").arg(name, shownValue(v)));
}

} // namespace orv::server
