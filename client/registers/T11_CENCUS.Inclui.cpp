/*
 * Holds the cost-centre definition, layout and branch-name copy that both editors share, and the
 * insert form. The insert form declares five fields, T00_Filial among them. Each new record starts
 * on branch 0, and the branch name is filled in before saving.
 */
#include "registers/T11_CENCUS.Inclui.h"

#include "registers/FuncTAB_CENCUS.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"

namespace orv {

DefinicaoEditor DefinicaoCentroCusto()
{
    DefinicaoEditor d;
    d.flag = 11;
    d.campoChave = QStringLiteral("T11_NumCC");
    d.campoNome = QStringLiteral("T11_CentroCusto");
    d.campoDesativado = QStringLiteral("T11_Desativado");
    d.rotuloNome = QStringLiteral("Centro de Custo");
    d.tamanhoNome = 30;
    d.tabelaLookup = [] { return DM ? DM->MemCCusto_Look : nullptr; };
    d.valida = FuncTAB_CENCUS::ValidaRegistro;
    d.etapa = &FuncTAB_CENCUS::vEtapa;
    return d;
}

// The name goes on row 0 and the branch on row 1, with row 3 stretched; only focus step 2, the
// branch lookup, is mapped.
void MontaCentroCusto(TModeloEditor& ed, TFrame_LookupFilial* filial)
{
    ed.coloca(ed.frNome, {}, 0, 0, 1, ed.Label3);
    filial->frLookupFilial->bind(ed.fonte(), QStringLiteral("T11_NumFilial"));
    ed.colocaSemRotulo(filial, 1, 0);
    ed.grade()->setRowStretch(3, 1);
    ed.focoEtapa(2, filial->frLookupFilial);
}

// The cost centre's branch is checked through the chosen branch's name, copied into the record.
void CopiaFilialCentroCusto(DataSource* ds, TFrame_LookupFilial* filial)
{
    // Nothing is copied when the data source has no dataset or the dataset lacks T00_Filial.
    if (MemTable* t = ds->dataSet())
        if (Field* f = t->findField(QStringLiteral("T00_Filial")))
            f->setAsString(filial->frLookupFilial->displayText());
}

TFormT11_CENCUS_Inclui::TFormT11_CENCUS_Inclui(QWidget* parent)
    : TModelo_Inclui(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1))
{
    setObjectName(QStringLiteral("FormT11_CENCUS_Inclui"));
    MemTable1->addField(QStringLiteral("T11_NumCC"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T11_CentroCusto"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("T11_NumFilial"), FieldType::Integer);
    // Declared so that CopiaFilialCentroCusto finds T00_Filial when a new record is saved.
    MemTable1->addField(QStringLiteral("T00_Filial"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("T11_Desativado"), FieldType::Boolean);
    configura(DefinicaoCentroCusto());
    MontaCentroCusto(*this, FrameLookupFilial);
    FrameLookupFilial->AtivaFiltro(1);
}

void TFormT11_CENCUS_Inclui::NovoRegistro()
{
    TModelo_Inclui::NovoRegistro();
    // Each new record starts on branch key 0, after the base has reset the record.
    FrameLookupFilial->frLookupFilial->setKeyValue(0);
}

void TFormT11_CENCUS_Inclui::PreparaGravacao()
{
    // Copies through DSinclui here, where the edit form uses DSaltera.
    CopiaFilialCentroCusto(DSinclui, FrameLookupFilial);
}

} // namespace orv
