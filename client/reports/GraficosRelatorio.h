#pragma once
// The chart reports: expenses against revenues per month of a year, and the amounts paid or
// received in a period per chart account (bars or pie) or per account group (bars). One form
// class serves the four; the chart fills the detail band of a one-page report, printed and
// previewed like any report. Charts have no spreadsheet: the Excel button is hidden.
//
// The validation step loads the rows and takes the chart's points from them (Pontos); the band
// draws the chart from those points.
#include "Money.h"
#include "reports/FormModelo.Relatorio.h"

class QButtonGroup;
class QChart;
class QGroupBox;

namespace orv {

class DBDateEdit;
class DBSpinEdit;
class TFrame_LookupCCusto;
class TFrame_LookupFilial;
class TFrame_LookupGrupos;

class TModeloGrafico : public TModeloRelatorio
{
    Q_OBJECT
public:
    enum class Tipo { DespesasReceitas, PlanoColuna, PlanoPizza, GrupoColuna };
    TModeloGrafico(Tipo tipo, QWidget* parent = nullptr);

    QGroupBox* GroupBoxFilial;
    TFrame_LookupFilial* Frame_LookupFilial;
    QGroupBox* RadioGroup1;
    QButtonGroup* botoesFiltro;
    DBSpinEdit* frAno = nullptr;         // expenses versus revenues
    QGroupBox* GroupBoxPeriodo = nullptr; // the others
    DBDateEdit* frData1 = nullptr;
    DBDateEdit* frData2 = nullptr;
    TFrame_LookupGrupos* Frame_LookupGrupos = nullptr; // account bars
    TFrame_LookupCCusto* Frame_LookupCCusto = nullptr; // account bars

    void FormShow() override;
    bool Validacao() override;
    void BotaoExcelClick() override {}
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;

    Tipo tipo() const { return tipo_; }
    QString corpo();

    // One point of the chart: its label, its amount and its series (0 expenses / the only one,
    // 1 revenues).
    struct Ponto
    {
        QString rotulo;
        Money valor;
        int serie = 0;
    };
    const QList<Ponto>& pontos() const { return pontos_; }
    // Builds the chart of the points (the report band renders and deletes it).
    QChart* montaGrafico() const;

private:
    Tipo tipo_;
    QList<Ponto> pontos_;
    QList<int> meses_; // expenses versus revenues: the month of each point
    int ano();
    bool recebidas() const;
    void preencheSeries();
};

class TFormGRF_DESPES_Receit : public TModeloGrafico
{
    Q_OBJECT
public:
    explicit TFormGRF_DESPES_Receit(QWidget* parent = nullptr);
};

class TFormGRF_PLACON_Coluna : public TModeloGrafico
{
    Q_OBJECT
public:
    explicit TFormGRF_PLACON_Coluna(QWidget* parent = nullptr);
};

class TFormGRF_PLACON_Pizza1 : public TModeloGrafico
{
    Q_OBJECT
public:
    explicit TFormGRF_PLACON_Pizza1(QWidget* parent = nullptr);
};

class TFormGRF_GRUPOS_Coluna : public TModeloGrafico
{
    Q_OBJECT
public:
    explicit TFormGRF_GRUPOS_Coluna(QWidget* parent = nullptr);
};

} // namespace orv
