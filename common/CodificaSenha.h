#pragma once
// The password scrambler shared by client and server: passwords never travel in clear.
#include <QString>

namespace orv {

// The 93-character key both sides scramble with. A built-in default that the client's and the
// server's settings can replace (they must agree).
QString chaveSenhaPadrao();
void setChaveSenha(const QString& key); // Error unless 93 characters A-Z / 0-9
QString chaveSenha();

// Mode "C" scrambles; any other mode unscrambles.
QString CodificaSenha(const QString& mode, const QString& text);
QString CodificaSenha(const QString& mode, const QString& text, const QString& key);

} // namespace orv
