#pragma once
// TModeloCadastro, the browse form every register derives from: filter bar, result grid, button
// bar, and the side panel that covers the form and holds the insert and edit editors.
//
// A register declares itself (DefinicaoCadastro: prompt, columns, key, FLAG, routine name, menu
// actions, editors, box size) and overrides a handler only where its Part differs.
#include "widgets/DBControls.h"
#include "widgets/DBGrid.h"
#include "widgets/EnterAsTab.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

namespace orv {

class TModelo_Inclui;
class TModelo_Altera;

// Spreads the spare width over the grid's columns (integer arithmetic, 20 pixels left free).
void RedimensionaDBGrid(DBGrid* grid);
// Title-click sort: drops the index named after the field, then sorts descending when 'direcao'
// is empty (and sets it to "DESC"), ascending otherwise (and clears it). Moves to the first row.
void OrdenaPorTitulo(MemTable& tabela, const QString& campo, QString& direcao);
// Re-seats a cursor that ran past the last row: one step back and, unless that reached the first
// row, one step forward again. Errors are ignored.
void ReposicionaCursor(MemTable& tabela);

struct DefinicaoCadastro {
    QString nome;    // object name of the browse form ("FormT04_CLIENT_Exclui")
    QString caption; // tab caption ("Clientes")
    QString prompt;  // Label1
    QList<GridColumn> colunas;
    QString campoChave; // "T04_NumCliente"
    int flag = -1;      // query and delete FLAG; -1: no search of its own
    QString rotina;     // ROTINA of search and delete
    bool filtroObrigatorio = false; // a blank filter stops with the register's message
    QString acaoInclui, acaoAltera, acaoExclui, acaoImprime;
    QString dicaImprime;       // BotaoImprime hint (empty: no listing, the button stays hidden)
    QString classeListagem;    // the listing form's class in the form registry
    QSize caixaEditor;         // PanelBox
    std::function<TModelo_Inclui*(QWidget*)> criaInclui;
    std::function<TModelo_Altera*(QWidget*)> criaAltera;
    bool pesquisaAoRetornar = false; // branches and users search again before relocating
    // Fields that name the selected row under the delete question (default: the first text
    // column, the register's name).
    QStringList descricaoExclusao;
};

class TModeloCadastro : public QWidget {
    Q_OBJECT
public:
    explicit TModeloCadastro(QWidget* parent = nullptr);
    ~TModeloCadastro() override;

    // ---- layout --------------------------------------------------------------------------------
    QFrame* SplitView1;
    QFrame* PanelSplit;
    QLabel* PanelSplitCaption;
    QPushButton* BotaoFecharSplit;
    QFrame* PanelBox;
    QWidget* PanelCadastro;
    QWidget* PanelConsulta;
    QWidget* Panel2;
    QLabel* PanelFiltro0;
    QWidget* PanelFiltro1;
    QLabel* Label1;
    DBEdit* frFiltro;
    QWidget* PanelFiltro2;
    QPushButton* BotaoFiltrar;
    DBGrid* DBGrid1;
    QLabel* LblPesq;
    QWidget* Panel1;
    QPushButton* BotaoInclui;
    QPushButton* BotaoAltera;
    QPushButton* BotaoExclui;
    QPushButton* BotaoImprime;
    QPushButton* BotaoConverte;
    QPushButton* BotaoFechar;
    MemTable* MemTable1;
    DataSource* DSconsulta;
    EnterAsTab* JvEnterAsTab1;
    QString FDirecaoIndice;

    // Open even while the form's page is not the current one (isVisible would say no).
    bool splitAberto() const { return !SplitView1->isHidden(); }
    // True when no editor holds typed changes, or the clerk agrees to discard them
    // ("Descartar as alterações?", default "Não").
    bool confirmaDescarte();
    void abreSplit();
    void fechaSplit();
    // The editor now in the side panel (nullptr when none).
    QWidget* editorAtual() const { return editor_; }
    const DefinicaoCadastro& definicao() const { return def_; }

    // ---- handlers ------------------------------------------------------------------------------
    virtual void FormShow();
    virtual void BotaoFiltrarClick();
    virtual void BotaoIncluiClick();
    virtual void BotaoAlteraClick();
    virtual void BotaoExcluiClick();
    virtual void BotaoImprimeClick();
    virtual void BotaoConverteClick();
    virtual void BotaoFecharClick();
    virtual void BotaoFecharSplitClick();
    virtual void DBGrid1TitleClick(int coluna);
    void ConfiguraGrid();

protected:
    // Called by the register's constructor.
    void configura(const DefinicaoCadastro& def);
    // The register's query into MemTable1 (default: FLAG with the typed filter, deactivated
    // records included).
    virtual void Pesquisa();
    // Template steps the registers' handlers build on.
    void modeloBotaoFiltrarClick();
    void modeloBotaoIncluiClick();
    bool modeloBotaoAlteraClick(); // false: nothing selected (message shown)
    bool selecaoParaExclusao();    // false: nothing selected (message shown)
    // "Confirma a exclusão ?" (or 'pergunta') with what is deleted on the line below; default
    // button "Não", so an Enter typed by habit deletes nothing.
    bool confirmaExclusao(const QString& pergunta = QStringLiteral("Confirma a exclusão ?"));
    QString descricaoSelecionado() const;
    void modeloBotaoFecharSplitClick();
    // Opens the edit editor on the current row (steps 2 to 4 of the edit).
    void abreEdicao();
    // Shows an error with MyMessage and gives the focus back to the filter.
    void mostraErro(const std::exception& e);
    qint64 chaveAtual() const;
    // The version of the current row ("..._Versao" of the answer), sent with its deletion; none
    // when the register's rows carry no version.
    std::optional<qint64> versaoAtual() const;

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    DefinicaoCadastro def_;
    QPointer<QWidget> editor_;

private:
    void centraPanelBox();
    bool mostrado_ = false;
};

} // namespace orv
