/*
 * Holds the account-plan definition and layout that both editors share, and the insert form. The
 * insert form declares the record's seven fields and filters the groups by the chosen branch. Each
 * new record starts on branch key 0 and type 0.
 */
#include "registers/T09_PLACON.Inclui.h"

#include "registers/FuncTAB_PLACON.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"

namespace orv {

DefinicaoEditor DefinicaoPlanoContas()
{
    DefinicaoEditor d;
    d.flag = 9;
    d.campoChave = QStringLiteral("T09_NumPlano");
    d.campoNome = QStringLiteral("T09_Plano");
    d.campoDesativado = QStringLiteral("T09_Desativado");
    d.rotuloNome = QStringLiteral("Plano de Contas");
    d.tamanhoNome = 30;
    d.tabelaLookup = [] { return DM ? DM->MemPlano_Look : nullptr; };
    d.valida = FuncTAB_PLACON::ValidaRegistro;
    // Points to FuncTAB_PLACON::vEtapa, the step number that MontaPlanoContas maps to widgets with
    // focoEtapa.
    d.etapa = &FuncTAB_PLACON::vEtapa;
    return d;
}

// Binds the lookups to T09_NumFilial and T09_NumGrupo and places branch, name, type, history and
// group on rows 0 to 4. The new radio group and edit go back to the caller through tipo and obs,
// and row 5 stays free for the edit form's deactivated box.
void MontaPlanoContas(TModeloEditor& ed, DBRadioGroup*& tipo, DBEdit*& obs, TFrame_LookupFilial* filial,
                      TFrame_LookupGrupos* grupo)
{
    filial->frLookupFilial->bind(ed.fonte(), QStringLiteral("T09_NumFilial"));
    grupo->frLookupGrupo->bind(ed.fonte(), QStringLiteral("T09_NumGrupo"));
    ed.colocaSemRotulo(filial, 0, 0);
    ed.coloca(ed.frNome, {}, 1, 0, 1, ed.Label3);
    tipo = new DBRadioGroup(QStringLiteral("Tipo da Conta"), {QStringLiteral("Conta de Despesa"), QStringLiteral("Conta de Receita")},
                            2, ed.Panel1);
    tipo->setObjectName(QStringLiteral("frTipo"));
    tipo->bind(ed.fonte(), QStringLiteral("T09_Tipo"));
    ed.colocaSemRotulo(tipo, 2, 0);
    obs = ed.texto(QStringLiteral("frObs"), QStringLiteral("T09_Obs"), 60);
    ed.coloca(obs, QStringLiteral("Histórico padrão a ser exibido na ocasião do lançamento"), 3, 0);
    ed.colocaSemRotulo(grupo, 4, 0);
    ed.grade()->setRowStretch(6, 1);
    // Step 1 goes with the branch lookup, step 2 with the name and step 3 with the group lookup.
    ed.focoEtapa(1, filial->frLookupFilial);
    ed.focoEtapa(2, ed.frNome);
    ed.focoEtapa(3, grupo->frLookupGrupo);
}

TFormT09_PLACON_Inclui::TFormT09_PLACON_Inclui(QWidget* parent)
    : TModelo_Inclui(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1)),
      FrameLookupGrupos(new TFrame_LookupGrupos(Panel1))
{
    setObjectName(QStringLiteral("FormT09_PLACON_Inclui"));
    MemTable1->addField(QStringLiteral("T09_NumPlano"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T09_Plano"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("T09_Tipo"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T09_Obs"), FieldType::String, 60);
    MemTable1->addField(QStringLiteral("T09_NumFilial"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T09_NumGrupo"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T09_Desativado"), FieldType::Boolean);
    configura(DefinicaoPlanoContas());
    MontaPlanoContas(*this, frTipo, frObs, FrameLookupFilial, FrameLookupGrupos);
    FrameLookupFilial->AtivaFiltro(1);
    // Called once directly before the connect, so the group filter matches the branch the lookup
    // holds at start.
    FilialAlterada(FrameLookupFilial->frLookupFilial->keyValue());
    connect(FrameLookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
            &TFormT09_PLACON_Inclui::FilialAlterada);
}

void TFormT09_PLACON_Inclui::FilialAlterada(qint64 filial)
{
    // A new branch clears the chosen group; the list offers the active groups.
    FrameLookupGrupos->frLookupGrupo->setKeyValue(-1);
    // Only a real branch key refilters; -1 leaves the previous group filter in place.
    if (filial != -1) FrameLookupGrupos->AtivaFiltro(QString::number(filial), QStringLiteral("Inclui"));
}

void TFormT09_PLACON_Inclui::NovoRegistro()
{
    TModelo_Inclui::NovoRegistro();
    // After the base reset, the branch lookup goes to key 0 and the type field to 0 for every new
    // record.
    FrameLookupFilial->frLookupFilial->setKeyValue(0);
    MemTable1->fieldByName(QStringLiteral("T09_Tipo"))->setAsInteger(0);
    frNome->setFocus();
}

} // namespace orv
