#pragma once
// The banded report engine. A report is plain data: page setup in millimetres, bands (page
// header, title, group headers and footers, detail, summary, page footer), groups with break
// fields, variables (sums, counts, running sums) and elements (labels, fields with display
// formats, stretching memos, rules, rectangles, check boxes, images, charts, system texts).
//
// Output runs in two passes: Paginacao lays every band out once (running the band handlers,
// measuring text with real font metrics at 1200 dpi) into a Documento of positioned items, so the
// page count is known; then any page is drawn on any QPaintDevice (QPdfWriter, QPrinter, the
// preview's images) at the device's own resolution, where "page n of m" is filled in.
//
// Fonts are asked for by their report names: "Courier New" prints with Liberation Mono and
// "Arial" with Liberation Sans (identical widths), so millimetres in the layout are millimetres
// on paper.
#include "Money.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QChart;
class QGraphicsScene;

namespace orv {
class MemTable;
}

namespace orv::rel {

enum class Alinhamento { Esquerda, Centro, Direita };

struct Fonte
{
    QString nome = QStringLiteral("Courier New");
    double pontos = 10;
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;

    Fonte& tamanho(double p)
    {
        pontos = p;
        return *this;
    }
    Fonte& bold(bool b = true)
    {
        negrito = b;
        return *this;
    }
    Fonte& italic(bool b = true)
    {
        italico = b;
        return *this;
    }
    Fonte& underline(bool b = true)
    {
        sublinhado = b;
        return *this;
    }
    bool operator==(const Fonte&) const = default;
};

// The QFont a report font prints with (metric-compatible substitutes, no hinting).
QFont fonteQt(const Fonte& f);

enum class TipoElemento {
    Texto,     // fixed text (texto)
    Campo,     // a field of the current row (campo), with formato
    Memo,      // text with word wrap (texto, or a field); 'estica' grows the band
    Variavel,  // the value of a variable (variavel), with formato
    Sistema,   // print date or "page n of m" (sistema)
    Linha,     // horizontal rule at y, 'espessura' points thick, over largura
    Retangulo, // frame
    Caixa,     // printed check box of a boolean field (campo) or of 'marcado'
    Imagem,    // picture scaled into the rectangle
    Grafico,   // a chart built by 'grafico' and rendered into the rectangle
};

enum class TipoSistema { DataImpressao, PaginaDeTotal, Pagina, TotalPaginas };

class Contexto;

struct Elemento
{
    QString nome; // ppRelator, ppNome ... (handlers find elements by it)
    TipoElemento tipo = TipoElemento::Texto;
    double x = 0, y = 0, largura = 0, altura = 0; // millimetres within the band
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    QString texto;
    QString campo;
    QString formato;           // "###,##0.00", "dd/mm/yyyy", "###,###"
    bool brancoSeZero = false; // zero prints as nothing
    bool quebraLinha = false;  // word wrap within largura (memos wrap always)
    bool estica = false;       // the band grows to the wrapped text's height
    bool cortaTexto = false;   // a one-line text is cut at the element's width
    bool reduzParaCaber = false; // a one-line text too wide for largura prints smaller (to 6 pt)
    double espessura = 1;      // rules and frames, in points
    bool pontilhada = false;   // rules: dotted
    bool marcado = false;      // check boxes without a field
    QString variavel;
    TipoSistema sistema = TipoSistema::DataImpressao;
    QImage imagem;
    // Charts: builds the chart for the current row; the engine renders and deletes it.
    std::function<QChart*(const Contexto&)> grafico;
    bool visivel = true;
};

enum class TipoBanda { CabecalhoPagina, Titulo, CabecalhoGrupo, Detalhe, RodapeGrupo, Resumo, RodapePagina };

struct Banda
{
    Banda() = default;
    explicit Banda(TipoBanda t, double h = 0) : tipo(t), altura(h) {}
    TipoBanda tipo = TipoBanda::Detalhe;
    double altura = 0; // millimetres
    bool visivel = true;
    std::vector<Elemento> elementos;
    // Runs before the band is laid out, with the row it prints; may change texts, visibility
    // and the height.
    std::function<void(Banda&, const Contexto&)> antesDeImprimir;

    Elemento& elemento(const QString& nome); // Error when absent
    Elemento* procura(const QString& nome);
    Elemento& adiciona(Elemento e)
    {
        elementos.push_back(std::move(e));
        return elementos.back();
    }
};

struct Grupo
{
    QString campoQuebra; // the group breaks when this field's value changes
    Banda cabecalho{TipoBanda::CabecalhoGrupo};
    Banda rodape{TipoBanda::RodapeGrupo};
    bool novaPagina = false;         // each group starts a page (the first only when not at a page top)
    bool manterJunto = false;        // moves to the next page when the whole group does not fit
    bool reimprimeCabecalho = false; // group header again at the top of a continued page
};

enum class TipoVariavel { Soma, Contagem };
// Where a variable starts again from zero: never (running over the report), at each page, or at
// each start of group 'nivelGrupo'.
enum class ReinicioVariavel { Relatorio, Pagina, Grupo };

struct Variavel
{
    QString nome;
    TipoVariavel tipo = TipoVariavel::Soma;
    QString campo; // summed field (money, integer or float)
    ReinicioVariavel reinicio = ReinicioVariavel::Relatorio;
    int nivelGrupo = 0;
};

struct Pagina
{
    double largura = 210, altura = 297; // millimetres (A4 portrait)
    double margemSuperior = 12, margemInferior = 15, margemEsquerda = 12, margemDireita = 12;
    double larguraUtil() const { return largura - margemEsquerda - margemDireita; }
    void paisagem()
    {
        largura = 297;
        altura = 210;
    }
    void retrato()
    {
        largura = 210;
        altura = 297;
    }
};

struct Relatorio
{
    Pagina pagina;
    Banda cabecalhoPagina{TipoBanda::CabecalhoPagina};
    Banda titulo{TipoBanda::Titulo};
    Banda detalhe{TipoBanda::Detalhe};
    Banda resumo{TipoBanda::Resumo};
    Banda rodapePagina{TipoBanda::RodapePagina};
    std::vector<Grupo> grupos; // outermost first
    std::vector<Variavel> variaveis;
    const MemTable* dados = nullptr; // visible rows in their current order; null = one empty row
    int limitePaginas = 0;           // 0 = no limit
    QString nomeDocumento;           // print job / PDF title
    QDateTime dataImpressao;         // invalid = now at layout time
    // Runs once before the layout (paper size, margins, texts that do not change per page).
    std::function<void(Relatorio&)> antesDeImprimir;
    // Spreadsheet captions by field name, for fields without a label beside them on their line
    // (columns under one page-header line, check boxes labelled on their right).
    QHash<QString, QString> legendas;

