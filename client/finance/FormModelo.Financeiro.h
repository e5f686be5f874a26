#pragma once
// Browse forms of the financial registers.
//
// TModeloFinanceiro: the browse template with a period (GroupBox2, frData1 "a" frData2) searched
// with a parameterised query (FLAG, filter, branch, period) and, optionally, the "Quitação
// múltipla" marks (CheckQuitacao, the selection column qSelecao, TotalizaSelecao). The received
// and paid entries use it without marks.
//
// TModeloContas_Exclui: the browse form of open receivables or payables (a DefinicaoConta):
// insert, edit, single settlement in the side panel, batch settlement dialog, delete.
#include "Money.h"
#include "finance/Financeiro.Definicoes.h"
#include "registers/FormModelo.Cadastros.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QGroupBox;

namespace orv {

class TModeloConta_Quita2;

struct DefinicaoPeriodo
{
    QString titulo;     // " Informe o período de vencimento "
    int diasAntes = 15; // the period shown: today - diasAntes ... today + diasDepois
    int diasDepois = 15;
    QString campoValor;   // money field given "###,##0.00" after each search ("T06_Total")
    bool selecao = false; // "Quitação múltipla"
    QString campoSelecao; // marks: summed field ("T06_Valor"), earliest emission ("T06_Emissao")
    QString campoEmissao;
};

class TModeloFinanceiro : public TModeloCadastro
{
    Q_OBJECT
public:
    explicit TModeloFinanceiro(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    DBDateEdit* frData1;
    DBDateEdit* frData2;
    QCheckBox* CheckQuitacao; // hidden unless the register has marks and a search shows the grid
    Money vTotSelec;          // sum, count and earliest emission of the marked rows
    int vQtdSelec = 0;
    QDate v1Emissao;

    void FormShow() override;
    void BotaoFiltrarClick() override;
    void CheckQuitacaoClick();
    // A click on the selection column inverts the row's mark.
    void DBGrid1CellClick(const QModelIndex& indice);
    void TotalizaSelecao();
    // The selection column is shown.
    bool selecaoVisivel() const;

protected:
    void configuraPeriodo(const DefinicaoPeriodo& p);
    void Pesquisa() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    DefinicaoPeriodo periodo_;

private:
    void mostraSelecao(bool sim);
};

class TModeloContas_Exclui : public TModeloFinanceiro
{
    Q_OBJECT
public:
    TModeloContas_Exclui(const DefinicaoConta& d, QWidget* parent = nullptr);

    void FormShow() override;
    void BotaoIncluiClick() override;
    void BotaoAlteraClick() override;
    void BotaoConverteClick() override;
    void BotaoFecharSplitClick() override;
    const DefinicaoConta& conta() const { return conta_; }

protected:
    // The editors and the dialog of the register (the T06/T07 forms).
    std::function<TModelo_Inclui*(QWidget*)> criaInclui_;
    std::function<TModelo_Altera*(QWidget*)> criaAltera_, criaQuita1_;
    std::function<TModeloConta_Quita2*(QWidget*)> criaQuita2_;
    void defineFormularios(std::function<TModelo_Inclui*(QWidget*)> inclui,
                           std::function<TModelo_Altera*(QWidget*)> altera,
                           std::function<TModelo_Altera*(QWidget*)> quita1,
                           std::function<TModeloConta_Quita2*(QWidget*)> quita2);

private:
    void quitacaoMultipla();
    void quitacaoSimples();
    const DefinicaoConta& conta_;
};

} // namespace orv
