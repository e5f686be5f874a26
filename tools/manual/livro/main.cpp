// Builds the user's manual from its sources (docs/manual): one HTML page per chapter with the
// shared header and footer, the table of contents Help2.html (what the "Manual" entry of the
// program opens), one page with every chapter (the browser's find searches all of it) and one PDF
// of the whole manual (QTextDocument + QPdfWriter).
//
//   orvalis_manual_livro <docs/manual> <output folder> <version>
//
// writes <output>/Help2.html and <output>/manual/ (pages, manual.css, img/, the PDF). Chapters
// are the files capitulos/NN-name.html, in the order of their names; each begins with
// <h1>Title</h1>. Its <h2> headings get anchors and are listed in the table of contents.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

namespace {

struct Capitulo
{
    // Serves both as the name of the output page and as the target of every link to the chapter.
    QString arquivo; // NN-name.html (the page's name too)
    QString titulo;
    QString corpo;                         // the chapter's HTML, headings with their anchors
    // Pairs in the order the headings appear; they feed the table of contents.
    QList<QPair<QString, QString>> secoes; // anchor, title
};

// Any read failure ends the whole program with 1. The contents are decoded as UTF-8.
QString le(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "não foi possível ler %s\n", qPrintable(caminho));
        std::exit(1);
    }
    return QString::fromUtf8(f.readAll());
}

// Truncate makes a shorter page fully replace an older one. A failure to open or to write exits
// with 1.
void grava(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(caminho));
        std::exit(1);
    }
}

// Drops everything between < and >, then collapses whitespace. Example: "<b>Contas</b>\n  a pagar"
// becomes "Contas a pagar".
QString semMarcas(QString html)
{
    html.remove(QRegularExpression("<[^>]*>"));
    return html.simplified();
}

// NFD splits each accented letter into its base letter and a combining mark. The filter then drops
// the marks and anything outside a-z, 0-9, space and hyphen. Example: "Conciliação Bancária"
// becomes "conciliacao-bancaria". Equal titles give equal ids.
QString ancora(const QString& titulo)
{
    QString a = titulo.normalized(QString::NormalizationForm_D).toLower();
    a.remove(QRegularExpression("[^a-z0-9 -]"));
    return a.simplified().replace(' ', '-');
}

Capitulo leCapitulo(const QString& caminho)
{
    Capitulo c;
    c.arquivo = QFileInfo(caminho).fileName();
    c.corpo = le(caminho);
    // Without DotMatchesEverything, . does not match a newline, so the <h1> has to sit on one
    // line; only the first match is used.
    const auto h1 = QRegularExpression("<h1>(.*?)</h1>").match(c.corpo);
    if (!h1.hasMatch()) {
        std::fprintf(stderr, "%s: o capítulo precisa começar com <h1>título</h1>\n", qPrintable(caminho));
        std::exit(1);
    }
    c.titulo = semMarcas(h1.captured(1));
    static const QRegularExpression h2("<h2>(.*?)</h2>");
    QString corpo;
    // The body is rebuilt piece by piece: the text before each <h2> is copied as it is, and the
    // heading is rewritten with its id while keeping its inner markup. The table-of-contents title
    // is the stripped text.
    qsizetype ultimo = 0;
    for (auto it = h2.globalMatch(c.corpo); it.hasNext();) {
        const auto m = it.next();
        const QString titulo = semMarcas(m.captured(1));
        const QString id = ancora(titulo);
        c.secoes.append({id, titulo});
        corpo += c.corpo.mid(ultimo, m.capturedStart() - ultimo);
        corpo += QString("<h2 id=\"%1\">%2</h2>").arg(id, m.captured(1));
        ultimo = m.capturedEnd();
    }
    // Appends what follows the last heading. With no <h2>, ultimo is 0 and the body stays
    // unchanged.
    c.corpo = corpo + c.corpo.mid(ultimo);
    return c;
}

