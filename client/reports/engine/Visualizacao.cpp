/*
 * A print-preview dialog with a toolbar (print, save PDF, zoom, page label, close), a thumbnail
 * list and a scroll area with every page stacked vertically. Pages are rasterised on demand with
 * Documento::desenha at a dpi taken from the zoom, and cached by page index in small caches that
 * are emptied wholesale. The vertical scroll bar's value is the only record of the current page:
 * paginaAtual reads it, vaiParaPagina sets it and the label follows its changes. The dialog holds
 * the Documento through a shared_ptr, while the page widget and the thumbnail model keep plain
 * references to it.
 */
#include "reports/engine/Visualizacao.h"

#include "reports/engine/DialogoArquivo.h"
#include "reports/engine/Saidas.h"
#include "server/DataModule.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

namespace orv::rel {

namespace {

// Test hook: a non-empty path makes "Salvar PDF" write there without asking.
QString& arquivoPdfAutomatico()
{
    static QString a;
    return a;
}

// Also the left and top offset of the pages, so layout sizes and scroll positions all include it.
constexpr int Espaco = 12; // pixels between pages

QImage imagemPagina(const Documento& doc, int indice, double dpi)
{
    // At 96 dpi an A4 page becomes 794 x 1123 pixels.
    const QSize tam(qRound(mmParaPixels(doc.pagina.largura, dpi)),
                    qRound(mmParaPixels(doc.pagina.altura, dpi)));
    QImage img(tam, QImage::Format_RGB32);
    // Gives the image its resolution (96 dpi is about 3780 dots per metre), so desenha converts
    // millimetres at this dpi.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // RGB32 images start uninitialised, so the paper is whitened before drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    doc.desenha(p, indice);
    return img;
}

// Thumbnails drawn when the list asks for them (only the visible ones).
class ModeloMiniaturas : public QAbstractListModel
{
public:
    // Keeps only a reference; the dialog's shared_ptr must outlive this model, which the list view
    // owns.
    explicit ModeloMiniaturas(const Documento& doc, QObject* parent) : QAbstractListModel(parent), doc_(doc)
    {
    }
    int rowCount(const QModelIndex& pai) const override { return pai.isValid() ? 0 : doc_.totalPaginas(); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid()) return {};
        if (role == Qt::DisplayRole) return QString::number(i.row() + 1);
        if (role == Qt::DecorationRole) {
            auto it = cache_.find(i.row());
            if (it == cache_.end()) {
                // Thumbnails are drawn at 14 dpi (A4 is about 116 px wide). The cache is mutable
                // because data is const, and it is cleared wholesale once it holds more than 200.
                if (cache_.size() > 200) cache_.clear();
                it = cache_.emplace(i.row(), QPixmap::fromImage(imagemPagina(doc_, i.row(), 14))).first;
            }
            return it->second;
        }
        return {};
    }

private:
    const Documento& doc_;
    mutable std::map<int, QPixmap> cache_;
};

} // namespace

// The pages, one under the other; each is drawn when it becomes visible.
class PaginasWidget : public QWidget
{
public:
    PaginasWidget(const Documento& doc, QWidget* parent) : QWidget(parent), doc_(doc)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(pal);
        setZoom(1.0);
    }

    void setZoom(double z)
    {
        // Limited to 10%..400%. Cached images depend on the dpi, so they are dropped.
        zoom_ = std::clamp(z, 0.1, 4.0);
        cache_.clear();
        const QSize p = tamanhoPagina();
        // Width is one page plus a gap on each side. Height is the pages with a gap after each
        // plus a top gap, at least one page: 3 A4 pages at 100% give 3*(1123+12)+12 = 3417.
        resize(p.width() + 2 * Espaco, std::max(1, doc_.totalPaginas()) * (p.height() + Espaco) + Espaco);
        setMinimumSize(size());
        update();
    }
    double zoom() const { return zoom_; }
    // Includes the device pixel ratio so pages are sharp on high-DPI screens, while tamanhoPagina
    // stays in logical pixels.
    double dpi() const { return 96.0 * zoom_ * devicePixelRatioF(); }
    QSize tamanhoPagina() const
    {
        return QSize(qRound(mmParaPixels(doc_.pagina.largura, 96.0 * zoom_)),
                     qRound(mmParaPixels(doc_.pagina.altura, 96.0 * zoom_)));
    }
    int topoPagina(int i) const { return Espaco + i * (tamanhoPagina().height() + Espaco); }
    int paginaEm(int y) const
    {
        const int h = tamanhoPagina().height() + Espaco;
        // Subtracting half a gap counts the gap above a page as part of the page before it. The
        // result is clamped to existing pages: with 1135-pixel steps, y=1140 gives page 0.
        return std::clamp((y - Espaco / 2) / std::max(1, h), 0, std::max(0, doc_.totalPaginas() - 1));
    }
    // Counts rasterisations (cache misses), read through TVisualizacao::paginasDesenhadas.
    int desenhadas = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        const QSize tp = tamanhoPagina();
        // Only the pages crossing the exposed rectangle are drawn.
        const int primeira = paginaEm(e->rect().top());
        const int ultima = paginaEm(e->rect().bottom());
        for (int i = primeira; i <= ultima && i < doc_.totalPaginas(); ++i) {
            const QRect alvo(Espaco, topoPagina(i), tp.width(), tp.height());
            // A 3-pixel shadow, painted before the page covers most of it.
            p.fillRect(alvo.translated(3, 3), QColor(0x50, 0x50, 0x50));
            auto it = cache_.find(i);
            if (it == cache_.end()) {
                // At most about 13 full-size pages are kept before the cache is emptied.
                if (cache_.size() > 12) cache_.clear();
                QImage img = imagemPagina(doc_, i, dpi());
                // Marking the ratio lets drawImage map the high-resolution image back onto the
                // logical target rectangle.
                img.setDevicePixelRatio(devicePixelRatioF());
                it = cache_.emplace(i, std::move(img)).first;
                ++desenhadas;
            }
            p.drawImage(alvo, it->second);
        }
    }

