#pragma once
// The bank and cash-flow reports: the cash flow still to happen and the one that happened, the
// movement of one account with its running balance, the balances of the accounts on a day, the
// transfers of an account, the transfer listing and the deleted transfers. One form class serves
// the seven; each report is its kind, which decides the filters, the body, the checks and the
// layout. The server sends the rows; the running balance, subtotals and totals are the report's
// own sums over them.
#include "reports/FormModelo.Relatorio.h"

class QCheckBox;
class QGroupBox;

namespace orv {

class DBDateEdit;
class TFrame_LookupBancos;
class TFrame_LookupFilial;

class TModeloBancos : public TModeloRelatorio
{
    Q_OBJECT
public:
    enum class Tipo { Fluxo1, Fluxo2, Movime, Saldos, Transf, ExcluiTransf, Transferencias };

    TModeloBancos(Tipo tipo, QWidget* parent = nullptr);

    QGroupBox* GroupBoxPeriodo;
    DBDateEdit* frData1;
    DBDateEdit* frData2 = nullptr;       // all but Saldos
    QCheckBox* CheckBox1 = nullptr;      // Incluir saldo anterior (flows, Movime)
    QCheckBox* CheckBox2 = nullptr;      // Subtotalizar por data (flows)
    QCheckBox* CheckAcumulado = nullptr; // all branches (flows)
    QGroupBox* GroupBoxFilial = nullptr;
    TFrame_LookupFilial* Frame_LookupFilial = nullptr;
    QGroupBox* GroupBoxBanco = nullptr;
    TFrame_LookupBancos* Frame_LookupBancos = nullptr;

    void FormShow() override;
    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
    // Fluxo2: a new branch offers its own accounts; all branches take the account away.
    void Frame_LookupFilialfrLookupFilialChange();
    void CheckAcumuladoClick();

    // The body of the report query from the filters.
    QString corpo() const;
    Tipo tipo() const { return tipo_; }

private:
    Tipo tipo_;
    bool mostraExclusao_ = true;
    bool fluxo() const { return tipo_ == Tipo::Fluxo1 || tipo_ == Tipo::Fluxo2; }
    bool todasFiliais() const;
    QString nomeConta() const;
    QString filialDaConta() const;
    void montaFluxo();
    void montaMovimento();
    void montaSaldos();
    void montaTransferenciasDaConta();
    void montaExcluidas();
    void montaTransferencias();
};

class TFormT10_BANCOS_Fluxo1 : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Fluxo1(QWidget* parent = nullptr);
};

class TFormT10_BANCOS_Fluxo2 : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Fluxo2(QWidget* parent = nullptr);
};

class TFormT10_BANCOS_Movime : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Movime(QWidget* parent = nullptr);
};

class TFormT10_BANCOS_Saldos : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Saldos(QWidget* parent = nullptr);
};

class TFormT10_BANCOS_Transf : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Transf(QWidget* parent = nullptr);
};

class TFormT12_EXCLUI_Transf : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT12_EXCLUI_Transf(QWidget* parent = nullptr);
};

class TFormT12_TRANSF_Relat1 : public TModeloBancos
{
    Q_OBJECT
public:
    explicit TFormT12_TRANSF_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
