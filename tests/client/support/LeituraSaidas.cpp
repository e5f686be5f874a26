/*
 * Runs external tools as child processes and turns their output into values tests can compare:
 * pdftotext and pdfinfo for PDFs, and a Python script using openpyxl for XLSX files. It also reads
 * reference files from the source tree. Every tool runs through executa, so a tool that is
 * missing, fails to start or runs past 60 s yields empty output. The parsers then return empty
 * text, no words, -1 pages or an empty object.
 */
#include "support/LeituraSaidas.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace orv::teste {

namespace {

QByteArray executa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput();
}

double ptParaMm(double pt)
{
    // 72 points make an inch of 25.4 mm, so 72 pt gives 25.4 mm, and an A4 width of 595 pt gives
    // about 209.9 mm.
    return pt * 25.4 / 72.0;
}

} // namespace

QString textoPdf(const QString& arquivo)
{
    // The trailing "-" sends the text to standard output, which executa captures.
    return QString::fromUtf8(
        executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")}));
}

QList<PalavraPdf> palavrasPdf(const QString& arquivo)
{
    const QString html = QString::fromUtf8(
        executa(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")}));
    QList<PalavraPdf> out;
    int pagina = 0;
    // One pattern matches both page starts and words, so words arrive in document order. Each
    // "<page " increments the counter, which makes the first page 1.
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++pagina;
            continue;
        }
        PalavraPdf p;
        p.pagina = pagina;
        p.x = ptParaMm(m.captured(1).toDouble());
        p.y = ptParaMm(m.captured(2).toDouble());
        p.x2 = ptParaMm(m.captured(3).toDouble());
        p.y2 = ptParaMm(m.captured(4).toDouble());
        // The four entities of the bbox output are turned back into characters, so texto compares
        // equal to plain strings.
        p.texto = m.captured(5)
                      .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                      .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                      .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        out.append(p);
    }
    return out;
}

PalavraPdf palavraPdf(const QList<PalavraPdf>& palavras, const QString& texto, int pagina)
{
    for (const PalavraPdf& p : palavras)
        if (p.texto == texto && (pagina <= 0 || p.pagina == pagina)) return p;
    return {};
}

int paginasPdf(const QString& arquivo)
{
    const QString info = QString::fromUtf8(executa(QStringLiteral("pdfinfo"), {arquivo}));
    static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(info);
    // Returns -1 when pdfinfo printed no "Pages:" line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QJsonObject leXlsx(const QString& arquivo)
{
    // Dates become text because JSON has no date type. Every cell carries its value, type, number
    // format, font name and font size.
    static const char* script = R"PY(
import json, sys, datetime
import openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
ws = wb[wb.sheetnames[0]]
rows = []
for row in ws.iter_rows():
    r = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime):
            v = v.strftime('%Y-%m-%d %H:%M:%S')
        r.append({'v': v, 't': c.data_type, 'f': c.number_format, 'font': c.font.name, 'size': c.font.sz})
    rows.append(r)
print(json.dumps({'sheets': wb.sheetnames, 'rows': rows}))
)PY";
    const QByteArray saida =
        executa(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3"),
                {QStringLiteral("-c"), QString::fromUtf8(script), arquivo});
    // Output that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(saida).object();
}

QString referencia(const QString& nome, bool* existe)
{
    // Names are relative to tests/data/reports of the source tree; *existe tells whether the file
    // could be opened.
    QFile f(QStringLiteral(ORVALIS_SOURCE_DIR "/tests/data/reports/") + nome);
    *existe = f.open(QIODevice::ReadOnly);
    return *existe ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace orv::teste
