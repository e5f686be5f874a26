#pragma once
// The master-data listings: a report form whose whole difference is a declaration — the query
// (a register query or a report query by branch), the empty-result message, the sort, the
// title, the column captions and the bands. Each listing form is a few lines over this class.
#include "reports/FormModelo.Relatorio.h"

#include <functional>

class QGroupBox;
class QLabel;

namespace orv {

class TFrame_LookupFilial;

struct DefinicaoListagem
{
    QString nome;    // component name, also the report query's FLAG: "FormT04_CLIENT_Relat1"
    QString caption; // form caption
    QString titulo;  // ppRelator
    // Without a branch filter: the label of the filter area and the register query.
    QString rotuloSemFiltro;
    int flag = -1;              // register query (ConsultaDados); -1 = report query by branch
    QString filtro;             // FILTRO of the register query
    bool rotinaCaption = false; // ROTINA = the caption instead of the form's name
    QString mensagemVazia;
    QString indice;      // RelMemTable index field names ("" = as returned)
    QString filtroLocal; // RelMemTable filter after loading
    // Column captions of the page header (Courier New 10 at 17.2 mm) and their dash line (21.2 mm).
    struct Rotulo
    {
        QString texto;
        double x = 0;
        double largura = 0;
        rel::Alinhamento alinhamento = rel::Alinhamento::Esquerda;
    };
    std::vector<Rotulo> cabecalhos;
    std::vector<Rotulo> tracos;
    // Bands, groups and variables of the listing (the template's furniture is already there).
    std::function<void(rel::Relatorio&)> layout;
};

class TModeloListagem : public TModeloRelatorio
{
    Q_OBJECT
public:
    TModeloListagem(const DefinicaoListagem& def, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr; // the branch filter (report queries only)
    TFrame_LookupFilial* FrameLookupFilial = nullptr;
    QLabel* Label1 = nullptr; // the label of listings without a filter

    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    // The branch text of the body: the chosen key in decimal, "0" when nothing is chosen.
    QString textoFilial() const;
    const DefinicaoListagem& definicao() const { return def_; }

protected:
    void FormShow() override;

private:
    DefinicaoListagem def_;
};

} // namespace orv