    // The band of a kind (group bands: of group 'nivel').
    Banda& banda(TipoBanda tipo, int nivel = 0);
};

// Shorthands for declaring elements (positions and sizes in millimetres within the band).
Elemento Texto(const QString& nome, double x, double y, const QString& texto, Fonte f = {},
               double largura = 0, Alinhamento a = Alinhamento::Esquerda);
Elemento Campo(const QString& campo, double x, double y, double largura, Fonte f = {},
               const QString& formato = {}, Alinhamento a = Alinhamento::Esquerda, bool brancoSeZero = false);
Elemento Memo(const QString& nome, double x, double y, double largura, double altura, Fonte f = {},
              const QString& campo = {});
Elemento ValorVariavel(const QString& variavel, double x, double y, double largura, Fonte f = {},
                       const QString& formato = {}, Alinhamento a = Alinhamento::Direita);
Elemento Linha(double x, double y, double largura, double espessura = 1);
Elemento Retangulo(double x, double y, double largura, double altura, double espessura = 1);
Elemento Caixa(const QString& campo, double x, double y, double lado = 3.5);
Elemento Sistema(const QString& nome, TipoSistema s, double x, double y, double largura, Fonte f = {},
                 Alinhamento a = Alinhamento::Esquerda);
Elemento Grafico(const QString& nome, double x, double y, double largura, double altura,
                 std::function<QChart*(const Contexto&)> constroi);

// The row and the variables a band handler sees.
class Contexto
{
public:
    const MemTable* tabela() const { return tabela_; }
    int linha() const { return linha_; } // visible row, -1 when none
    // The current row's value of a field (invalid when there is no such field or row).
    QVariant valor(const QString& campo) const;
    QString texto(const QString& campo) const; // as a plain string ("" when null)
    bool booleano(const QString& campo) const;
    Money dinheiro(const QString& campo) const;
    // The current value of a variable.
    QVariant variavel(const QString& nome) const;
    int pagina() const { return pagina_; }

private:
    friend class Paginacao;
    const MemTable* tabela_ = nullptr;
    int linha_ = -1;
    int pagina_ = 0;
    const std::vector<Variavel>* defs_ = nullptr;
    const std::vector<QVariant>* valores_ = nullptr;
};

// Formats a value with a classic display mask: numbers "###,##0.00" (pt-BR separators, blank
// when 'brancoSeZero' and zero), dates "dd/mm/yyyy", booleans "Sim"/"Não".
QString formataValor(const QVariant& v, const QString& formato, bool brancoSeZero);

// A laid-out item: everything resolved except the page numbers.
struct Item
{
    TipoElemento tipo = TipoElemento::Texto;
    QRectF retangulo; // millimetres on the page
    int fonte = 0;    // index into Documento::fontes
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebraLinha = false;
    QString texto;
    double espessura = 1;
    bool pontilhada = false;
    bool marcado = false;
    TipoSistema sistema = TipoSistema::DataImpressao;
    int imagem = -1;  // index into Documento::imagens
    int grafico = -1; // index into Documento::graficos
};

struct PaginaPronta
{
    std::vector<Item> itens;
};

struct Documento
{
    Pagina pagina;
    QString nomeDocumento;
    QDateTime dataImpressao;
    std::vector<Fonte> fontes;
    std::vector<QImage> imagens;
    // Charts are built while laying out (the row is known then); each scene holds its chart and
    // is rendered into the page on the device, so its texts stay texts in a PDF.
    std::vector<std::shared_ptr<QGraphicsScene>> graficos;
    std::vector<PaginaPronta> paginas;
    bool cancelado = false;

    int totalPaginas() const { return int(paginas.size()); }
    // Draws page 'indice' (0-based) filling the whole device page (paper without printer margins).
    void desenha(QPainter& p, int indice) const;
    // The text of every item of a page, top to bottom, left to right (tests, search).
    QStringList textos(int indice) const;
};

// Progress of the first pass: rows done, rows in all; returns false to cancel.
using Progresso = std::function<bool(int feitas, int total)>;

// The first pass. 'relatorio' is the model; its handlers may change its bands (they act on a
// copy of the bands made for this run, so the model stays as declared).
Documento Compoe(const Relatorio& relatorio, const Progresso& progresso = {});

// Millimetres to the device's pixels.
double mmParaPixels(double mm, double dpi);

} // namespace orv::rel
