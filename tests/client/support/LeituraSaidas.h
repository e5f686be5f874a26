#pragma once
// Reading report outputs back as a user's tools see them: PDF text and word positions through
// poppler's pdftotext, XLSX cells, formats and fonts through Python's openpyxl.
#include <QJsonObject>
#include <QList>
#include <QString>

namespace orv::teste {

struct PalavraPdf
{
    QString texto;
    int pagina = 0;      // 1-based
    double x = 0, y = 0; // top left, millimetres from the page's top left corner
    double x2 = 0, y2 = 0;
};

// pdftotext -layout of the whole file (pages separated by form feeds).
QString textoPdf(const QString& arquivo);
// Every word with its box (pdftotext -bbox).
QList<PalavraPdf> palavrasPdf(const QString& arquivo);
// The first word equal to 'texto' (on 'pagina' when > 0); texto empty in the result when none.
PalavraPdf palavraPdf(const QList<PalavraPdf>& palavras, const QString& texto, int pagina = 0);
int paginasPdf(const QString& arquivo);

// The workbook as JSON: {"sheets":[...], "rows":[[{"v":..., "t":"n|s|d", "f":"format", "font":"Calibri",
// "size":11}, ...], ...]} (first sheet).
QJsonObject leXlsx(const QString& arquivo);

// A reference file of tests/data; a missing one fails the comparison (it is never written here).
QString referencia(const QString& nome, bool* existe);

} // namespace orv::teste
