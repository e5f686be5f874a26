#pragma once
// Where a report file (PDF, spreadsheet) is saved: Qt's own save dialog with Portuguese texts,
// opened in the folder of the last report file saved, with a name made of the report's title
// and date.
#include <QDate>
#include <QString>

class QWidget;

namespace orv::rel {

// "<title> <yyyy-MM-dd>.<extension>", without the characters file systems refuse.
QString NomeArquivoRelatorio(const QString& titulo, const QDate& data, const QString& extensao);

// The folder of the last report file saved (Config2.ini, PastaRelatorios) while it exists, else
// the user's documents folder.
QString PastaRelatorios();
void GuardaPastaRelatorios(const QString& arquivo);

// Asks where to save 'nomeSugerido'; "" when cancelled. 'filtro' like "PDF (*.pdf)"; a name typed
// without an extension gets 'extensao'. The folder chosen is remembered. 'confirmaSobrescrita'
// false leaves an existing name to the caller.
QString EscolheArquivoRelatorio(QWidget* pai, const QString& titulo, const QString& nomeSugerido,
                                const QString& filtro, const QString& extensao, bool confirmaSobrescrita);

} // namespace orv::rel
