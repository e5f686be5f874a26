#pragma once
// The preview window: continuous pages in a scroll area, thumbnails beside them, zoom (100 %,
// page width, whole page and fixed steps), buttons to print (print dialog) and to save as PDF.
// Pages are drawn only when they come into view, from the laid-out document, so a report of
// thousands of pages opens as fast as one of a single page.
#include "reports/engine/Relatorio.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QListView;
class QScrollArea;
class QToolButton;

namespace orv::rel {

class PaginasWidget;

class TVisualizacao : public QDialog
{
    Q_OBJECT
public:
    explicit TVisualizacao(std::shared_ptr<const Documento> doc, QWidget* parent = nullptr);

    // Zoom in percent of the real size (100 = millimetres on the screen as on paper).
    void setZoom(double percentual);
    double zoom() const;
    void ajustaLargura(); // page width fills the view
    void ajustaPagina();  // a whole page fits the view
    void vaiParaPagina(int indice);
    int paginaAtual() const;
    int paginasDesenhadas() const; // pages rendered so far (lazy drawing)
    const Documento& documento() const { return *doc_; }

    // Tests: where "Salvar PDF" writes without asking (empty = ask with a file dialog).
    static void setArquivoPdfAutomatico(const QString& arquivo);

public slots:
    void BotaoImprimeClick();
    void BotaoPdfClick();

private:
    std::shared_ptr<const Documento> doc_;
    PaginasWidget* paginas_;
    QScrollArea* area_;
    QListView* miniaturas_;
    QComboBox* comboZoom_;
    QLabel* rotuloPagina_;
    void atualizaRotulo();
};

} // namespace orv::rel
