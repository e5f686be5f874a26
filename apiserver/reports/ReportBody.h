#pragma once
// Reading the keys of report bodies the same way in every report family: the client sends its
// values as text ("12", "", "True") and older callers as plain JSON numbers and booleans.
#include "core/DataSets.h"

#include <QJsonValue>
#include <optional>

namespace orv::server {

// A value of the body as a refusal quotes it.
QString shownValue(const QJsonValue& v);

// A record key such as BANCO, GRUPO or CCUSTO: "12", 12, "" or absent; empty and -1 (a cleared
// lookup) mean any value. Anything else is refused (400) naming the key.
std::optional<qint64> optionalKey(const Request& req, const QString& name);

// FILIAL must be sent; empty means every branch.
std::optional<qint64> requiredBranch(const Request& req);

// DATA1 and DATA2 both given, the end not before the start.
void requirePeriod(const Request& req);

// A yes/no of the body ("true"/"false" in any case, or a JSON boolean); absent or empty is no.
bool flagOf(const Request& req, const QString& name);

} // namespace orv::server
