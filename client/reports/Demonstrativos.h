#pragma once
// The financial statements: the amounts settled per chart account of a month, a semester or a
// year, grouped by account type with a subtotal per type and the final figure. One form class
// serves the three; each is a declaration of its period.
//
// The server sends one row per account (monthly, annual) or per account and month of settlement
// (semester). The semester statement spreads each row's amount into the column of its month
// (MEM_Mes1..MEM_Mes6, January and July in the first) and into MEM_Total in the report table
// itself, so the printed columns and the spreadsheet carry the same figures.
#include "reports/FormModelo.Relatorio.h"

class QCheckBox;
class QGroupBox;

namespace orv {

class DBSpinEdit;
class TFrame_LookupBancos;
class TFrame_LookupCCusto;
class TFrame_LookupFilial;

class TModeloDemonstrativo : public TModeloRelatorio
{
    Q_OBJECT
public:
    enum class Periodo { Mensal, Semestral, Anual };
    TModeloDemonstrativo(Periodo periodo, QWidget* parent = nullptr);

    DBSpinEdit* frMes = nullptr;       // monthly
    DBSpinEdit* frSemestre = nullptr;  // semester
    DBSpinEdit* frAno;
    QCheckBox* CheckBox1 = nullptr;    // Incluir saldo anterior (monthly)
    QCheckBox* CheckAcumulado;         // all branches
    QGroupBox* GroupBoxPeriodo;
    QGroupBox* GroupBoxFilial;
    QGroupBox* GroupBoxBancos;
    QGroupBox* GroupBoxCCusto;
    TFrame_LookupFilial* Frame_LookupFilial;
    TFrame_LookupBancos* Frame_LookupBancos;
    TFrame_LookupCCusto* Frame_LookupCCusto;

    void FormShow() override;
    bool Validacao() override;
    void ppReport1BeforePrint(rel::Relatorio& r) override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    void Frame_LookupFilialfrLookupFilialChange();
    void CheckAcumuladoClick();

    Periodo periodo() const { return periodo_; }
    // The period the filters ask for (the year edit is corrected first when it holds no year).
    QDate data1();
    QDate data2();
    // The body of the report query from the filters.
    QString corpo();

private:
    Periodo periodo_;
    bool todasFiliais() const;
    int ano();
    bool espalhaMeses();
    void montaRetrato();
    void montaSemestre();
};

class TFormFIN_DEMONS_Mensal : public TModeloDemonstrativo
{
    Q_OBJECT
public:
    explicit TFormFIN_DEMONS_Mensal(QWidget* parent = nullptr);
};

class TFormFIN_DEMONS_Semest : public TModeloDemonstrativo
{
    Q_OBJECT
public:
    explicit TFormFIN_DEMONS_Semest(QWidget* parent = nullptr);
};

class TFormFIN_DEMONS_Anual1 : public TModeloDemonstrativo
{
    Q_OBJECT
public:
    explicit TFormFIN_DEMONS_Anual1(QWidget* parent = nullptr);
};

} // namespace orv