private:
    const Documento& doc_;
    double zoom_ = 1.0;
    std::map<int, QImage> cache_;
};

TVisualizacao::TVisualizacao(std::shared_ptr<const Documento> doc, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc))
{
    setObjectName(QStringLiteral("ppPrintPreview"));
    setWindowTitle(doc_->nomeDocumento.isEmpty() ? QStringLiteral("Visualização") : doc_->nomeDocumento);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* barra = new QToolBar(this);
    auto* imprime = new QToolButton(barra);
    imprime->setObjectName(QStringLiteral("BotaoImprimir"));
    imprime->setText(QStringLiteral("Imprimir"));
    imprime->setToolTip(QStringLiteral("Envia o relatório para a impressora."));
    barra->addWidget(imprime);
    auto* pdf = new QToolButton(barra);
    pdf->setObjectName(QStringLiteral("BotaoPDF"));
    pdf->setText(QStringLiteral("Salvar PDF"));
    pdf->setToolTip(QStringLiteral("Grava o relatório em um arquivo PDF."));
    barra->addWidget(pdf);
    barra->addSeparator();
    comboZoom_ = new QComboBox(barra);
    comboZoom_->setObjectName(QStringLiteral("ComboZoom"));
    // Data -1 and -2 mark the fit modes; the other items carry their percentage.
    comboZoom_->addItem(QStringLiteral("Largura da página"), -1);
    comboZoom_->addItem(QStringLiteral("Página inteira"), -2);
    for (int z : {25, 50, 75, 100, 125, 150, 200, 300})
        comboZoom_->addItem(QStringLiteral("%1 %").arg(z), z);
    barra->addWidget(comboZoom_);
    barra->addSeparator();
    rotuloPagina_ = new QLabel(barra);
    rotuloPagina_->setObjectName(QStringLiteral("LabelPagina"));
    barra->addWidget(rotuloPagina_);
    auto* fechar = new QToolButton(barra);
    fechar->setObjectName(QStringLiteral("BotaoFechar"));
    fechar->setText(QStringLiteral("Fechar"));
    barra->addSeparator();
    barra->addWidget(fechar);

    miniaturas_ = new QListView(this);
    miniaturas_->setObjectName(QStringLiteral("Miniaturas"));
    miniaturas_->setModel(new ModeloMiniaturas(*doc_, miniaturas_));
    miniaturas_->setViewMode(QListView::IconMode);
    miniaturas_->setFlow(QListView::TopToBottom);
    miniaturas_->setWrapping(false);
    miniaturas_->setMovement(QListView::Static);
    miniaturas_->setUniformItemSizes(true);
    // Same 14 dpi as the thumbnails, so every item has the same size.
    miniaturas_->setIconSize(
        QSize(qRound(mmParaPixels(doc_->pagina.largura, 14)), qRound(mmParaPixels(doc_->pagina.altura, 14))));
    miniaturas_->setSpacing(6);
    miniaturas_->setFixedWidth(miniaturas_->iconSize().width() + 40);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("AreaPaginas"));
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    // The scroll area does not resize this widget; its size comes only from
    // PaginasWidget::setZoom.
    paginas_ = new PaginasWidget(*doc_, area_);
    area_->setWidget(paginas_);

    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(0, 0, 0, 0);
    meio->addWidget(miniaturas_);
    meio->addWidget(area_, 1);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(barra);
    lay->addLayout(meio, 1);

    connect(imprime, &QToolButton::clicked, this, &TVisualizacao::BotaoImprimeClick);
    connect(pdf, &QToolButton::clicked, this, &TVisualizacao::BotaoPdfClick);
    connect(fechar, &QToolButton::clicked, this, &QDialog::reject);
    // activated fires only on user choices, so setZoom's own setCurrentIndex does not call back
    // into this.
    connect(comboZoom_, &QComboBox::activated, this, [this](int i) {
        const int z = comboZoom_->itemData(i).toInt();
        if (z == -1)
            ajustaLargura();
        else if (z == -2)
            ajustaPagina();
        else
            setZoom(z);
    });
    connect(miniaturas_, &QListView::clicked, this, [this](const QModelIndex& i) { vaiParaPagina(i.row()); });
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { atualizaRotulo(); });
    resize(900, 700);
    setZoom(100);
}

