#pragma once
// The line-by-line lists of receivables and payables over a period (open, settled, settled and
// deleted). One form class serves the six lists; each list is a DefinicaoRelacao: its side, which
// filters it shows, the dates it may select by, its texts and its money field.
#include "reports/FormModelo.Relatorio.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace orv {

class DBDateEdit;
class TFrame_LookupBancos;
class TFrame_LookupBase;
class TFrame_LookupCCusto;
class TFrame_LookupFilial;
class TFrame_LookupGrupos;
class TFrame_LookupPlaCon;

struct DefinicaoRelacao
{
    // Which entries the list holds; decides the filters, the first column and the memo.
    enum class Tipo { Abertas, Quitadas, Excluidas };

    QString nome;    // component name and report query: "FormT06_ARECEB_Relat1"
    QString caption; // "Relação das Contas a Receber"
    bool receber = true;
    Tipo tipo = Tipo::Abertas;
    // The dates the period may apply to, in radio order: its caption, the FILTRO value, the field
    // (without the side prefix: "Emissao") and the title prefix. One item = no radio.
    struct Data
    {
        QString caption;
        QString filtro;
        QString campo;
        QString prefixo;
    };
    std::vector<Data> datas;
    int dataPadrao = 0;
    int diasAntes = 90; // default period: today minus diasAntes to today plus diasDepois
    int diasDepois = 30;
    QString rotuloPeriodo; // " No período de: "
    QString separadorPeriodo = QStringLiteral(" a ");
    QString colunas;    // column-title line
    QString tracos;     // its underline
    QString campoValor; // "T06_Valor"

    // Field names of the side: "T06_" + x, and the partner.
    QString prefixo() const { return receber ? QStringLiteral("T06_") : QStringLiteral("T07_"); }
    QString campo(const QString& x) const { return prefixo() + x; }
    QString campoParceiro() const
    {
        return receber ? QStringLiteral("T04_Cliente") : QStringLiteral("T05_Fornecedor");
    }
    QString chaveParceiro() const { return receber ? QStringLiteral("CLIENTE") : QStringLiteral("FORNEC"); }
};

class TModeloRelacaoContas : public TModeloRelatorio
{
    Q_OBJECT
public:
    TModeloRelacaoContas(const DefinicaoRelacao& def, QWidget* parent = nullptr);

    QGroupBox* GroupBoxFilial;
    TFrame_LookupFilial* Frame_LookupFilial;
    TFrame_LookupBase* FrameParceiro; // client or supplier
    QGroupBox* GroupBoxPlano;
    TFrame_LookupGrupos* Frame_LookupGrupos;
    TFrame_LookupPlaCon* Frame_LookupPlaCon;
    TFrame_LookupCCusto* Frame_LookupCCusto;
    TFrame_LookupBancos* Frame_LookupBancos = nullptr; // settled lists only
    QGroupBox* GroupBoxPeriodo;
    DBDateEdit* frData1;
    DBDateEdit* frData2;
    QGroupBox* RadioGroupData = nullptr; // lists with more than one date
    QButtonGroup* botoesData = nullptr;
    QCheckBox* CheckBox1 = nullptr;      // Subtotalizar por data
    QCheckBox* CheckBox2 = nullptr;      // Imprimir Observações
    QCheckBox* CheckAcumulado = nullptr; // all branches

    void FormShow() override;
    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
    void ppGroupFooterBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
    void Frame_LookupFilialfrLookupFilialChange();
    void frLookupGrupoExit();
    void frLookupPlanoExit();

    // The body of the report query from the filters, keys in the list's order.
    QString corpo() const;
    int indiceData() const;
    const DefinicaoRelacao& definicao() const { return def_; }

private:
    DefinicaoRelacao def_;
    bool todasFiliais() const;
    QString tituloPeriodo() const;
};

class TFormT06_ARECEB_Relat1 : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Relat1(QWidget* parent = nullptr);
};

class TFormT06_RECEBI_Relat1 : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT06_RECEBI_Relat1(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_Relat1 : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Relat1(QWidget* parent = nullptr);
};

class TFormT07_PAGAS1_Relat1 : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT07_PAGAS1_Relat1(QWidget* parent = nullptr);
};

class TFormT06_EXCLUI_Recebi : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT06_EXCLUI_Recebi(QWidget* parent = nullptr);
};

class TFormT07_EXCLUI_Pagas1 : public TModeloRelacaoContas
{
    Q_OBJECT
public:
    explicit TFormT07_EXCLUI_Pagas1(QWidget* parent = nullptr);
};

} // namespace orv
