/*
 * Builds the edit dialog for one branch/company record. A definition names the key, name and
 * deactivated fields, the lookup table and the validation and step hooks, and configura applies it
 * before any widget is placed. The name row and the deactivated box share row 0 of the base grid.
 * A group box on row 1 adds the issuer name, city and tax-id fields used on the receipt.
 */
#include "registers/T00_FILIAL.Altera.h"

#include "registers/FuncTAB_FILIAL.h"
#include "server/DataModule.h"

#include <QGroupBox>

namespace orv {

TFormT00_FILIAL_Altera::TFormT00_FILIAL_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT00_FILIAL_Altera"));
    DefinicaoEditor d;
    d.flag = 0;
    d.campoChave = QStringLiteral("T00_NumFilial");
    d.campoNome = QStringLiteral("T00_Filial");
    d.campoDesativado = QStringLiteral("T00_Desativado");
    d.rotuloNome = QStringLiteral("Empresa/Filial");
    d.tamanhoNome = 30;
    d.caixaNome = CharCase::Normal; // typed in normal case
    // The table is fetched through a lambda at call time, so a null DM then yields nullptr instead
    // of a dereference.
    d.tabelaLookup = [] { return DM ? DM->MemFilial_Look : nullptr; };
    d.valida = FuncTAB_FILIAL::ValidaRegistro;
    d.etapa = &FuncTAB_FILIAL::vEtapa;
    configura(d);

    coloca(frNome, {}, 0, 0, 2, Label3);
    colocaSemRotulo(criaDesativado(), 0, 2);
    auto* grupo = new QGroupBox(QStringLiteral(" Dados da filial/empresa para emissão do recibo "), Panel1);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(grupo);
    frEmitente = texto(QStringLiteral("frEmitente"), QStringLiteral("T00_Emitente"), 50);
    frCidade = texto(QStringLiteral("frCidade"), QStringLiteral("T00_Cidade"), 40);
    frCNPJ = texto(QStringLiteral("frCNPJ"), QStringLiteral("T00_CNPJ"), 20);
    g->addWidget(new QLabel(QStringLiteral("Razão Social"), grupo), 0, 0, 1, 2);
    g->addWidget(frEmitente, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Cidade/Estado"), grupo), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), grupo), 2, 1);
    g->addWidget(frCidade, 3, 0);
    g->addWidget(frCNPJ, 3, 1);
    // The group spans all three columns of the base grid, beneath the name and deactivated row.
    grade()->addWidget(grupo, 1, 0, 1, 3);
    // Row 2 takes the spare height, so rows 0 and 1 stay packed at the top.
    grade()->setRowStretch(2, 1);
    focoEtapa(2, frCNPJ);
}

} // namespace orv
