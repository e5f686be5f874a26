// Listing of the active users.
#include "reports/T01_USUARI.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

// Describes the user listing. No index or local filter is set here, and each user prints as a
// single row with name and email.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT01_USUARI_Relat1");
    d.caption = QStringLiteral("Relação dos Usuários");
    d.titulo = QStringLiteral("Relação dos Usuários");
    d.rotuloSemFiltro = QStringLiteral("Listagem dos usuários");
    d.flag = 1;
    d.mensagemVazia = QStringLiteral("Não existem registros cadastrados ou ativos.");
    // The two titles carry x positions 20.9 and 65.6, the same x positions the T01_Usuario and
    // T01_Email fields use, so each title and its values share a left edge.
    d.cabecalhos = {{QStringLiteral("Nome do Usuário"), 20.9}, {QStringLiteral("Email"), 65.6}};
    d.tracos = {
        {QStringLiteral("-------------------- --------------------------------------------------"), 20.9}};
    d.layout = [](Relatorio& r) {
        // Number and deactivation get labels even though the detail band does not print them.
        r.legendas = {{QStringLiteral("T01_NumUsuario"), QStringLiteral("Número")},
                      {QStringLiteral("T01_Usuario"), QStringLiteral("Nome do Usuário")},
                      {QStringLiteral("T01_Desativado"), QStringLiteral("Desativado")},
                      {QStringLiteral("T01_Email"), QStringLiteral("Email")}};
        // A band height of 5 holds one row.
        r.detalhe.altura = 5;
        r.detalhe.adiciona(Campo(QStringLiteral("T01_Usuario"), 20.9, 0.5, 43));
        r.detalhe.adiciona(Campo(QStringLiteral("T01_Email"), 65.6, 0.5, 120));
    };
    return d;
}

} // namespace

TFormT01_USUARI_Relat1::TFormT01_USUARI_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT01_USUARI_Relat1);

} // namespace orv
