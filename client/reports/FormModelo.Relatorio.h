#pragma once
// TModeloRelatorio: the template of every report form. It owns the report (ppReport1) with its
// page furniture (rules, system line, title, print date, "page n of m", footer), the filter area
// (ScrollBox), the four buttons and the three outputs: preview, printer, spreadsheet file.
//
// A derived form declares its filters (placed in ScrollBox), its Validacao (loads RelMemTable
// and returns true when the report may run), its bands and elements on ppReport1, and its band
// handlers; the buttons run Validacao first and the output only when it returned true.
//
//     class TFormT10_BANCOS_Relat1 : public TModeloRelatorio {
//         bool Validacao() override;                              // load RelMemTable
//         void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override
//         {
//             TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
//             b.elemento("ppRelator").texto = "Relação das Contas Bancárias";
//         }
//     };
#include "reports/engine/Relatorio.h"
#include "widgets/EnterAsTab.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class DBDateEdit;
class MemTable;
namespace rel {
class TVisualizacao;
}

class TModeloRelatorio : public QDialog
{
    Q_OBJECT
public:
    explicit TModeloRelatorio(QWidget* parent = nullptr);
    ~TModeloRelatorio() override;

    QFrame* Panel1;
    QPushButton* BotaoVisualiza;
    QPushButton* BotaoImprime;
    QPushButton* BotaoExcel;
    QPushButton* BotaoFechar;
    QFrame* Panel2;
    QScrollArea* ScrollBox;
    EnterAsTab* JvEnterAsTab1;
    rel::Relatorio ppReport1;
    MemTable* RelMemTable; // DM's shared report table

    // Adds a filter group (a group box, a frame) to the filter area, top to bottom.
    void adicionaFiltro(QWidget* w);
    // Adds the period filter: a box named 'nome' titled 'titulo' holding two date edits
    // ("frData1" 'separador' "frData2"), returned in 'de' and 'ate'.
    QGroupBox* adicionaPeriodo(const QString& nome, const QString& titulo, DBDateEdit*& de, DBDateEdit*& ate,
                               const QString& separador = QStringLiteral("a"));

    // Runs once, when the form is first shown (choosers loaded, defaults filled).
    virtual void FormShow() {}

    // The validation step: loads RelMemTable and binds the report; true when it may run.
    virtual bool Validacao() { return true; }

    virtual void BotaoVisualizaClick();
    virtual void BotaoImprimeClick();
    virtual void BotaoExcelClick();
    void BotaoFecharClick();

    virtual void ppReport1BeforePrint(rel::Relatorio& r);
    virtual void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
    virtual void ppReport1FooterBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);

    // The template's outputs, without the validation step.
    void Visualiza();
    void Imprime();
    void ExportaExcel();
    // Lays the report out (progress dialog with cancel for large reports); nullptr when cancelled.
    std::shared_ptr<rel::Documento> Compoe();
    // Validation step, layout and PDF file (print to file); false when the step refused.
    bool GravaPdf(const QString& arquivo);

    // The preview window while it is open (tests).
    rel::TVisualizacao* visualizacao() const { return visualizacao_; }

    // Tests: the name the save dialog returns (empty string = cancelled); unset shows the dialog.
    static void setArquivoExcelAutomatico(std::optional<QString> arquivo);

    // Margins and paper of the settings record: top margin T03_MargemSup (10 when unset).
    static int margemSuperiorConfig();
    static bool relTelaParcialConfig();
    static QString rodapeConfig();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool mostrado_ = false;
    void mostraErro(const QString& texto, QWidget* foco = nullptr);
    // The load of a validation step: runs 'consulta' (the report's query into RelMemTable) under
    // the wait cursor, refuses an empty answer with 'vazio', sorts by 'indice' and binds the table
    // to the report. A failure is shown with mostraErro and gives false.
    bool CarregaRelatorio(const std::function<void()>& consulta, const QString& vazio,
                          const QString& indice = QString());

private:
    QVBoxLayout* filtros_;
    rel::TVisualizacao* visualizacao_ = nullptr;
    bool compondo_ = false;
    void montaMoldura();
    void aplicaMargem();
};

} // namespace orv
