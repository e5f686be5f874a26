// Listing of the branches (branch 0 left out), the deactivation flag as a check box.
#include "reports/T00_FILIAL.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

// Describes the whole branch listing for TModeloListagem. The layout lambda captures nothing and
// only fills the Relatorio it is given.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT00_FILIAL_Relat1");
    d.caption = QStringLiteral("Relação das Filiais/Empresas");
    d.titulo = QStringLiteral("Relação das Filiais");
    d.rotuloSemFiltro = QStringLiteral("Listagem das Filiais/Empresas");
    d.flag = 0;
    d.filtro = QStringLiteral("20");
    d.mensagemVazia =
        QStringLiteral("Ocorreu um erro na geração do relatório. Filiais não localizadas no banco de dados.");
    d.indice = QStringLiteral("T00_NumFilial:N");
    // The local filter drops branch 0, so only numbered branches print; the index names
    // T00_NumFilial.
    d.filtroLocal = QStringLiteral("(T00_NumFilial > 0)");
    // The header and underline are one fixed-width line each at offset 0. Their columns match the
    // detail fields: number, name, receipt data, and Desat where the check box sits.
    d.cabecalhos = {
        {QStringLiteral(
             "Número Nome da Filial/Empresa         Dados para emissão do recibo                 Desat"),
         0}};
    d.tracos = {
        {QStringLiteral(
             "------ ------------------------------ -------------------------------------------- -----"),
         0}};
    d.layout = [](Relatorio& r) {
        // City and CNPJ get labels even though they print on the second row, below the receipt
        // data, and have no title in the header line.
        r.legendas = {{QStringLiteral("T00_NumFilial"), QStringLiteral("Número")},
                      {QStringLiteral("T00_Filial"), QStringLiteral("Nome da Filial/Empresa")},
                      {QStringLiteral("T00_Emitente"), QStringLiteral("Dados para emissão do recibo")},
                      {QStringLiteral("T00_Cidade"), QStringLiteral("Cidade")},
                      {QStringLiteral("T00_CNPJ"), QStringLiteral("CNPJ")},
                      {QStringLiteral("T00_Desativado"), QStringLiteral("Desativada")}};
        Banda& b = r.detalhe;
        // Two rows per branch: the row at 0.5 holds the number, name, receipt data and box; the
        // row at 5.3 holds city and CNPJ in size 9.
        b.altura = 10.5;
        b.adiciona(
            Campo(QStringLiteral("T00_NumFilial"), 0, 0.5, 13, Fonte().bold(), QStringLiteral("###,###")));
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 15.1, 0.5, 64, Fonte().bold()));
        b.adiciona(Campo(QStringLiteral("T00_Emitente"), 80.7, 0.5, 96));
        // The deactivation flag prints as a check box under the Desat title instead of as text.
        b.adiciona(Caixa(QStringLiteral("T00_Desativado"), 178.6, 0.6, 3.2));
        b.adiciona(Campo(QStringLiteral("T00_Cidade"), 80.7, 5.3, 60, Fonte().tamanho(9)));
        // The CNPJ is right-aligned in a box 40 wide starting at 118.0, so its right edge falls at
        // 158.0.
        b.adiciona(
            Campo(QStringLiteral("T00_CNPJ"), 118.0, 5.3, 40, Fonte().tamanho(9), {}, Alinhamento::Direita));
    };
    return d;
}

} // namespace

TFormT00_FILIAL_Relat1::TFormT00_FILIAL_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT00_FILIAL_Relat1);

} // namespace orv
