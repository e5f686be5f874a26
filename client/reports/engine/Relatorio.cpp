/*
 * Lays out and draws banded reports in two passes. Compoe hands a copy of the Relatorio to
 * Paginacao, which walks the MemTable rows once. On that walk it detects group breaks, accumulates
 * variables, measures bands and their stretching elements at a fixed 1200 dpi, and records
 * positioned items in millimetres on the pages of a Documento. Fonts, images and chart scenes are
 * pooled in the Documento and referenced by index. Documento::desenha then draws one page on any
 * QPainter device, converting millimetres with that device's dpi and filling in page numbers,
 * which are known only after the first pass. Contexto exposes the current row, page and variable
 * values to band handlers and elements.
 */
#include "reports/engine/Relatorio.h"

#include "Error.h"
#include "dataset/MemTable.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHash>
#include <QPainter>
#include <QtCharts/QChart>
#include <QGraphicsLayout>
#include <cmath>

namespace orv::rel {

namespace {

// Layout measures at the PDF resolution; the preview scales from it.
constexpr double DpiMedida = 1200.0;

// A small image per thread, created on first use, whose dots-per-metre (1200 / 0.0254 ≈ 47244)
// make QFontMetricsF measure at DpiMedida whatever the screen is.
QImage& dispositivoMedida()
{
    thread_local QImage img = [] {
        QImage i(8, 8, QImage::Format_ARGB32_Premultiplied);
        const int dpm = qRound(DpiMedida / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

double pxParaMm(double px)
{
    // Inverse of mmParaPixels at DpiMedida: 1200 px gives 25.4 mm.
    return px * 25.4 / DpiMedida;
}

// Esquerda and any other value fall through to AlignLeft.
int flagsAlinhamento(Alinhamento a)
{
    switch (a) {
    case Alinhamento::Centro:
        return Qt::AlignHCenter;
    case Alinhamento::Direita:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// Integer and double variants, or a Money value, count as numbers. Bool, strings and dates do not.
bool ehNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>();
    }
}

} // namespace

QFont fonteQt(const Fonte& f)
{
    // Common family names, matched case-insensitively, are mapped to the metric-compatible
    // Liberation fonts. Any other name is passed through as given.
    QString familia = f.nome;
    const QString chave = f.nome.toLower();
    if (chave == u"courier new" || chave == u"courier")
        familia = QStringLiteral("Liberation Mono");
    else if (chave == u"arial" || chave == u"helvetica")
        familia = QStringLiteral("Liberation Sans");
    else if (chave == u"times new roman")
        familia = QStringLiteral("Liberation Serif");
    QFont q(familia);
    q.setPointSizeF(f.pontos);
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    q.setUnderline(f.sublinhado);
    // Without hinting and kerning, glyph advances do not depend on the device resolution, so
    // widths measured in the first pass hold when drawn at another dpi.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    return q;
}

double mmParaPixels(double mm, double dpi)
{
    // For example, 25.4 mm at 300 dpi gives 300 px.
    return mm * dpi / 25.4;
}

Elemento* Banda::procura(const QString& nome)
{
    // The first element whose name matches case-insensitively wins. Returns null when none
    // matches.
    for (Elemento& e : elementos)
        if (e.nome.compare(nome, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

Elemento& Banda::elemento(const QString& nome)
{
    if (Elemento* e = procura(nome)) return *e;
    // Unlike procura, a missing name is an error, raised as Error.
    throw Error(QStringLiteral("Elemento '%1' não existe no relatório.").arg(nome));
}

namespace {

// An element of a kind, named and placed; the builders below add what is their own.
Elemento posiciona(TipoElemento tipo, const QString& nome, double x, double y, double largura,
                   double altura = 0)
{
    Elemento e;
    e.tipo = tipo;
    e.nome = nome;
    e.x = x;
    e.y = y;
    e.largura = largura;
    e.altura = altura;
    return e;
}

} // namespace

Elemento Texto(const QString& nome, double x, double y, const QString& texto, Fonte f, double largura,
               Alinhamento a)
{
    Elemento e = posiciona(TipoElemento::Texto, nome, x, y, largura);
    e.texto = texto;
    e.fonte = f;
    e.alinhamento = a;
    return e;
}

Elemento Campo(const QString& campo, double x, double y, double largura, Fonte f, const QString& formato,
               Alinhamento a, bool brancoSeZero)
{
    // The field name also serves as the element name, so procura finds a Campo by its field.
    Elemento e = posiciona(TipoElemento::Campo, campo, x, y, largura);
    e.campo = campo;
    e.fonte = f;
    e.formato = formato;
    e.alinhamento = a;
    e.brancoSeZero = brancoSeZero;
    return e;
}

Elemento Memo(const QString& nome, double x, double y, double largura, double altura, Fonte f,
              const QString& campo)
{
    // 'altura' is the starting height. Because estica is set, preparaBanda lets the memo grow to
    // fit its wrapped text and pushes lower elements down.
    Elemento e = posiciona(TipoElemento::Memo, nome, x, y, largura, altura);
    e.campo = campo;
    e.fonte = f;
    e.quebraLinha = true;
    e.estica = true;
    return e;
}

Elemento ValorVariavel(const QString& variavel, double x, double y, double largura, Fonte f,
                       const QString& formato, Alinhamento a)
{
    Elemento e = posiciona(TipoElemento::Variavel, variavel, x, y, largura);
    e.variavel = variavel;
    e.fonte = f;
    e.formato = formato;
    e.alinhamento = a;
    return e;
}

Elemento Linha(double x, double y, double largura, double espessura)
{
    Elemento e = posiciona(TipoElemento::Linha, {}, x, y, largura);
    e.espessura = espessura;
    return e;
}

Elemento Retangulo(double x, double y, double largura, double altura, double espessura)
{
    Elemento e = posiciona(TipoElemento::Retangulo, {}, x, y, largura, altura);
    e.espessura = espessura;
    return e;
}

Elemento Caixa(const QString& campo, double x, double y, double lado)
{
    // A square of side 'lado', named after the boolean field that ticks it.
    Elemento e = posiciona(TipoElemento::Caixa, campo, x, y, lado, lado);
    e.campo = campo;
    return e;
}

Elemento Sistema(const QString& nome, TipoSistema s, double x, double y, double largura, Fonte f,
                 Alinhamento a)
{
    Elemento e = posiciona(TipoElemento::Sistema, nome, x, y, largura);
    e.sistema = s;
    e.fonte = f;
    e.alinhamento = a;
    return e;
}

Elemento Grafico(const QString& nome, double x, double y, double largura, double altura,
                 std::function<QChart*(const Contexto&)> constroi)
{
    Elemento e = posiciona(TipoElemento::Grafico, nome, x, y, largura, altura);
    // The builder runs each time the band is placed, receiving the context of that row.
    e.grafico = std::move(constroi);
    return e;
}

Banda& Relatorio::banda(TipoBanda tipo, int nivel)
{
    switch (tipo) {
    case TipoBanda::CabecalhoPagina:
        return cabecalhoPagina;
    case TipoBanda::Titulo:
        return titulo;
    case TipoBanda::Detalhe:
        return detalhe;
    case TipoBanda::Resumo:
        return resumo;
    case TipoBanda::RodapePagina:
        return rodapePagina;
    case TipoBanda::CabecalhoGrupo:
        // Group levels are reached with at(), so a 'nivel' outside grupos throws
        // std::out_of_range.
        return grupos.at(size_t(nivel)).cabecalho;
    case TipoBanda::RodapeGrupo:
        return grupos.at(size_t(nivel)).rodape;
    }
    return detalhe;
}

QVariant Contexto::valor(const QString& campo) const
{
    // Returns an invalid QVariant when there is no table, the row is out of range, or the field is
    // unknown.
    if (!tabela_ || linha_ < 0 || linha_ >= tabela_->recordCount()) return {};
    const int c = tabela_->fieldIndex(campo);
    if (c < 0) return {};
    return tabela_->valueAt(linha_, c);
}

QString Contexto::texto(const QString& campo) const
{
    const QVariant v = valor(campo);
    if (!v.isValid() || v.isNull()) return {};
    // Money uses its own toString, dates use dd/MM/yyyy, and null gives an empty string.
    if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>().toString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

bool Contexto::booleano(const QString& campo) const
{
    return valor(campo).toBool();
}

Money Contexto::dinheiro(const QString& campo) const
{
    const QVariant v = valor(campo);
    if (v.userType() == qMetaTypeId<Money>()) return v.value<Money>();
    if (!v.isValid() || v.isNull()) return {};
    // Non-Money values are taken as whole units: 12 becomes 12 * Money::Scale units.
    return Money::fromUnits(v.toLongLong() * Money::Scale);
}

QVariant Contexto::variavel(const QString& nome) const
{
    if (!defs_ || !valores_) return {};
    // The index in defs_ is also the index into valores_; names match case-insensitively.
    for (size_t i = 0; i < defs_->size(); ++i)
        if ((*defs_)[i].nome.compare(nome, Qt::CaseInsensitive) == 0) return (*valores_)[i];
    return {};
}

QString formataValor(const QVariant& v, const QString& formato, bool brancoSeZero)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.userType() == qMetaTypeId<Money>()) {
        const Money m = v.value<Money>();
        if (brancoSeZero && m.isZero()) return {};
        // Money without a format uses the mask "###,##0.00". brancoSeZero blanks an exact zero.
        return m.format(formato.isEmpty() ? QStringView(u"###,##0.00") : QStringView(formato));
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::QDate: {
        QString f = formato.isEmpty() ? QStringLiteral("dd/mm/yyyy") : formato;
        // Date formats write month as "mm". Every "mm" becomes Qt's "MM", so "dd/mm/yyyy" becomes
        // "dd/MM/yyyy".
        return v.toDate().toString(f.replace(QStringLiteral("mm"), QStringLiteral("MM")));
    }
    case QMetaType::QDateTime: {
        QString f = formato.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : formato;
        // Only "mm/" is taken as the month, and "nn" as minutes. So "dd/mm/yyyy hh:nn:ss" becomes
        // "dd/MM/yyyy hh:mm:ss".
        f.replace(QStringLiteral("mm/"), QStringLiteral("MM/"))
            .replace(QStringLiteral("nn"), QStringLiteral("mm"));
        return v.toDateTime().toString(f);
    }
    default:
        break;
    }
    if (ehNumero(v)) {
        if (brancoSeZero && v.toDouble() == 0) return {};
        if (formato.isEmpty()) return v.toString();
        // With a format, numbers go through Money formatting: doubles via fromDouble, integers via
        // fromInt. Without one, they print as plain toString.
        if (v.typeId() == QMetaType::Double) return Money::fromDouble(v.toDouble()).format(formato);
        return Money::fromInt(v.toLongLong()).format(formato);
    }
    return v.toString();
}

// ---- first pass ----------------------------------------------------------------------------

class Paginacao
{
public:
    // The first pass. It runs once per Compoe: executa fills doc_ and moves it out.
    Paginacao(const Relatorio& modelo, const Progresso& progresso) : r_(modelo), progresso_(progresso) {}

    Documento executa()
    {
        // The report's handler runs first, on the copy, so its changes shape this run only.
        if (r_.antesDeImprimir) r_.antesDeImprimir(r_);
        doc_.pagina = r_.pagina;
        doc_.nomeDocumento = r_.nomeDocumento;
        doc_.dataImpressao = r_.dataImpressao.isValid() ? r_.dataImpressao : QDateTime::currentDateTime();
        tabela_ = r_.dados;
        valores_.assign(r_.variaveis.size(), QVariant());
        zeraVariaveis([](const Variavel&) { return true; });
        ctx_.tabela_ = tabela_;
        ctx_.defs_ = &r_.variaveis;
        // The context points into this object's own members, so the Paginacao must stay in place
        // while executa runs.
        ctx_.valores_ = &valores_;

        // Without a table the loop runs once, so title and detail bands print a single time. Field
        // values are then empty, because Contexto::valor checks for the table.
        const int total = tabela_ ? tabela_->recordCount() : 1;
        chaves_.assign(r_.grupos.size(), QVariant());
        colunasQuebra_.clear();
        for (const Grupo& g : r_.grupos)
            colunasQuebra_.push_back(tabela_ ? tabela_->fieldIndex(g.campoQuebra) : -1);

        ctx_.linha_ = total > 0 ? 0 : -1; // the first page's header sees the first row
        novaPagina();
        if (r_.titulo.visivel && r_.titulo.altura > 0) coloca(r_.titulo);
        for (int linha = 0; linha < total && !fim_; ++linha) {
            // Progress is reported every 256 rows. A callback returning false cancels the run:
            // footers and summary are skipped, but the open page is still closed.
            if (progresso_ && (linha % 256) == 0 && !progresso_(linha, total)) {
                doc_.cancelado = true;
                break;
            }
            processaLinha(linha, linha == 0);
        }
        if (!fim_ && !doc_.cancelado) {
            // The closing footers use the last placed row and are emitted innermost level first.
            ctx_.linha_ = ultimaLinha_;
            for (int n = int(r_.grupos.size()) - 1; n >= 0; --n)
                coloca(r_.grupos[size_t(n)].rodape);
            if (r_.resumo.visivel && (r_.resumo.altura > 0 || !r_.resumo.elementos.empty()))
                coloca(r_.resumo);
        }
        fechaPagina();
        // A final (total, total) call is made only when the run was not cancelled.
        if (progresso_ && !doc_.cancelado) progresso_(total, total);
        return std::move(doc_);
    }

private:
    Relatorio r_; // the run's own copy: handlers may change its bands
    Progresso progresso_;
    Documento doc_;
    // Null when the report has no data; every use checks it.
    const MemTable* tabela_ = nullptr;
    Contexto ctx_;
    std::vector<QVariant> valores_;
    // Last break key seen for each group level, compared against the next row.
    std::vector<QVariant> chaves_;
    // Column of each group's break field. It is -1 without a table or for an unknown field, giving
    // an invalid key that never differs after the first row.
    std::vector<int> colunasQuebra_;
    double y_ = 0;             // next free position on the page (mm from the page top)
    double limite_ = 0;        // where the page footer begins
    bool topoDePagina_ = true; // nothing but the page header placed yet
    bool fim_ = false;         // page limit reached
    // Last row whose detail band was placed, or -1 before any. Footers read it, and novaPagina
    // reprints group headers only once it is set.
    int ultimaLinha_ = -1;
    // Maps a font's description to its index in doc_.fontes.
    QHash<QString, int> indiceFonte_;

    double topo() const { return r_.pagina.margemSuperior; }
    double rodapeAltura() const { return r_.rodapePagina.visivel ? r_.rodapePagina.altura : 0; }

    template <typename F> void zeraVariaveis(F quais)
    {
        // Counters restart at int 0 and sums at a zero Money, so acumula always finds the type it
        // expects.
        for (size_t i = 0; i < r_.variaveis.size(); ++i)
            if (quais(r_.variaveis[i]))
                valores_[i] = r_.variaveis[i].tipo == TipoVariavel::Contagem ? QVariant(0)
                                                                             : QVariant::fromValue(Money());
    }

    void acumula(int linha)
    {
        for (size_t i = 0; i < r_.variaveis.size(); ++i) {
            const Variavel& v = r_.variaveis[i];
            if (v.tipo == TipoVariavel::Contagem) {
                // Counters increase on every row, even where the variable's field is null.
                valores_[i] = valores_[i].toInt() + 1;
                continue;
            }
            const int c = tabela_ ? tabela_->fieldIndex(v.campo) : -1;
            // Sums skip missing fields and null cells. The field's declared type picks how the
            // cell converts to Money.
            if (c < 0 || tabela_->isNullAt(linha, c)) continue;
            Money soma = valores_[i].value<Money>();
            const FieldType t = tabela_->fieldDef(c).type;
            if (t == FieldType::Money)
                soma += tabela_->moneyAt(linha, c);
            else if (t == FieldType::Float)
                soma += Money::fromDouble(tabela_->floatAt(linha, c));
            else
                soma += Money::fromInt(tabela_->intAt(linha, c));
            valores_[i] = QVariant::fromValue(soma);
        }
    }

    void processaLinha(int linha, bool primeira)
    {
        // Which group levels break at this row: the first level whose key changed, and all inner.
        int quebra = int(r_.grupos.size());
        std::vector<QVariant> novas(r_.grupos.size());
        for (size_t n = 0; n < r_.grupos.size(); ++n) {
            novas[n] = colunasQuebra_[n] >= 0 ? tabela_->valueAt(linha, colunasQuebra_[n]) : QVariant();
            if (quebra == int(r_.grupos.size()) && (primeira || novas[n] != chaves_[n])) quebra = int(n);
        }
        // Example with groups [branch, centre]: keys (A,1) then (A,2) give quebra = 1. The centre
        // footer is placed with the previous row, then the centre header with the new row, while
        // branch stays open. On the first row quebra is 0 and only headers are placed.
        if (!primeira && quebra < int(r_.grupos.size())) {
            ctx_.linha_ = ultimaLinha_;
            for (int n = int(r_.grupos.size()) - 1; n >= quebra && !fim_; --n)
                coloca(r_.grupos[size_t(n)].rodape);
        }
        ctx_.linha_ = linha;
        for (int n = quebra; n < int(r_.grupos.size()) && !fim_; ++n) {
            chaves_[size_t(n)] = novas[size_t(n)];
            // Resets the group-scoped variables of this level and of every inner level.
            zeraVariaveis([n](const Variavel& v) {
                return v.reinicio == ReinicioVariavel::Grupo && v.nivelGrupo >= n;
            });
            Grupo& g = r_.grupos[size_t(n)];
            // A new page is skipped when nothing but the page header is on the current page, so no
            // empty page appears. manterJunto measures the whole group and breaks only when it
            // would overflow.
            if (g.novaPagina && !topoDePagina_)
                novaPagina();
            else if (g.manterJunto && !topoDePagina_ && y_ + alturaGrupo(n, linha) > limite_)
                novaPagina();
            coloca(g.cabecalho);
        }
        if (fim_) return;
        // Accumulating before placing the detail lets the detail band show totals that include its
        // own row.
        acumula(linha);
        ctx_.linha_ = linha;
        coloca(r_.detalhe);
        ultimaLinha_ = linha;
    }

    // Height of group 'nivel' starting at 'linha': its header, its rows, its footer (and the inner
    // groups' bands), to decide whether it fits.
    double alturaGrupo(int nivel, int linha)
    {
        // Measuring moves ctx_.linha_ row by row so band handlers and stretching memos see each
        // row. The original row is restored before returning.
        const int total = tabela_ ? tabela_->recordCount() : 1;
        const int guardaLinha = ctx_.linha_;
        double h = alturaBanda(r_.grupos[size_t(nivel)].cabecalho);
        const QVariant chave = colunasQuebra_[size_t(nivel)] >= 0
                                   ? tabela_->valueAt(linha, colunasQuebra_[size_t(nivel)])
                                   : QVariant();
        int l = linha;
        for (; l < total; ++l) {
            if (colunasQuebra_[size_t(nivel)] >= 0 &&
                tabela_->valueAt(l, colunasQuebra_[size_t(nivel)]) != chave)
                break;
            ctx_.linha_ = l;
            h += alturaBanda(r_.detalhe);
            // Once the group exceeds the usable page height, counting further rows changes
            // nothing.
            if (h > limite_) break; // cannot fit on any page anyway
        }
        h += alturaBanda(r_.grupos[size_t(nivel)].rodape);
        ctx_.linha_ = guardaLinha;
        return h;
    }

    int fonte(const Fonte& f)
    {
        // Fonts with the same name, size and style share one index, which items store instead of
        // the font itself.
        const QString chave = QStringLiteral("%1|%2|%3%4%5")
                                  .arg(f.nome)
                                  .arg(f.pontos)
                                  .arg(f.negrito)
                                  .arg(f.italico)
                                  .arg(f.sublinhado);
        auto it = indiceFonte_.find(chave);
        if (it != indiceFonte_.end()) return *it;
        doc_.fontes.push_back(f);
        const int i = int(doc_.fontes.size()) - 1;
        indiceFonte_.insert(chave, i);
        return i;
    }

    QString textoDe(const Elemento& e)
    {
        switch (e.tipo) {
        case TipoElemento::Campo:
            return formataValor(ctx_.valor(e.campo), e.formato, e.brancoSeZero);
        case TipoElemento::Memo:
            // A Memo without a field shows its fixed text.
            return e.campo.isEmpty() ? e.texto : formataValor(ctx_.valor(e.campo), e.formato, e.brancoSeZero);
        case TipoElemento::Variavel:
            return formataValor(ctx_.variavel(e.variavel), e.formato, e.brancoSeZero);
        default:
            return e.texto;
        }
    }

    // Height a wrapped text needs within 'largura' millimetres.
    static double alturaTexto(const QString& texto, const Fonte& f, double largura)
    {
        QFont q = fonteQt(f);
        const QFontMetricsF fm(q, &dispositivoMedida());
        // Empty text needs no height. Otherwise the text is wrapped inside a box as wide as the
        // element and practically unbounded in height, and the measured height is converted to
        // millimetres.
        if (texto.isEmpty()) return 0;
        const double w = mmParaPixels(largura, DpiMedida);
        const QRectF b =
            fm.boundingRect(QRectF(0, 0, w, 1e9), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, texto);
        return pxParaMm(b.height());
    }

    static QString cortaNaLargura(const QString& texto, const Fonte& f, double largura)
    {
        const QFontMetricsF fm(fonteQt(f), &dispositivoMedida());
        const double w = mmParaPixels(largura, DpiMedida);
        qsizetype n = texto.size();
        // Drops characters from the end until the rest fits. This can reach an empty string.
        while (n > 0 && fm.horizontalAdvance(texto.left(n)) > w)
            --n;
        return texto.left(n);
    }

    // The font, made smaller when the text would be wider than 'largura' (not below 6 pt).
    static Fonte cabeNaLargura(const QString& texto, Fonte f, double largura)
    {
        // Shrinks in quarter points and re-measures. For example, a 10 pt text measuring 120 mm in
        // 100 mm gives floor(10 * 100 / 120 * 4) / 4 = 8.25 pt, then repeats until it fits or
        // reaches 6 pt.
        const double w = mmParaPixels(largura, DpiMedida);
        for (double largo = QFontMetricsF(fonteQt(f), &dispositivoMedida()).horizontalAdvance(texto);
             largo > w && f.pontos > 6;
             largo = QFontMetricsF(fonteQt(f), &dispositivoMedida()).horizontalAdvance(texto))
            f.pontos = std::max(6.0, std::floor(f.pontos * w / largo * 4) / 4);
        return f;
    }

    // Runs the handler and returns the band's height. A stretching element that grows pushes the
    // elements declared below it down by its growth, and the band with them.
    double preparaBanda(Banda& b)
    {
        // The handler may hide or change elements of this copy, so it runs before anything is
        // measured. Growths are cleared even for a hidden band, so stale ones never apply.
        if (b.antesDeImprimir) b.antesDeImprimir(b, ctx_);
        crescimentos_.clear();
        if (!b.visivel) return 0;
        double extra = 0;
        for (const Elemento& e : b.elementos) {
            if (!e.visivel || !e.estica) continue;
            const double medida = alturaTexto(textoDe(e), e.fonte, e.largura);
            // Growth is the measured text height minus the declared height. Its threshold is the
            // element's bottom edge.
            if (medida > e.altura) crescimentos_.push_back({&e, e.y + e.altura, medida - e.altura});
        }
        for (const Elemento& e : b.elementos)
            if (e.visivel) extra = std::max(extra, deslocamento(e) + (e.estica ? crescimentoDe(e) : 0));
        return b.altura + extra;
    }

    struct Crescimento
    {
        const Elemento* elemento;
        double limiar; // elements starting at or below this line move down
        double delta;
    };
    std::vector<Crescimento> crescimentos_;

    double deslocamento(const Elemento& e) const
    {
        double d = 0;
        // Moves take the largest growth above the element, not the sum. The 1e-6 tolerance catches
        // elements placed exactly on the threshold.
        for (const Crescimento& c : crescimentos_)
            if (c.elemento != &e && e.y >= c.limiar - 1e-6) d = std::max(d, c.delta);
        return d;
    }
    double crescimentoDe(const Elemento& e) const
    {
        for (const Crescimento& c : crescimentos_)
            if (c.elemento == &e) return c.delta;
        return 0;
    }

    double alturaBanda(const Banda& modelo)
    {
        // Measuring works on a copy, so handler changes are discarded, but crescimentos_ is
        // overwritten. coloca prepares again before drawing.
        Banda b = modelo;
        return preparaBanda(b);
    }

    void coloca(const Banda& modelo)
    {
        if (fim_) return;
        // Each placement starts again from the model, so a handler's changes affect only this
        // placement.
        Banda b = modelo;
        const double h = preparaBanda(b);
        // Hidden bands, and bands with no height and no elements, take no space.
        if (!b.visivel || (h <= 0 && b.elementos.empty())) return;
        // Page header and footer bands never trigger a break. A band too tall for an otherwise
        // empty page is drawn anyway, so it cannot loop on new pages.
        if (b.tipo != TipoBanda::CabecalhoPagina && b.tipo != TipoBanda::RodapePagina &&
            y_ + h > limite_ + 1e-6 && !topoDePagina_) {
            const std::vector<Crescimento> guarda = crescimentos_; // the new page's header prepares its own
            novaPagina();
            if (fim_) return;
            // novaPagina places the page header, which prepares its own band and replaces the
            // growths of the band being placed.
            crescimentos_ = guarda;
        }
        desenhaBanda(b, y_, h);
        y_ += h;
        // Only the page header leaves the page counted as empty.
        if (b.tipo != TipoBanda::CabecalhoPagina) topoDePagina_ = false;
    }

    // Lays out the band prepared last (preparaBanda), so its growths apply.
    void desenhaBanda(const Banda& b, double topoBanda, double)
    {
        // Items always go to the last page, which is why fechaPagina must run before a new page is
        // appended.
        PaginaPronta& pg = doc_.paginas.back();
        const double x0 = r_.pagina.margemEsquerda;
        for (const Elemento& e : b.elementos) {
            if (!e.visivel) continue;
            Item it;
            it.tipo = e.tipo;
            it.alinhamento = e.alinhamento;
            // A Memo always wraps, whatever its quebraLinha flag says.
            it.quebraLinha = e.quebraLinha || e.tipo == TipoElemento::Memo;
            it.espessura = e.espessura;
            it.pontilhada = e.pontilhada;
            it.fonte = fonte(e.fonte);
            const double altura = e.altura + (e.estica ? crescimentoDe(e) : 0);
            // Positions include the left margin, the band's top and any push from elements that
            // grew above.
            it.retangulo = QRectF(x0 + e.x, topoBanda + e.y + deslocamento(e), e.largura, altura);
            switch (e.tipo) {
            case TipoElemento::Sistema:
                it.sistema = e.sistema;
                break;
            case TipoElemento::Caixa:
                it.marcado = e.campo.isEmpty() ? e.marcado : ctx_.booleano(e.campo);
                break;
            case TipoElemento::Imagem:
                // Empty images produce no item. Each placement appends its own copy to
                // doc_.imagens.
                if (e.imagem.isNull()) continue;
                doc_.imagens.push_back(e.imagem);
                it.imagem = int(doc_.imagens.size()) - 1;
                break;
            case TipoElemento::Grafico:
                it.grafico = desenhaGrafico(e, it.retangulo);
                if (it.grafico < 0) continue;
                break;
            case TipoElemento::Linha:
            case TipoElemento::Retangulo:
                break;
            default:
                it.texto = textoDe(e);
                // Empty texts produce no item, so blank fields leave nothing on the page.
                if (it.texto.isEmpty()) continue;
                // Shrinking changes only the font index. Cutting runs after it and measures with
                // the element's declared font.
                if (e.reduzParaCaber && e.largura > 0) it.fonte = fonte(cabeNaLargura(it.texto, e.fonte, e.largura));
                if (e.cortaTexto && e.largura > 0) it.texto = cortaNaLargura(it.texto, e.fonte, e.largura);
            }
            pg.itens.push_back(std::move(it));
        }
    }

    // Charts keep millimetre-based scene units (1 mm = 4 units keeps their fonts legible).
    int desenhaGrafico(const Elemento& e, const QRectF& mm)
    {
        // A missing builder, or one returning null, produces no item. At 4 units per mm, a 50 x 30
        // mm area becomes a 200 x 120 scene.
        if (!e.grafico) return -1;
        QChart* chart = e.grafico(ctx_);
        if (!chart) return -1;
        auto cena = std::make_shared<QGraphicsScene>();
        const QRectF area(0, 0, mm.width() * 4, mm.height() * 4);
        cena->addItem(chart); // the scene owns the chart
        chart->setGeometry(area);
        // Laid out now, not at the next event loop: what follows the plot area (marks placed by
        // the builder) is in place when the page is drawn.
        if (QGraphicsLayout* l = chart->layout()) l->activate();
        cena->setSceneRect(area);
        // Cached items would reach the page as pictures; drawn directly, texts stay texts.
        for (QGraphicsItem* item : cena->items())
            item->setCacheMode(QGraphicsItem::NoCache);
        // Scenes are held by shared_ptr, so copies of the Documento share them.
        doc_.graficos.push_back(std::move(cena));
        return int(doc_.graficos.size()) - 1;
    }

    void fechaPagina()
    {
        // Nothing happens before the first page exists.
        if (doc_.paginas.empty()) return;
        if (r_.rodapePagina.visivel && r_.rodapePagina.altura > 0) {
            Banda b = r_.rodapePagina;
            const double h = preparaBanda(b);
            // The footer is anchored to the bottom margin, so one that grows extends upward, not
            // past the margin.
            if (b.visivel) desenhaBanda(b, r_.pagina.altura - r_.pagina.margemInferior - h, h);
        }
    }

    void novaPagina()
    {
        // A positive limitePaginas caps the pages. Reaching it sets fim_, after which every coloca
        // does nothing.
        if (r_.limitePaginas > 0 && int(doc_.paginas.size()) >= r_.limitePaginas) {
            fim_ = true;
            return;
        }
        // The previous page gets its footer before the new page becomes the target of
        // desenhaBanda.
        fechaPagina();
        doc_.paginas.emplace_back();
        ctx_.pagina_ = int(doc_.paginas.size());
        zeraVariaveis([](const Variavel& v) { return v.reinicio == ReinicioVariavel::Pagina; });
        y_ = topo();
        // The usable area ends above the footer's declared height. A footer that grows is not
        // taken into account here.
        limite_ = r_.pagina.altura - r_.pagina.margemInferior - rodapeAltura();
        topoDePagina_ = true;
        if (r_.cabecalhoPagina.visivel) coloca(r_.cabecalhoPagina);
        // Groups that keep their header on continued pages.
        for (size_t n = 0; n < r_.grupos.size() && ultimaLinha_ >= 0; ++n)
            if (r_.grupos[n].reimprimeCabecalho) coloca(r_.grupos[n].cabecalho);
        // Reset after the headers, so reprinted group headers still count as the top of the page
        // and do not cause another break.
        topoDePagina_ = true;
    }
};

// The model is copied into the Paginacao, so the caller's Relatorio is never changed by handlers.
Documento Compoe(const Relatorio& relatorio, const Progresso& progresso)
{
    Paginacao p(relatorio, progresso);
    return p.executa();
}

// ---- second pass -----------------------------------------------------------------------------

void Documento::desenha(QPainter& p, int indice) const
{
    // Indices outside the document are ignored.
    if (indice < 0 || indice >= totalPaginas()) return;
    QPaintDevice* dev = p.device();
    const double dpiX = dev->logicalDpiX(), dpiY = dev->logicalDpiY();
    // Millimetres convert per axis with the device's logical dpi, so the same Documento fits a
    // preview or a PDF writer.
    auto rx = [&](double mm) { return mmParaPixels(mm, dpiX); };
    auto ry = [&](double mm) { return mmParaPixels(mm, dpiY); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    std::vector<QFont> fontes;
    fontes.reserve(this->fontes.size());
    for (const Fonte& f : this->fontes)
        fontes.push_back(fonteQt(f));
    const QString total = QString::number(totalPaginas());
    for (const Item& it : paginas[size_t(indice)].itens) {
        const QRectF r(rx(it.retangulo.x()), ry(it.retangulo.y()), rx(it.retangulo.width()),
                       ry(it.retangulo.height()));
        switch (it.tipo) {
        case TipoElemento::Linha: {
            QPen pen(Qt::black);
            // Thickness is in points: at 1200 dpi, 1 pt gives a pen 1200 / 72 ≈ 16.7 px wide.
            pen.setWidthF(it.espessura * dpiY / 72.0);
            pen.setCapStyle(Qt::FlatCap);
            if (it.pontilhada) pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            // A line runs along the top edge of its rectangle.
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            break;
        }
        case TipoElemento::Retangulo: {
            QPen pen(Qt::black);
            pen.setWidthF(it.espessura * dpiY / 72.0);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        }
        case TipoElemento::Caixa: {
            QPen pen(Qt::black);
            pen.setWidthF(0.75 * dpiY / 72.0);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double lado = std::min(r.width(), r.height());
            const QRectF q(r.left(), r.top(), lado, lado);
            p.drawRect(q);
            if (it.marcado) {
                // The tick is an X inset by 20% of the side on each corner.
                const double m = lado * 0.2;
                p.drawLine(q.topLeft() + QPointF(m, m), q.bottomRight() - QPointF(m, m));
                p.drawLine(q.topRight() + QPointF(-m, m), q.bottomLeft() + QPointF(m, -m));
            }
            break;
        }
        case TipoElemento::Imagem:
            p.drawImage(r, imagens[size_t(it.imagem)]);
            break;
        case TipoElemento::Grafico: {
            QGraphicsScene& cena = *graficos[size_t(it.grafico)];
            // The scene is stretched onto the item's rectangle without keeping its aspect.
            cena.render(&p, r, cena.sceneRect(), Qt::IgnoreAspectRatio);
            break;
        }
        default: {
            QString texto = it.texto;
            // System texts are filled in only now, when the page index and total are known.
            if (it.tipo == TipoElemento::Sistema) {
                switch (it.sistema) {
                case TipoSistema::DataImpressao:
                    texto = dataImpressao.date().toString(QStringLiteral("dd/MM/yyyy"));
                    break;
                case TipoSistema::PaginaDeTotal:
                    texto = QStringLiteral("Página %1 de %2").arg(indice + 1).arg(total);
                    break;
                case TipoSistema::Pagina:
                    texto = QString::number(indice + 1);
                    break;
                case TipoSistema::TotalPaginas:
                    texto = total;
                    break;
                }
            }
            p.setFont(fontes[size_t(it.fonte)]);
            p.setPen(Qt::black);
            int flags = flagsAlinhamento(it.alinhamento) | Qt::AlignTop;
            if (it.quebraLinha)
                flags |= Qt::TextWordWrap;
            else
                flags |= Qt::TextDontClip;
            QRectF alvo = r;
            // A non-wrapping text with no width is drawn from a zero-width rectangle without
            // clipping, so it serves as an anchor for the alignment.
            if (!it.quebraLinha && r.width() <= 0) alvo.setWidth(0);
            if (it.quebraLinha) flags |= Qt::TextDontClip;
            p.drawText(alvo, flags, texto);
        }
        }
    }
    // Restores the painter state saved above, so callers keep their own pen, font and hints.
    p.restore();
}

QStringList Documento::textos(int indice) const
{
    QStringList out;
    if (indice < 0 || indice >= totalPaginas()) return out;
    std::vector<const Item*> itens;
    for (const Item& it : paginas[size_t(indice)].itens)
        if (!it.texto.isEmpty() || it.tipo == TipoElemento::Sistema) itens.push_back(&it);
    // Items read top to bottom, then left to right. Tops within 0.01 mm count as one line, and the
    // stable sort keeps the layout order of items at the same position.
    std::stable_sort(itens.begin(), itens.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->retangulo.y() - b->retangulo.y()) > 0.01) return a->retangulo.y() < b->retangulo.y();
        return a->retangulo.x() < b->retangulo.x();
    });
    for (const Item* it : itens)
        out << it->texto;
    return out;
}

} // namespace orv::rel
