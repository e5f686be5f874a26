#pragma once
// The outputs of a laid-out report (PDF file, printer) and the spreadsheet export of a table.
#include "reports/engine/Relatorio.h"

#include <QHash>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace orv {
class MemTable;
}

namespace orv::rel {

// Writes every page to a PDF file (1200 dpi, the page size of the document, no printer margins).
// Raises orv::Error when the file cannot be written.
void GravaPdf(const Documento& doc, const QString& arquivo);

// Draws pages 'de'..'ate' (1-based, 0 = all) on a printer that is already set up.
void ImprimeEm(const Documento& doc, QPrinter& impressora, int de = 0, int ate = 0);

// Shows the print dialog (printer choice, page range, copies) and prints. False when cancelled.
bool Imprime(const Documento& doc, QWidget* pai);

// Tests: answers the print dialog instead of showing it (set up the printer, e.g. to a PDF file,
// and return true to print). nullptr shows the dialog again.
void setDialogoImpressaoAutomatico(std::function<bool(QPrinter&)> resposta);

// The spreadsheet caption of each field of the report (keys in lower case): its entry in
// Relatorio::legendas, else the label printed just left of it on the same line of its band
// ("Cliente .....:" gives "Cliente"). Fields with neither are left out (they keep their name).
QHash<QString, QString> LegendasColunas(const Relatorio& r);

// Columns the server adds for its own use (record versions "..._Versao") and password columns,
// which a spreadsheet handed around must never carry.
bool ColunaInterna(const QString& campo);

// Writes the visible rows of 'tabela' in their current order to an XLSX file: sheet "sheet1",
// a caption row (the caption in 'legendas' by lower-case field name, else the field name),
// Calibri 11, integers "#,###,##0", money and floats "#,###,##0.00", dates "dd/mm/yyyy",
// date-times "dd/mm/yyyy hh:mm:ss", booleans "Sim"/"Não", column widths from the data; internal
// columns (ColunaInterna) are left out. Never replaces an existing file (the file is written
// under a temporary name and moved into place only when the name is still free). Raises orv::Error.
void ExportaXlsx(const MemTable& tabela, const QString& arquivo,
                 const QHash<QString, QString>& legendas = {});

} // namespace orv::rel