QString pagina(const QString& titulo, const QString& css, const QString& navegacao, const QString& corpo,
               const QString& versao)
{
    // The same navigation fills both %3 places, above and below the page. The multi-argument arg
    // substitutes in one pass, so a % sign inside the body or the navigation is not replaced
    // again. Only the title is escaped.
    return QString("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                   "<title>%1</title>\n<link rel=\"stylesheet\" href=\"%2\">\n</head>\n<body>\n"
                   "<nav class=\"topo\">%3</nav>\n<main>\n%4\n</main>\n<nav class=\"rodape\">%3</nav>\n"
                   "<footer>Manual do Orvalis, versão %5. As figuras são tiradas do próprio programa desta "
                   "versão.</footer>\n</body>\n</html>\n")
        .arg(titulo.toHtmlEscaped(), css, navegacao, corpo, versao);
}

// Images wider than the page are drawn at its width in the PDF (the HTML pages scale them by CSS).
QString imagensNaLargura(QString html, const QString& pastaImagens, int larguraMaxima)
{
    // Matches only img tags whose first attribute is a src under img/.
    static const QRegularExpression img("<img src=\"img/([^\"]+)\"");
    QString saida;
    qsizetype ultimo = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // QImageReader reads the size without decoding the image. A missing or unreadable file
        // gives an invalid size and leaves the tag unchanged.
        const QSize tamanho = QImageReader(pastaImagens + "/" + m.captured(1)).size();
        saida += html.mid(ultimo, m.capturedEnd() - ultimo);
        if (tamanho.isValid())
            saida += QString(" width=\"%1\"").arg(qMin(tamanho.width() * 2 / 3, larguraMaxima));
        ultimo = m.capturedEnd();
    }
    return saida + html.mid(ultimo);
}

} // namespace

