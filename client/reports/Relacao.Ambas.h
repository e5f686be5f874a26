#pragma once
// The reports of open and settled receivables (or payables) side by side: what is still to
// receive and what was received, per entry, grouped by date, document, partner, cost centre or
// chart account. One form class serves the ten reports; each is a DefinicaoAmbas.
//
// Before printing, a settled entry's value still open is set to zero in the report table itself,
// so the first money column, its totals and the spreadsheet count open entries only.
#include "reports/FormModelo.Relatorio.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace orv {

class DBDateEdit;
class DBEdit;
class TFrame_LookupBase;
class TFrame_LookupCCusto;
class TFrame_LookupFilial;
class TFrame_LookupGrupos;
class TFrame_LookupPlaCon;

struct DefinicaoAmbas
{
    // What the report groups by (and so which filters it shows and which keys it sends).
    enum class Quebra { Data, Documento, Parceiro, CCusto, Plano };

    QString nome;    // component name and report query: "FormT06_ARECEB_Period"
    QString caption; // "Relação das Contas a Receber/Recebidas"
    bool receber = true;
    Quebra quebra = Quebra::Data;
    QString rotuloPeriodo;                            // " No Período de: "
    QString prefixoEmissao, prefixoVencimento;        // title prefixes by the chosen date
    QString colunas;                                  // column-title line
    QString tituloPrimeira = QStringLiteral("Emissão"); // over the first column

    QString prefixo() const { return receber ? QStringLiteral("T06_") : QStringLiteral("T07_"); }
    QString campo(const QString& x) const { return prefixo() + x; }
    QString campoParceiro() const
    {
        return receber ? QStringLiteral("T04_Cliente") : QStringLiteral("T05_Fornecedor");
    }
    QString campoPago() const { return receber ? QStringLiteral("T06_Recebido") : QStringLiteral("T07_Pago"); }
    // The columns stand under the group's caption instead of the page header.
    bool colunasNoGrupo() const
    {
        return quebra == Quebra::Parceiro || quebra == Quebra::CCusto || quebra == Quebra::Plano;
    }
};

class TModeloContasAmbas : public TModeloRelatorio
{
    Q_OBJECT
public:
    TModeloContasAmbas(const DefinicaoAmbas& def, QWidget* parent = nullptr);

    QGroupBox* GroupBoxFilial;
    TFrame_LookupFilial* Frame_LookupFilial;
    TFrame_LookupBase* FrameParceiro = nullptr; // client or supplier (not in the document reports)
    TFrame_LookupGrupos* Frame_LookupGrupos = nullptr; // chart-account reports
    TFrame_LookupPlaCon* Frame_LookupPlaCon = nullptr;
    TFrame_LookupCCusto* Frame_LookupCCusto = nullptr; // all but the chart-account reports
    DBEdit* frDocumento = nullptr;                     // document reports
    QGroupBox* GroupBoxPeriodo;
    DBDateEdit* frData1;
    DBDateEdit* frData2;
    QGroupBox* RadioGroupData;
    QButtonGroup* botoesData;
    QCheckBox* CheckBox1 = nullptr;      // Subtotalizar por data (date reports)
    QCheckBox* CheckObservacoes;         // Imprimir observações
    QCheckBox* CheckAcumulado = nullptr; // all branches (partner reports)

    void FormShow() override;
    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
    void Frame_LookupFilialfrLookupFilialChange();
    void frLookupGrupoExit();
    void frLookupPlanoExit();

    // The body of the report query from the filters, keys in the report's order.
    QString corpo() const;
    bool vencimento() const; // the period applies to the due date
    const DefinicaoAmbas& definicao() const { return def_; }

private:
    DefinicaoAmbas def_;
    bool todasFiliais() const;
    QString campoData() const;
    void zeraAbertoDasQuitadas();
};

class TFormT06_ARECEB_Period : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Period(QWidget* parent = nullptr);
};

class TFormT06_ARECEB_Docume : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Docume(QWidget* parent = nullptr);
};

class TFormT06_ARECEB_Client : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Client(QWidget* parent = nullptr);
};

class TFormT06_ARECEB_CCusto : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_CCusto(QWidget* parent = nullptr);
};

class TFormT06_ARECEB_PConta : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_PConta(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_Period : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Period(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_Docume : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Docume(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_Fornec : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Fornec(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_CCusto : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_CCusto(QWidget* parent = nullptr);
};

class TFormT07_APAGAR_PConta : public TModeloContasAmbas
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_PConta(QWidget* parent = nullptr);
};

} // namespace orv
