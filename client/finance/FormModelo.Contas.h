#pragma once
// The editors of receivables and payables, written once and given a DefinicaoConta:
//
//   TModeloConta_Inclui  insert editor (instalments, remembered choices)      T06_ARECEB.Inclui,
//   T07_APAGAR.Inclui TModeloConta_Altera  edit editor of an open entry T06_ARECEB.Altera, T07_APAGAR.Altera
//   TModeloConta_Quita1  single settlement (interest/discount, partial)       T06_ARECEB.Quita1,
//   T07_APAGAR.Quita1 TModeloConta_Quita2  batch settlement dialog T06_ARECEB.Quita2, T07_APAGAR.Quita2
//
// MontaConta builds the controls of any of them (and of other editors of the same record, such
// as the cash editors) on a TModeloEditor, chosen by OpcoesConta.
#include "finance/Financeiro.Definicoes.h"
#include "registers/FormModelo.Alteracao.h"
#include "registers/FormModelo.Inclusoes.h"
#include "widgets/EnterAsTab.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLineEdit;

namespace orv {

class DBLookupCombo;
class TFrame_LookupBase;
class TFrame_LookupFilial;
class TFrame_LookupPlaCon;
class TFrame_LookupCCusto;
class TFrame_LookupBancos;

struct OpcoesConta
{
    bool parcelas = false;      // instalment group (qParcelas, qPeriodic): insert editor
    bool parcela = false;       // frParcela (T.._Parcela, mask "999/999")
    bool datasTexto = false;    // emission and due date as read-only text boxes (written by the browse)
    bool filialSimples = false; // branch as a plain disabled combo over DM's branches, not a frame
    bool quitacao = false; // frQuitacao and the settlement group (frJuros, frTotal, amount, bank, cheque)
    bool quitadoLigado =
        false; // frTotal / amount box bound to T.._Total / the amount field (settled entries)
};

// The controls of the record; members not built for the chosen options stay null.
struct CamposConta
{
    const DefinicaoConta* def = nullptr;
    DBCalcEdit* frValor = nullptr;
    DBDateEdit* frEmissao = nullptr; // date edits (datasTexto false)
    DBDateEdit* frVencimento = nullptr;
    QLineEdit* frEmissaoTexto =
        nullptr; // read-only boxes (datasTexto true; object names frEmissao, frVencimento)
    QLineEdit* frVencimentoTexto = nullptr;
    DBEdit* frDocumento = nullptr;
    DBEdit* frParcela = nullptr;
    DBDateEdit* frQuitacao = nullptr;
    TFrame_LookupFilial* FrameLookupFilial = nullptr; // filialSimples false
    DBLookupCombo* frLookupFilial = nullptr;          // the branch combo either way
    TFrame_LookupBase* FrameParceiro = nullptr;       // Frame_LookupClient or Frame_LookupFornec
    DBLookupCombo* frLookupParceiro = nullptr;        // frLookupCliente / frLookupFornec
    TFrame_LookupPlaCon* FrameLookupPlaCon = nullptr;
    TFrame_LookupCCusto* FrameLookupCCusto = nullptr;
    DBEdit* frObs2 = nullptr; // second history line ("frObs2" in the insert editor, "frObs" elsewhere)
    DBSpinEdit* frQtdParcelas = nullptr;
    DBSpinEdit* frPeriodic = nullptr;
    DBCalcEdit* frJuros = nullptr;
    DBCalcEdit* frTotal = nullptr;
    DBCalcEdit* frQuitado = nullptr; // frRecebido / frPago
    TFrame_LookupBancos* FrameLookupBancos = nullptr;
    DBSpinEdit* frCheque = nullptr; // payables
    // The order in which Enter and Tab walk the controls (left group, right group, history, the
    // instalment or settlement group, OK). Kept here rather than in Qt's focus chain, which does not
    // move a lookup combo together with its edit box.
    QList<QWidget*> ordemFoco;

