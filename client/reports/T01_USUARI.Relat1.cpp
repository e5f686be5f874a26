// Listing of the active users.
#include "reports/FormModelo.Listagem.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem definicao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT01_USUARI_Relat1");
    d.caption = QStringLiteral("Relação dos Usuários");
    d.titulo = QStringLiteral("Relação dos Usuários");
    d.rotuloSemFiltro = QStringLiteral("Listagem dos usuários");
    d.flag = 1;
    d.mensagemVazia = QStringLiteral("Não existem registros cadastrados ou ativos.");
    d.cabecalhos = {{QStringLiteral("Nome do Usuário"), 20.9}, {QStringLiteral("Email"), 65.6}};
    d.tracos = {{QStringLiteral("-------------------- --------------------------------------------------"), 20.9}};
    d.layout = [](Relatorio& r) {
        r.detalhe.altura = 5;
        r.detalhe.adiciona(Campo(QStringLiteral("T01_Usuario"), 20.9, 0.5, 43));
        r.detalhe.adiciona(Campo(QStringLiteral("T01_Email"), 65.6, 0.5, 120));
    };
    return d;
}

} // namespace

class TFormT01_USUARI_Relat1 : public TModeloListagem
{
public:
    explicit TFormT01_USUARI_Relat1(QWidget* parent = nullptr) : TModeloListagem(definicao(), parent) {}
};

ORV_REGISTRA_FORMULARIO(TFormT01_USUARI_Relat1);

} // namespace orv
