#pragma once
// The visual styles of the program: eight named palettes over the Fusion style. The order of
// NomesEstilos() is what the Skin setting indexes.
#include <QStringList>

namespace orv {

// "Windows", "Luna", "Cyan Dusk", "Cyan Night", "Light", "Obsidian", "Onyx Blue", "Silver".
const QStringList& NomesEstilos();
// Applies the style named 'nome' to the whole application; false (nothing changes) for a name
// that is not one of them.
bool AplicaEstilo(const QString& nome);
QString EstiloAtivo();

} // namespace orv