    // AtivaFiltro of the partner, chart and cost-centre frames with a branch and an operation
    // ("Inclui", "Altera"); the chart frame takes the register's account type.
    void filtraDependentes(const QString& filial, const QString& operacao) const;
    // The edit editors' refilter for the record's branch: the choosers keep the record's partner,
    // account and cost centre ("Altera"), and the bank chooser, when there is one, its bank among
    // the active accounts ("Inclui").
    void refiltraMantendoEscolhas(const QString& filial) const;
    // The T09_Obs of the chosen chart account ("" when none is chosen).
    QString historicoPadrao() const;
    // The partner chooser's text into T04_Cliente / T05_Fornecedor of 't'.
    void copiaNomeParceiro(MemTable& t) const;
    // frTotal and the amount box := frValor + frJuros (frJurosExit).
    void recalculaTotal() const;
    // Less paid than the total: the partial question; declined, the focus goes back to the amount.
    bool confirmaParcial(QWidget* dono) const;
    // The row as settled: partner's name and amount paid, posted, then the entry's and the
    // settlement's rules.
    void preparaQuitacao(MemTable& t) const;
};

CamposConta MontaConta(TModeloEditor& ed, const DefinicaoConta& d, const OpcoesConta& op);
// The save declaration of an editor of the record: its histories in the name field, the register's
// validation; the FLAG it writes through ('flag' < 0: the register's own).
DefinicaoEditor DefinicaoEditorConta(const DefinicaoConta& d, int flag = -1);

// The receipt question after a receivable settlement: on Yes the receipt form (when the program
// has it) opens prefilled and modal; without it the user is told that receipts are not available.
struct DadosRecibo
{
    QDate data;
    QString referente, referente1, nome, documento;
    Money valor;
};
void ImprimeRecibo(QWidget* dono, const QString& classeRecibo, const QString& pergunta, const DadosRecibo& r);
inline const QString& MsgReciboIndisponivel()
{
    static const QString s = QStringLiteral("A emissão de recibos ainda não está disponível nesta versão.");
    return s;
}

// ---- insert editor ----------------------------------------------------------------------------
class TModeloConta_Inclui : public TModelo_Inclui
{
    Q_OBJECT
public:
    TModeloConta_Inclui(const DefinicaoConta& d, QWidget* parent = nullptr);

    CamposConta campos;
    // Choices of the last record saved by this editor (0 until then).
    int vRepeteParceiro = 0, vRepetePlano = 0, vRepeteCCusto = 0, vRepeteFilial = 0;

    void NovoRegistro() override;
    void frLookupFilialChange();
    void Frame_LookupPlaConfrLookupPlanoExit();

protected:
    bool focusNextPrevChild(bool proximo) override;
    void PreparaGravacao() override;
    void RegistroGravado() override;
    const DefinicaoConta& conta_;

private:
    bool novoRegistro_ = false;
};

// ---- edit editor of an open entry -------------------------------------------------------------
class TModeloConta_Altera : public TModelo_Altera
{
    Q_OBJECT
public:
    TModeloConta_Altera(const DefinicaoConta& d, QWidget* parent = nullptr);

    CamposConta campos;
    // After DSaltera is bound to the row: the choosers of the record's branch.
    virtual void FormShow();
    void frLookupFilialChange();
    void Frame_LookupPlaConfrLookupPlanoExit();

protected:
    bool focusNextPrevChild(bool proximo) override;
    void PreparaGravacao() override;
    const DefinicaoConta& conta_;
};

// ---- single settlement ------------------------------------------------------------------------
class TModeloConta_Quita1 : public TModelo_Altera
{
    Q_OBJECT
public:
    TModeloConta_Quita1(const DefinicaoConta& d, QWidget* parent = nullptr);

    CamposConta campos;
    virtual void FormShow();
    void frJurosExit() { campos.recalculaTotal(); }
    void BotaoOKClick() override;
    const DefinicaoConta& conta() const { return conta_; }

protected:
    bool focusNextPrevChild(bool proximo) override;
    const DefinicaoConta& conta_;
};

// ---- batch settlement -------------------------------------------------------------------------
class TModeloConta_Quita2 : public QDialog
{
    Q_OBJECT
public:
    TModeloConta_Quita2(const DefinicaoConta& d, QWidget* parent = nullptr);

    QLineEdit* frQtd;
    DBCalcEdit* frTotal;
    DBDateEdit* frQuitacao;
    TFrame_LookupBancos* FrameLookupBancos;
    DBSpinEdit* frCheque = nullptr; // payables
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;
    MemTable* MemQuitacao;
    QDate v1Emissao;

    // What the browse form gives: the marked rows' count and sum.
    void defineSelecao(int quantidade, Money total);
    void FormShow();
    void BotaoOKClick();
    void BotaoFecharClick() { reject(); }
    // Bank, date (and cheque) into every marked row; the table is left filtered on the marks.
    void PreparaQuitacao();

protected:
    void showEvent(QShowEvent* e) override;
    bool focusNextPrevChild(bool proximo) override;

private:
    const DefinicaoConta& conta_;
    int tag_ = 0;
    bool mostrado_ = false;
};

} // namespace orv
