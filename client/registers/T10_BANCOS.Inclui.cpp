/*
 * Holds the bank-account definition and layout that both editors share, and the insert form. The
 * insert form declares four record fields and takes each new record's branch from the data module.
 */
#include "registers/T10_BANCOS.Inclui.h"

#include "registers/FuncTAB_BANCOS.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"

namespace orv {

DefinicaoEditor DefinicaoBancos()
{
    DefinicaoEditor d;
    // Flag 10 and the key T10_NumBanco match the listing's DefinicaoCadastro.
    d.flag = 10;
    d.campoChave = QStringLiteral("T10_NumBanco");
    d.campoNome = QStringLiteral("T10_Banco");
    d.campoDesativado = QStringLiteral("T10_Desativado");
    d.rotuloNome = QStringLiteral("Conta Bancária");
    d.tamanhoNome = 30;
    d.tabelaLookup = [] { return DM ? DM->MemBanco_Look : nullptr; };
    d.valida = FuncTAB_BANCOS::ValidaRegistro;
    d.etapa = &FuncTAB_BANCOS::vEtapa;
    return d;
}

// Description above, branch below; a bank account always belongs to a real branch.
void MontaBancos(TModeloEditor& ed, TFrame_LookupFilial* filial, const QString& campoFilial)
{
    ed.coloca(ed.frNome, {}, 0, 0, 1, ed.Label3);
    filial->frLookupFilial->bind(ed.fonte(), campoFilial);
    ed.colocaSemRotulo(filial, 1, 0);
    ed.grade()->setRowStretch(3, 1);
    ed.focoEtapa(1, filial->frLookupFilial);
    ed.focoEtapa(2, ed.frNome);
}

TFormT10_BANCOS_Inclui::TFormT10_BANCOS_Inclui(QWidget* parent)
    : TModelo_Inclui(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1))
{
    setObjectName(QStringLiteral("FormT10_BANCOS_Inclui"));
    MemTable1->addField(QStringLiteral("T10_NumBanco"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T10_Banco"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("T10_NumFilial"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T10_Desativado"), FieldType::Boolean);
    configura(DefinicaoBancos());
    // Binds the branch lookup to T10_NumFilial, the same field that NovoRegistro seeds.
    MontaBancos(*this, FrameLookupFilial, QStringLiteral("T10_NumFilial"));
    FrameLookupFilial->AtivaFiltro(4);
}

void TFormT10_BANCOS_Inclui::NovoRegistro()
{
    TModelo_Inclui::NovoRegistro();
    // Falls back to branch 0 when DM is null.
    MemTable1->fieldByName(QStringLiteral("T10_NumFilial"))->setAsInteger(DM ? DM->vNumFilial : 0);
}

void TFormT10_BANCOS_Inclui::PreparaGravacao() {}

} // namespace orv
