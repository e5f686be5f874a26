// Summary listing of the suppliers of a branch (and of the shared branch).
#include "reports/T05_FORNEC.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

// Describes the summary supplier listing, using the index on T05_Fornecedor. Each supplier takes
// two rows in a band 10.5 high, the same shape as the client summary.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT05_FORNEC_Relat1");
    d.caption = QStringLiteral("Relação dos Fornecedores (Resumido)");
    d.titulo = QStringLiteral("Relação dos Fornecedores (resumido)");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T05_Fornecedor:N");
    d.cabecalhos = {
        {QStringLiteral("Nome do Fornecedor / Filial             Contato              Telefone / Email"), 0}};
    d.tracos = {
        {QStringLiteral(
             "--------------------------------------- -------------------- ---------------------------"),
         0}};
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T05_Fornecedor"), QStringLiteral("Nome do Fornecedor")},
                      {QStringLiteral("T00_Filial"), QStringLiteral("Filial")},
                      {QStringLiteral("T05_Contato"), QStringLiteral("Contato")},
                      {QStringLiteral("T05_Telefone1"), QStringLiteral("Telefone")},
                      {QStringLiteral("T05_Email"), QStringLiteral("Email")}};
        Banda& b = r.detalhe;
        b.altura = 10.5;
        // The name is a Memo 82.5 by 4.2; contact and phone follow on the first row at 84.7 and
        // 129.4, under the Contato and Telefone titles.
        b.adiciona(Memo(QStringLiteral("T05_Fornecedor"), 0, 0.5, 82.5, 4.2, Fonte().bold(),
                        QStringLiteral("T05_Fornecedor")));
        b.adiciona(Campo(QStringLiteral("T05_Contato"), 84.7, 0.5, 43));
        b.adiciona(Campo(QStringLiteral("T05_Telefone1"), 129.4, 0.5, 56));
        // On the second row the branch sits under the name. The email is right-aligned from 100 to
        // 186, wider than in the client summary because no birth date comes before it.
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 0, 5.0, 82.5));
        b.adiciona(Campo(QStringLiteral("T05_Email"), 100, 5.0, 86, Fonte(), {}, Alinhamento::Direita));
    };
    return d;
}

} // namespace

TFormT05_FORNEC_Relat1::TFormT05_FORNEC_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT05_FORNEC_Relat1);

} // namespace orv
