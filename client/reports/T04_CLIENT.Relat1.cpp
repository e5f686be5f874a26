// Summary listing of the clients of a branch (and of the shared branch).
#include "reports/T04_CLIENT.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

// Describes the summary client listing, using the index on T04_Cliente. Each client takes two rows
// in a band 10.5 high.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT04_CLIENT_Relat1");
    d.caption = QStringLiteral("Relação dos Clientes (Resumido)");
    d.titulo = QStringLiteral("Relação dos Clientes (resumido)");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T04_Cliente:N");
    d.cabecalhos = {
        {QStringLiteral("Nome do Cliente / Filial                Telefone 1           Telefone 2 / Email"),
         0}};
    d.tracos = {
        {QStringLiteral(
             "--------------------------------------- -------------------- ---------------------------"),
         0}};
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T04_Cliente"), QStringLiteral("Nome do Cliente")},
                      {QStringLiteral("T00_Filial"), QStringLiteral("Filial")},
                      {QStringLiteral("T04_Telefone1"), QStringLiteral("Telefone 1")},
                      {QStringLiteral("T04_Telefone2"), QStringLiteral("Telefone 2")},
                      {QStringLiteral("T04_DataNasc"), QStringLiteral("Data Nasc.")},
                      {QStringLiteral("T04_Email"), QStringLiteral("Email")}};
        Banda& b = r.detalhe;
        b.altura = 10.5;
        // The name is a Memo 82.5 wide and 4.2 high, given T04_Cliente again as its last argument;
        // the other fields use plain Campo.
        Elemento nome = Memo(QStringLiteral("T04_Cliente"), 0, 0.5, 82.5, 4.2, Fonte().bold(),
                             QStringLiteral("T04_Cliente"));
        b.adiciona(nome);
        b.adiciona(Campo(QStringLiteral("T04_Telefone1"), 84.7, 0.5, 43));
        b.adiciona(Campo(QStringLiteral("T04_Telefone2"), 129.1, 0.5, 56));
        // The second row at 5.0 puts the branch under the name, matching the "Nome do Cliente /
        // Filial" title, and puts birth date and email under the phones.
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 0, 5.0, 82.5));
        // The birth date prints through the dd/mm/yyyy mask.
        b.adiciona(
            Campo(QStringLiteral("T04_DataNasc"), 84.7, 5.0, 25, Fonte(), QStringLiteral("dd/mm/yyyy")));
        // The email is right-aligned in a box running from 110 to 186, so it ends at the same
        // right edge as the 56-wide second phone starting at 129.1 on the row above.
        b.adiciona(Campo(QStringLiteral("T04_Email"), 110, 5.0, 76, Fonte(), {}, Alinhamento::Direita));
    };
    return d;
}

} // namespace

TFormT04_CLIENT_Relat1::TFormT04_CLIENT_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT04_CLIENT_Relat1);

} // namespace orv
