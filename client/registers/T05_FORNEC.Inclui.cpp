/*
 * Builds the T05 insert editor from the shared person helpers. DeclaraCamposPessoa supplies the
 * fields, DefinicaoPessoa the definition and MontaPessoa the layout. Each new record starts on
 * branch key 0, with T05_PJuridica set and the focus on the name.
 */
#include "registers/T05_FORNEC.Inclui.h"

#include "widgets/DBLookupCombo.h"

namespace orv {

TFormT05_FORNEC_Inclui::TFormT05_FORNEC_Inclui(QWidget* parent) : TModelo_Inclui(parent)
{
    setObjectName(QStringLiteral("FormT05_FORNEC_Inclui"));
    DeclaraCamposPessoa(*MemTable1, true);
    configura(DefinicaoPessoa(true));
    campos = MontaPessoa(*this, true);
    campos.FrameLookupFilial->AtivaFiltro(1);
}

void TFormT05_FORNEC_Inclui::NovoRegistro()
{
    TModelo_Inclui::NovoRegistro();
    campos.FrameLookupFilial->frLookupFilial->setKeyValue(0);
    MemTable1->fieldByName(QStringLiteral("T05_PJuridica"))->setAsBoolean(true);
    campos.aplicaTipoPessoa(true);
    frNome->setFocus();
}

} // namespace orv
