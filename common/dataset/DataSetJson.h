#pragma once
// Data-set documents: the FireDAC JSON storage format, the form every data set travels in
// between client and server.
#include "dataset/MemTable.h"

#include <QByteArray>
#include <QString>

namespace orv {

// The table as a document: all its visible rows, or only the current one (with the full field
// structure, as a newly appended row). Money columns are written as FmtBCD(18,2) from their exact
// decimal text. While the table is editing or inserting, its current row is the edit buffer (what
// its fields show); the whole-table form writes the posted rows.
QString TabelaParaJSON(const MemTable& table, bool currentRowOnly);
QByteArray TabelaParaJSONUtf8(const MemTable& table, bool currentRowOnly);

// Loads a document: closes the table, drops its sort order and fields, opens it on the
// document's structure and rows, cursor on the first row. A document that cannot be read raises
// Error and leaves the table closed and without fields.
void JSONParaTabela(MemTable& table, const QString& document);
void JSONParaTabelaUtf8(MemTable& table, QByteArrayView utf8Document);

} // namespace orv
