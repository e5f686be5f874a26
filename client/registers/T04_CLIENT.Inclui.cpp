/*
 * Builds the client insert dialog. Record fields are declared before configura and MontaPessoa use
 * them, and NovoRegistro applies the client defaults after the base reset.
 */
#include "registers/T04_CLIENT.Inclui.h"

#include "widgets/DBLookupCombo.h"

namespace orv {

TFormT04_CLIENT_Inclui::TFormT04_CLIENT_Inclui(QWidget* parent) : TModelo_Inclui(parent)
{
    setObjectName(QStringLiteral("FormT04_CLIENT_Inclui"));
    DeclaraCamposPessoa(*MemTable1, false);
    configura(DefinicaoPessoa(false));
    campos = MontaPessoa(*this, false);
    campos.FrameLookupFilial->AtivaFiltro(1);
}

void TFormT04_CLIENT_Inclui::NovoRegistro()
{
    // The base reset runs first, so the values set below are not overwritten.
    TModelo_Inclui::NovoRegistro();
    // Each new client starts with branch 0 and as a legal entity, and the layout is switched to
    // match that type.
    campos.FrameLookupFilial->frLookupFilial->setKeyValue(0);
    MemTable1->fieldByName(QStringLiteral("T04_PJuridica"))->setAsBoolean(true);
    campos.aplicaTipoPessoa(true);
    frNome->setFocus();
}

} // namespace orv
