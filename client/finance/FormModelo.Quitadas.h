#pragma once
// The settled entries, written once for received (T06) and paid (T07) entries and given a
// DefinicaoQuitadas:
//
//   TModeloQuitadas_Exclui  browse by settlement period; delete          T06_RECEBI.Exclui, T07_PAGAS1.Exclui
//   TModeloQuitadas_AVista  cash editor: an entry inserted settled       T06_RECEBI.AVista, T07_PAGAS1.AVista
//   TModeloQuitadas_Altera  edit of a settled entry, amounts read-only   T06_RECEBI.Altera, T07_PAGAS1.Altera
//
// The record, its controls and its rules are those of the open entries (FormModelo.Contas,
// FuncTAB_ARECEB / FuncTAB_APAGAR).
#include "finance/FormModelo.Contas.h"
#include "finance/FormModelo.Financeiro.h"

namespace orv {

struct DefinicaoQuitadas
{
    const DefinicaoConta* conta = nullptr;      // the record: fields, FLAGs, rules, partner
    QString formExclui, formAVista, formAltera; // object names ("FormT06_RECEBI_Exclui" ...)
    QString caption;                            // tab caption
    QString prompt;
    QList<GridColumn> colunas;
    QString acaoInclui, acaoAltera, acaoExclui, acaoImprime;
    QString dicaImprime;
    QString classeListagem;
    int diasAntes = 30, diasDepois = 0; // the settlement period first shown
    bool recibo = false;                // receipts are offered (received entries)
    QString msgEdicao;                  // after an edit is saved
};

const DefinicaoQuitadas& ContasRecebidas();
const DefinicaoQuitadas& ContasPagas();

// ---- browse ------------------------------------------------------------------------------------
class TModeloQuitadas_Exclui : public TModeloFinanceiro
{
    Q_OBJECT
public:
    TModeloQuitadas_Exclui(const DefinicaoQuitadas& d, std::function<TModelo_Inclui*(QWidget*)> avista,
                           std::function<TModelo_Altera*(QWidget*)> altera, QWidget* parent = nullptr);

    void BotaoIncluiClick() override;
    void BotaoAlteraClick() override;
    void BotaoExcluiClick() override;
    const DefinicaoQuitadas& quitadas() const { return q_; }

private:
    const DefinicaoQuitadas& q_;
};

// ---- cash editor -------------------------------------------------------------------------------
class TModeloQuitadas_AVista : public TModelo_Inclui
{
    Q_OBJECT
public:
    TModeloQuitadas_AVista(const DefinicaoQuitadas& d, QWidget* parent = nullptr);

    CamposConta campos;
    void FormShow();
    void NovoRegistro() override;
    void frLookupFilialChange();
    void Frame_LookupPlaConfrLookupPlanoExit();
    void frJurosExit() { campos.recalculaTotal(); }
    void BotaoOKClick() override;

protected:
    bool focusNextPrevChild(bool proximo) override;

private:
    const DefinicaoQuitadas& q_;
    const DefinicaoConta& conta_;
    bool novoRegistro_ = false;
};

// ---- edit of a settled entry -------------------------------------------------------------------
class TModeloQuitadas_Altera : public TModelo_Altera
{
    Q_OBJECT
public:
    TModeloQuitadas_Altera(const DefinicaoQuitadas& d, QWidget* parent = nullptr);

    CamposConta campos;
    // After DSaltera is bound to the row: the choosers of the row's branch.
    void FormShow();
    void Frame_LookupPlaConfrLookupPlanoExit();
    void BotaoOKClick() override;

protected:
    bool focusNextPrevChild(bool proximo) override;

private:
    const DefinicaoQuitadas& q_;
    const DefinicaoConta& conta_;
};

} // namespace orv
