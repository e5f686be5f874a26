#pragma once
// TFormT19_RECORR_Lancam: "Lançamentos Recorrentes". The branch's recurring receivables and
// payables (a rent, a fee, a subscription) in a grid; below it the editor of the chosen one (or a
// new one) with its next due dates, recomputed as the clerk types; at the bottom the occurrences
// the server did not create by itself (missed while nobody ran it, or refused by a rule such as a
// closed period), each waiting for the clerk's decision: create it, skip it with a reason, or
// postpone it to a later date.
//
// The server generates the occurrences (FLAG 75 templates, 77 the ones waiting and the
// decisions); opening the form or saving a template runs the generation, so what is due appears at
// once. The preview uses the same rule as the server (common/Recurrence.h).
#include "Recurrence.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace orv {

class DataSource;
class DBCalcEdit;
class DBDateEdit;
class DBGrid;
class EnterAsTab;
class MemTable;
class TFrame_LookupCCusto;
class TFrame_LookupClient;
class TFrame_LookupFornec;
class TFrame_LookupPlaCon;

class TFormT19_RECORR_Lancam : public QWidget
{
    Q_OBJECT
public:
    explicit TFormT19_RECORR_Lancam(QWidget* parent = nullptr);

    // The templates.
    DBGrid* GridModelos;
    MemTable* MemModelos;
    // The editor.
    QGroupBox* GroupEditor;
    QComboBox* ComboTipo; // A receber / A pagar
    TFrame_LookupClient* Frame_LookupClient;
    TFrame_LookupFornec* Frame_LookupFornec;
    TFrame_LookupPlaCon* Frame_LookupPlaCon;
    TFrame_LookupCCusto* Frame_LookupCCusto;
    QLineEdit* frDocumento;
    DBCalcEdit* frValor;
    QLineEdit* frHistorico;
    QLineEdit* frHistorico2;
    QComboBox* ComboFrequencia; // Mensal / A cada N dias / Semanal / Anual
    QSpinBox* frDia;            // day of the month, days between, or the year's day
    QComboBox* ComboDiaSemana;
    QComboBox* ComboMes;
    DBDateEdit* frInicio;
    QComboBox* ComboTermino; // Sem término / Até a data / Número de ocorrências
    DBDateEdit* frFim;
    QSpinBox* frQuantidade;
    QCheckBox* CheckFimDeSemana;
    QCheckBox* CheckAtivo;
    QListWidget* ListaPrevia; // the next due dates
    QPushButton* BotaoNovo;
    QPushButton* BotaoGravar;
    QPushButton* BotaoExcluir;
    QPushButton* BotaoOcorrencias; // what became of each occurrence of the template
    // The occurrences waiting for a decision.
    DBGrid* GridPendentes;
    MemTable* MemPendentes;
    QLabel* LabelPendentes;
    QPushButton* BotaoCriar;
    QPushButton* BotaoPular;
    QPushButton* BotaoAdiar;
    QPushButton* BotaoFechar;

    // The rule the editor holds now.
    Recurrence regra() const;
    qint64 modeloAtual() const { return chave_; }
    // The editor holds typed changes not saved yet.
    bool alterado() const { return alterado_; }

    void BotaoNovoClick();
    void BotaoGravarClick();
    void BotaoExcluirClick();
    void BotaoOcorrenciasClick();
    // The state of an occurrence in words.
    static QString textoEstado(int estado);
    void BotaoCriarClick();
    void BotaoPularClick();
    void BotaoAdiarClick();
    // Reads the templates and the waiting occurrences again.
    void carrega();

    // Tests: the reason typed for "Pular" and the date for "Adiar" (empty or invalid = cancelled);
    // unset shows the dialogs.
    static void setMotivoAutomatico(std::optional<QString> motivo);
    static void setDataAutomatica(std::optional<QDate> data);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool proximo) override;

private:
    void carregaModelos(qint64 escolher);
    void carregaPendentes();
    void mostraModelo(); // the grid's current template into the editor
    void tipoMudou();
    void frequenciaMudou();
    void atualizaPrevia();
    void atualizaBotoes();
    bool decide(const QString& acao, const QString& motivo, const QDate& para);
    // True when the editor may be emptied or replaced: nothing typed, or the clerk lets it go.
    bool confirmaDescarte();
    void mostraErro(const QString& texto);

    EnterAsTab* enterAsTab_;
    QList<QWidget*> ordemFoco_; // Tab and Enter go through these, in this order
    DataSource* dsModelos_;
    DataSource* dsPendentes_;
    QLabel* rotuloDia_;
    QLabel* rotuloParceiro_;
    qint64 chave_ = 0;  // the template in the editor (0: a new one)
    qint64 versao_ = 0; // its version as read
    QDate gerado_;      // the last date the server generated for it
    bool carregando_ = false;
    bool alterado_ = false;
    bool mostrado_ = false;
};

} // namespace orv
