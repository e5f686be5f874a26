/*
 * Turns a laid-out Documento into output: a PDF file through QPdfWriter, or printed pages through
 * QPrinter. Both use a zero-margin page layout that matches the document's paper, so
 * Documento::desenha covers the whole sheet and the report's own Pagina margins are the only
 * margins. Imprime either calls a stored test callback or shows a QPrintDialog, then passes the
 * chosen range to ImprimeEm. The spreadsheet half finds captions in the report's labels and skips
 * internal columns. It then streams a MemTable into an XLSX written under a temporary name in the
 * target folder and renamed at the end, so an existing file is never overwritten and a failed
 * export leaves nothing behind.
 */
#include "reports/engine/Saidas.h"

#include "Error.h"
#include "dataset/MemTable.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <cmath>

namespace orv::rel {

namespace {

// A function-local static, so the hook exists on first use whatever the static initialisation
// order; while it is empty, Imprime shows the real dialog.
std::function<bool(QPrinter&)>& respostaImpressao()
{
    static std::function<bool(QPrinter&)> r;
    return r;
}

// Exact A4 in either orientation maps to the named A4 size, with landscape given by orientation
// (297 x 210 gives A4 Landscape), so drivers see standard paper. Any other size becomes a custom
// millimetre size in portrait. Margins are zero because the layout already placed everything
// inside Pagina's margins.
QPageLayout layoutDe(const Documento& doc)
{
    const QPageSize tamanho(QSizeF(doc.pagina.largura, doc.pagina.altura), QPageSize::Millimeter, QString(),
                            QPageSize::ExactMatch);
    const QPageSize a4(QPageSize::A4);
    const bool ehA4 = qFuzzyCompare(doc.pagina.largura, 210.0) && qFuzzyCompare(doc.pagina.altura, 297.0);
    const bool ehA4Paisagem =
        qFuzzyCompare(doc.pagina.largura, 297.0) && qFuzzyCompare(doc.pagina.altura, 210.0);
    if (ehA4) return QPageLayout(a4, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (ehA4Paisagem)
        return QPageLayout(a4, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return QPageLayout(tamanho, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void GravaPdf(const Documento& doc, const QString& arquivo)
{
    // The writer opens the file; on failure the check after begin reports it.
    QPdfWriter pdf(arquivo);
    // 1200 dpi is the resolution the first pass measured text at, so line breaks in the PDF match
    // the layout.
    pdf.setResolution(1200);
    pdf.setPageLayout(layoutDe(doc));
    pdf.setTitle(doc.nomeDocumento);
    pdf.setCreator(QStringLiteral("Orvalis"));
    QPainter p;
    if (!p.begin(&pdf)) throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    for (int i = 0; i < doc.totalPaginas(); ++i) {
        // A new page goes before every page but the first; calling it before page 0 would leave a
        // blank first page.
        if (i > 0) pdf.newPage();
        doc.desenha(p, i);
    }
    p.end();
    // A write failure that begin did not report still shows up as a missing file here.
    if (!QFileInfo::exists(arquivo))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

void ImprimeEm(const Documento& doc, QPrinter& impressora, int de, int ate)
{
    // Full page puts the painter's origin at the paper corner rather than the printable area,
    // matching the zero-margin layout.
    impressora.setFullPage(true);
    impressora.setPageLayout(layoutDe(doc));
    // Keeps a job name the caller or the dialog already set.
    if (impressora.docName().isEmpty()) impressora.setDocName(doc.nomeDocumento);
    // Converts the 1-based inclusive range to 0-based indices and clamps the end to the page
    // count. For 5 pages with de=2 and ate=10, pages 1..4 are drawn; with 0/0, pages 0..4. With no
    // pages, or de past the end, the loop draws nothing.
    const int primeira = de > 0 ? de - 1 : 0;
    const int ultima = ate > 0 ? std::min(ate, doc.totalPaginas()) - 1 : doc.totalPaginas() - 1;
    QPainter p;
    if (!p.begin(&impressora)) throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    for (int i = primeira; i <= ultima; ++i) {
        if (i > primeira) impressora.newPage();
        doc.desenha(p, i);
    }
    p.end();
}

bool Imprime(const Documento& doc, QWidget* pai)
{
    // HighResolution lets desenha draw at the printer's own resolution instead of screen
    // resolution.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(doc.nomeDocumento);
    impressora.setPageLayout(layoutDe(doc));
    impressora.setFullPage(true);
    // Test path: the callback sets up the printer and returns false to cancel; all pages are
    // printed.
    if (respostaImpressao()) {
        if (!respostaImpressao()(impressora)) return false;
        ImprimeEm(doc, impressora);
        return true;
    }
    QPrintDialog dlg(&impressora, pai);
    // The minimum of 1 keeps the dialog's range valid even for a document with no pages.
    dlg.setMinMax(1, std::max(1, doc.totalPaginas()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Only an explicit page range uses fromPage/toPage; any other choice prints everything.
    if (impressora.printRange() == QPrinter::PageRange)
        ImprimeEm(doc, impressora, impressora.fromPage(), impressora.toPage());
    else
        ImprimeEm(doc, impressora);
    return true;
}

void setDialogoImpressaoAutomatico(std::function<bool(QPrinter&)> resposta)
{
    respostaImpressao() = std::move(resposta);
}

// ---- spreadsheet -------------------------------------------------------------------------------

namespace {

// Closes the workbook if an exception leaves ExportaXlsx before the explicit close. The success
// path nulls livro first, so the workbook is never closed twice.
struct Planilha
{
    lxw_workbook* livro = nullptr;
    ~Planilha()
    {
        if (livro) workbook_close(livro); // error path: releases without caring for the result
    }
};

lxw_datetime dataPlanilha(const QDate& d, const QTime& t = QTime(0, 0))
{
    lxw_datetime x{};
    x.year = d.year();
    x.month = d.month();
    x.day = d.day();
    x.hour = t.hour();
    x.min = t.minute();
    x.sec = t.second() + t.msec() / 1000.0;
    return x;
}

} // namespace

// Explicit entries go in first, then the detail band, each group's header and footer (outermost
// first) and the page header. Because of the contains check, the first caption found for a field
// wins. Keys are lower-cased so lookups ignore case.
QHash<QString, QString> LegendasColunas(const Relatorio& r)
{
    QHash<QString, QString> legendas;
    auto rotulos = [&](const Banda& b) {
        for (const Elemento& campo : b.elementos) {
            if (campo.campo.isEmpty()) continue;
            const QString chave = campo.campo.toLower();
            if (legendas.contains(chave)) continue;
            const Elemento* perto = nullptr;
            for (const Elemento& e : b.elementos) {
                if (e.tipo != TipoElemento::Texto || e.texto.trimmed().isEmpty()) continue;
                // A label counts only if it sits on the same line (within 0.5 mm vertically) and
                // strictly left of the field; the closest one, the largest x, is kept.
                if (std::abs(e.y - campo.y) > 0.5 || e.x >= campo.x) continue;
                if (!perto || e.x > perto->x) perto = &e;
            }
            if (!perto) continue;
            // "Número ......:" -> "Número"
            QString texto = perto->texto.trimmed();
            // Strips trailing colons and dot leaders one character at a time, trimming after each.
            while (!texto.isEmpty() && (texto.endsWith(QLatin1Char(':')) || texto.endsWith(QLatin1Char('.'))))
                texto = texto.left(texto.size() - 1).trimmed();
            if (!texto.isEmpty()) legendas.insert(chave, texto);
        }
    };
    for (auto it = r.legendas.cbegin(); it != r.legendas.cend(); ++it)
        legendas.insert(it.key().toLower(), it.value());
    rotulos(r.detalhe);
    for (const Grupo& g : r.grupos) {
        rotulos(g.cabecalho);
        rotulos(g.rodape);
    }
    rotulos(r.cabecalhoPagina);
    return legendas;
}

bool ColunaInterna(const QString& campo)
{
    // Suffix match for version columns, substring match for passwords, both case-insensitive.
    return campo.endsWith(QLatin1String("_Versao"), Qt::CaseInsensitive) ||
           campo.contains(QLatin1String("senha"), Qt::CaseInsensitive);
}

void ExportaXlsx(const MemTable& tabela, const QString& arquivo, const QHash<QString, QString>& legendas)
{
    // Checked early so the user gets the message before any work; the rename below still guards
    // against a file created in the meantime.
    if (QFileInfo::exists(arquivo))
        throw Error(QStringLiteral("Já existe um arquivo com este nome. Operação cancelada."));
    const QFileInfo info(arquivo);
    // A free name in the target folder; libxlsxwriter writes there, then it moves into place.
    QString temporario;
    {
        // Lives in the target folder so the final rename stays in the same place. Auto-remove is
        // off and the QTemporaryFile closes at the end of this block, so the name stays reserved
        // while libxlsxwriter opens it itself.
        QTemporaryFile t(info.absolutePath() + QStringLiteral("/.orvalis-XXXXXX.xlsx"));
        t.setAutoRemove(false);
        if (!t.open())
            throw Error(
                QStringLiteral("Não foi possível criar o arquivo na pasta %1.").arg(info.absolutePath()));
        temporario = t.fileName();
    }
    // Deletes the temporary file on every exit until it is disarmed after a successful rename.
    struct Remove
    {
        QString f;
        ~Remove()
        {
            if (!f.isEmpty()) QFile::remove(f);
        }
    } remove{temporario};

    lxw_workbook_options opcoes{};
    // Constant-memory mode flushes each row as it goes, so cells must be written row by row in
    // ascending order. The caption row goes first, then the data rows in order.
    opcoes.constant_memory = LXW_TRUE;
    const QByteArray nomeTemp = QFile::encodeName(temporario);
    Planilha pl;
    pl.livro = workbook_new_opt(nomeTemp.constData(), &opcoes);
    if (!pl.livro) throw Error(QStringLiteral("Não foi possível criar o arquivo %1.").arg(arquivo));
    lxw_worksheet* folha = workbook_add_worksheet(pl.livro, "sheet1");
    // libxlsxwriter takes margins in inches.
    worksheet_set_margins(folha, 0.7, 0.7, 0.75, 0.75);

    auto formato = [&](const char* numero) {
        lxw_format* f = workbook_add_format(pl.livro);
        format_set_font_name(f, "Calibri");
        format_set_font_size(f, 11);
        format_set_font_color(f, LXW_COLOR_BLACK);
        if (numero) format_set_num_format(f, numero);
        return f;
    };
    lxw_format* fTexto = formato(nullptr);
    lxw_format* fInteiro = formato("#,###,##0");
    lxw_format* fDecimal = formato("#,###,##0.00");
    lxw_format* fData = formato("dd/mm/yyyy");
    lxw_format* fDataHora = formato("dd/mm/yyyy hh:mm:ss");

    // campos[k] is the table column shown in sheet column k; cabecalhos is parallel to it.
    std::vector<int> campos; // the table's columns written, in order
    std::vector<QString> cabecalhos;
    for (int c = 0; c < tabela.fieldCount(); ++c) {
        const QString nome = tabela.fieldDef(c).name;
        if (ColunaInterna(nome)) continue;
        campos.push_back(c);
        cabecalhos.push_back(legendas.value(nome.toLower(), nome));
    }
    const int colunas = int(campos.size());
    const int linhas = tabela.recordCount();
    // Widths from the captions and the data (the first 2,000 rows say enough).
    std::vector<int> largura(size_t(colunas), 0);
    // Width in characters: the caption length, raised to a fixed minimum for dates, date-times and
    // booleans, otherwise to the longest display text in the sampled rows, then plus 2 and capped
    // at 80. Caption "Cliente" (7) with a longest value of 30 gives 32.
    for (int k = 0; k < colunas; ++k) {
        const int c = campos[size_t(k)];
        const FieldDef& d = tabela.fieldDef(c);
        int w = int(cabecalhos[size_t(k)].size());
        switch (d.type) {
        case FieldType::Date:
            w = std::max(w, 10);
            break;
        case FieldType::DateTime:
            w = std::max(w, 19);
            break;
        case FieldType::Boolean:
            w = std::max(w, 3);
            break;
        default:
            for (int l = 0; l < std::min(linhas, 2000); ++l)
                w = std::max(w, int(tabela.displayTextAt(l, c).size()));
        }
        largura[size_t(k)] = std::min(w + 2, 80);
        worksheet_set_column(folha, lxw_col_t(k), lxw_col_t(k), largura[size_t(k)], nullptr);
    }
    for (int k = 0; k < colunas; ++k)
        worksheet_write_string(folha, 0, lxw_col_t(k), cabecalhos[size_t(k)].toUtf8().constData(), fTexto);
    for (int l = 0; l < linhas; ++l) {
        const lxw_row_t row = lxw_row_t(l + 1);
        for (int k = 0; k < colunas; ++k) {
            const int c = campos[size_t(k)];
            // Null cells stay empty rather than being written as zero or blank text.
            if (tabela.isNullAt(l, c)) continue;
            const lxw_col_t col = lxw_col_t(k);
            switch (tabela.fieldDef(c).type) {
            case FieldType::Integer:
            case FieldType::LargeInt:
                worksheet_write_number(folha, row, col, double(tabela.intAt(l, c)), fInteiro);
                break;
            case FieldType::Money:
                worksheet_write_number(folha, row, col, tabela.moneyAt(l, c).toDouble(), fDecimal);
                break;
            case FieldType::Float:
                worksheet_write_number(folha, row, col, tabela.floatAt(l, c), fDecimal);
                break;
            case FieldType::Boolean:
                // The escaped bytes are the UTF-8 form of the caption text.
                worksheet_write_string(folha, row, col, tabela.intAt(l, c) ? "Sim" : "N\xc3\xa3o", fTexto);
                break;
            case FieldType::Date: {
                lxw_datetime d = dataPlanilha(tabela.dateAt(l, c));
                worksheet_write_datetime(folha, row, col, &d, fData);
                break;
            }
            case FieldType::DateTime: {
                QTime t;
                const QDate dd = tabela.dateTimePartsAt(l, c, &t);
                lxw_datetime d = dataPlanilha(dd, t);
                worksheet_write_datetime(folha, row, col, &d, fDataHora);
                break;
            }
            default:
                worksheet_write_string(folha, row, col, tabela.stringAt(l, c).toUtf8().constData(), fTexto);
            }
        }
    }
    // Takes the workbook out of the guard before closing, because the close both writes the file
    // and returns the error checked next.
    lxw_workbook* livro = pl.livro;
    pl.livro = nullptr;
    const lxw_error erro = workbook_close(livro);
    if (erro != LXW_NO_ERROR) throw Error(QString::fromUtf8(lxw_strerror(erro)));
    // QFile::rename never replaces an existing file: a file that appeared meanwhile stays.
    if (!QFile::rename(temporario, arquivo)) {
        if (QFileInfo::exists(arquivo))
            throw Error(QStringLiteral("Já existe um arquivo com este nome. Operação cancelada."));
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    }
    // The export succeeded, so the cleanup guard is disarmed.
    remove.f.clear();
}

} // namespace orv::rel
