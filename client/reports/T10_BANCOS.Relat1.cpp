// Listing of the active bank accounts with their branches.
#include "reports/T10_BANCOS.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT10_BANCOS_Relat1");
    d.caption = QStringLiteral("Relação das Contas Bancárias");
    d.titulo = QStringLiteral("Relação das Contas Bancárias");
    d.rotuloSemFiltro = QStringLiteral("Listagem das Contas Bancárias");
    d.flag = 10;
    d.rotinaCaption = true;
    d.mensagemVazia = QStringLiteral("Não existem registros cadastrados ou ativos.");
    // Two centred headings sit over one dash rule at 18.2, whose two dash runs cover the branch
    // and account columns.
    d.cabecalhos = {{QStringLiteral("Filial"), 18.3, 60, Alinhamento::Centro},
                    {QStringLiteral("Contas Bancárias"), 86.3, 84, Alinhamento::Centro}};
    d.tracos = {
        {QStringLiteral("------------------------------  ----------------------------------------"), 18.2}};
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T00_Filial"), QStringLiteral("Filial")},
                      {QStringLiteral("T10_Banco"), QStringLiteral("Conta Bancária")}};
        r.detalhe.altura = 5;
        // The detail fields start at the same x as their headings, 18.3 and 86.3, so each value
        // sits under its title.
        r.detalhe.adiciona(Campo(QStringLiteral("T00_Filial"), 18.3, 0.5, 66));
        r.detalhe.adiciona(Campo(QStringLiteral("T10_Banco"), 86.3, 0.5, 99));
    };
    return d;
}

} // namespace

TFormT10_BANCOS_Relat1::TFormT10_BANCOS_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Relat1);

} // namespace orv