int main(int argc, char** argv)
{
    // QTextDocument layout and QPdfWriter need a QGuiApplication to exist.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: orvalis_manual_livro <docs/manual> <pasta de saída> <versão>\n");
        return 1;
    }
    const QString fonte = QString::fromLocal8Bit(argv[1]);
    const QString saida = QString::fromLocal8Bit(argv[2]);
    const QString versao = QString::fromLocal8Bit(argv[3]);
    const QString pastaManual = saida + "/manual";
    QDir().mkpath(pastaManual + "/img");

    QList<Capitulo> capitulos;
    // Sorting by name sets the chapter order, which is why chapter files carry the NN prefix.
    const QStringList arquivos = QDir(fonte + "/capitulos").entryList({"*.html"}, QDir::Files, QDir::Name);
    for (const QString& a : arquivos)
        capitulos.append(leCapitulo(fonte + "/capitulos/" + a));
    if (capitulos.isEmpty()) {
        std::fprintf(stderr, "nenhum capítulo em %s/capitulos\n", qPrintable(fonte));
        return 1;
    }

    // Pictures and style sheet.
    for (const QString& img : QDir(fonte + "/img").entryList({"*.png"}, QDir::Files)) {
        // QFile::copy does not overwrite an existing file, so the old picture is removed first.
        // Only PNG files are copied.
        QFile::remove(pastaManual + "/img/" + img);
        QFile::copy(fonte + "/img/" + img, pastaManual + "/img/" + img);
    }
    const QString css = le(fonte + "/manual.css");
    grava(pastaManual + "/manual.css", css);

    const QString pdf = "manual-orvalis.pdf";
    // The percent-encoded name is used in the href and the escaped name as the visible text.
    const QString pdfLink = QUrl::toPercentEncoding(pdf);

    // Table of contents.
    QString indice = "<h1>Manual do Orvalis</h1>\n<p class=\"versao\">Versão " + versao +
                     ". Para procurar uma palavra em todo o manual abra <a href=\"manual/completo.html\">o "
                     "manual numa só página</a> e use a busca do navegador (<kbd>Ctrl</kbd>+<kbd>F</kbd>). "
                     "Para imprimir: <a href=\"manual/" +
                     pdfLink + "\">" + pdf.toHtmlEscaped() + "</a>.</p>\n<ol class=\"sumario\">\n";
    for (const Capitulo& c : capitulos) {
        // Links start with manual/ because Help2.html sits one level above the chapter pages.
        indice += QString("<li><a href=\"manual/%1\">%2</a>").arg(c.arquivo, c.titulo.toHtmlEscaped());
        if (!c.secoes.isEmpty()) {
            indice += "\n<ul>";
            for (const auto& s : c.secoes)
                indice += QString("<li><a href=\"manual/%1#%2\">%3</a></li>")
                              .arg(c.arquivo, s.first, s.second.toHtmlEscaped());
            indice += "</ul>";
        }
        indice += "</li>\n";
    }
    indice += "</ol>\n";
    grava(saida + "/Help2.html",
          pagina("Manual do Orvalis", "manual/manual.css",
                 "<a href=\"manual/completo.html\">Manual numa só página</a>", indice, versao));

    // One page per chapter, with the way back and forth.
    QString tudo;
    for (int i = 0; i < capitulos.size(); ++i) {
        const Capitulo& c = capitulos[i];
        QString nav;
        // A previous-chapter link appears only from the second chapter on, and a next-chapter link
        // only before the last one. Sumário goes up one level to Help2.html.
        if (i > 0)
            nav += QString("<a href=\"%1\">&larr; %2</a> | ")
                       .arg(capitulos[i - 1].arquivo, capitulos[i - 1].titulo.toHtmlEscaped());
        nav += "<a href=\"../Help2.html\">Sumário</a>";
        if (i + 1 < capitulos.size())
            nav += QString(" | <a href=\"%1\">%2 &rarr;</a>")
                       .arg(capitulos[i + 1].arquivo, capitulos[i + 1].titulo.toHtmlEscaped());
        grava(pastaManual + "/" + c.arquivo,
              pagina(c.titulo + " - Manual do Orvalis", "manual.css", nav, c.corpo, versao));
        // Every chapter body is also gathered into one page for the single-page manual.
        tudo += QString("<section class=\"capitulo\">\n%1\n</section>\n").arg(c.corpo);
    }
    grava(pastaManual + "/completo.html",
          pagina("Manual do Orvalis", "manual.css", "<a href=\"../Help2.html\">Sumário</a>", tudo, versao));

    // The PDF: every chapter on a new page.
    QString livro = "<h1>Manual do Orvalis</h1><p>Versão " + versao + "</p>";
    for (const Capitulo& c : capitulos) {
        QString corpo = imagensNaLargura(c.corpo, pastaManual + "/img", 620);
        // Every <h1> in the chapter gets the page break, not only the first one.
        corpo.replace("<h1>", "<h1 style=\"page-break-before: always\">");
        // The text document has no figures: the picture on its own line, the caption below it.
        corpo.replace("<figure>", "<p>").replace("</figure>", "</p>");
        corpo.replace("<figcaption>", "<br><i>").replace("</figcaption>", "</i>");
        livro += corpo;
    }
    QTextDocument doc;
    doc.setDefaultStyleSheet(
        "body { font-family: 'Liberation Sans'; font-size: 10pt; }"
        "h1 { font-size: 18pt; color: #1f4e79; } h2 { font-size: 13pt; color: #1f4e79; }"
        "h3 { font-size: 11pt; } kbd { font-family: 'Liberation Mono'; font-weight: bold; }"
        "code { font-family: 'Liberation Mono'; } pre { font-family: 'Liberation Mono'; "
        "font-size: 8pt; } .msg { color: #7a1f1f; } td, th { padding: 3px; }");
    // The base URL is the manual folder, so relative img/ sources resolve to the copied files when
    // the document loads them.
    doc.setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(pastaManual + "/").toString());
    doc.setBaseUrl(QUrl::fromLocalFile(pastaManual + "/"));
    doc.setHtml(livro);
    QPdfWriter escritor(pastaManual + "/" + pdf);
    escritor.setTitle("Manual do Orvalis " + versao);
    escritor.setCreator("Orvalis");
    // A4 portrait; QMarginsF takes left, top, right and bottom, so the margins are 18 mm at the
    // sides and 15 mm at the top and bottom.
    escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter));
    // print() lays the document out into pages of the writer's layout and writes the PDF.
    doc.print(&escritor);
    std::printf("manual: %lld capítulos em %s\n", static_cast<long long>(capitulos.size()),
                qPrintable(saida + "/Help2.html"));
    return 0;
}