void TVisualizacao::setZoom(double percentual)
{
    // Read before resizing, because the scroll value means a different page once the page height
    // changes.
    const int pagina = paginaAtual();
    paginas_->setZoom(percentual / 100.0);
    const int idx = comboZoom_->findData(qRound(percentual));
    // Fit modes give arbitrary percentages with no matching item; the combo then keeps its
    // selection.
    if (idx >= 0) comboZoom_->setCurrentIndex(idx);
    vaiParaPagina(pagina);
}

double TVisualizacao::zoom() const
{
    return paginas_->zoom() * 100.0;
}

void TVisualizacao::ajustaLargura()
{
    const double larguraMm96 = mmParaPixels(doc_->pagina.largura, 96.0);
    // A viewport 800 px wide and an A4 page (about 794 px at 96 dpi) give 100*(800-24)/794, about
    // 97.7%.
    setZoom(100.0 * (area_->viewport()->width() - 2 * Espaco) / larguraMm96);
}

void TVisualizacao::ajustaPagina()
{
    const double l = mmParaPixels(doc_->pagina.largura, 96.0), a = mmParaPixels(doc_->pagina.altura, 96.0);
    // The smaller of the width and height ratios, so the whole page fits.
    setZoom(100.0 * std::min((area_->viewport()->width() - 2 * Espaco) / l,
                             (area_->viewport()->height() - 2 * Espaco) / a));
}

void TVisualizacao::vaiParaPagina(int indice)
{
    // Shows the gap above the page at the top of the view; the scroll bar clamps values past its
    // maximum.
    area_->verticalScrollBar()->setValue(paginas_->topoPagina(std::max(0, indice)) - Espaco);
    atualizaRotulo();
}

int TVisualizacao::paginaAtual() const
{
    // Adding Espaco undoes the offset used in vaiParaPagina, so a position set there maps back to
    // the same page.
    return paginas_->paginaEm(area_->verticalScrollBar()->value() + Espaco);
}

int TVisualizacao::paginasDesenhadas() const
{
    return paginas_->desenhadas;
}

void TVisualizacao::atualizaRotulo()
{
    rotuloPagina_->setText(
        QStringLiteral("  Página %1 de %2  ").arg(paginaAtual() + 1).arg(doc_->totalPaginas()));
}

void TVisualizacao::setArquivoPdfAutomatico(const QString& arquivo)
{
    arquivoPdfAutomatico() = arquivo;
}

void TVisualizacao::BotaoImprimeClick()
{
    try {
        // Whether the dialog was cancelled does not matter here; only thrown errors are reported.
        Imprime(*doc_, this);
    } catch (const std::exception& e) {
        if (DM) DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
}

void TVisualizacao::BotaoPdfClick()
{
    QString arquivo = arquivoPdfAutomatico();
    if (arquivo.isEmpty()) {
        // The suggested file name uses the print date when one was fixed, else today.
        const QDate data = doc_->dataImpressao.isValid() ? doc_->dataImpressao.date() : QDate::currentDate();
        arquivo =
            EscolheArquivoRelatorio(this, QStringLiteral("Salvar como PDF"),
                                    NomeArquivoRelatorio(doc_->nomeDocumento, data, QStringLiteral("pdf")),
                                    QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), true);
        if (arquivo.isEmpty()) return;
        // Adds the extension when the user typed a name without it.
        if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
    }
    try {
        GravaPdf(*doc_, arquivo);
    } catch (const std::exception& e) {
        if (DM) DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
}

} // namespace orv::rel
