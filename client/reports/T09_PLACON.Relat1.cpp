// Chart of accounts: each branch on its own pages, accounts grouped by account group.
#include "reports/T09_PLACON.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT09_PLACON_Relat1");
    d.caption = QStringLiteral("Relação do Plano de Contas");
    d.titulo = QStringLiteral("Relação do Plano de Contas");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    // Rows are ordered by branch, then group, plan and type, so the branch and group breaks below
    // see each value as one contiguous run.
    d.indice = QStringLiteral("T00_Filial;T08_Grupo;T09_Plano;T09_Tipo:N");
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T00_Filial"), QStringLiteral("Filial")},
                      {QStringLiteral("T08_Grupo"), QStringLiteral("Grupo de Contas")},
                      {QStringLiteral("T09_Plano"), QStringLiteral("Plano de Contas")},
                      {QStringLiteral("T09_Tipo"), QStringLiteral("Tipo")}};
        // The page header names the branch of the page.
        r.cabecalhoPagina.adiciona(Campo(QStringLiteral("T00_Filial"), 0, 14.3 + 1.0, 120, Fonte().bold()));
        Grupo filial;
        filial.campoQuebra = QStringLiteral("T00_Filial");
        // Each new branch starts a new page, so the header field above always shows the branch of
        // its page.
        filial.novaPagina = true;
        Grupo grupo;
        grupo.campoQuebra = QStringLiteral("T08_Grupo");
        // A group is kept together, with a 7-high bold underlined header naming it.
        grupo.manterJunto = true;
        grupo.cabecalho.altura = 7;
        grupo.cabecalho.adiciona(Campo(QStringLiteral("T08_Grupo"), 0, 1.5, 120, Fonte().bold().underline()));
        // Branch comes before group, matching the order of the index.
        r.grupos = {filial, grupo};
        Banda& b = r.detalhe;
        b.altura = 4.8;
        b.adiciona(Texto(QStringLiteral("ppTipo"), 14.7, 0.5, QString()));
        b.adiciona(Campo(QStringLiteral("T09_Plano"), 34.0, 0.6, 150, Fonte().tamanho(9).italic()));
        b.antesDeImprimir = [](Banda& band, const Contexto& c) {
            // Any nonzero T09_Tipo prints "Receita"; zero, or a value that does not convert to a
            // number, prints "Despesa".
            band.elemento(QStringLiteral("ppTipo")).texto = c.valor(QStringLiteral("T09_Tipo")).toInt() != 0
                                                                ? QStringLiteral("Receita")
                                                                : QStringLiteral("Despesa");
        };
    };
    return d;
}

} // namespace

TFormT09_PLACON_Relat1::TFormT09_PLACON_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT09_PLACON_Relat1);

} // namespace orv
