/*
 * Builds the user edit dialog from the shared user definition. Its validation is replaced by one
 * that also sees the typed password, and it lays out rows for name, password, e-mail and the
 * deactivated box. When shown, it hides the deactivated box for user 1. Before saving, it writes
 * the encoded password into T01_Senha, or an empty string when nothing was typed.
 */
#include "registers/T01_USUARI.Altera.h"

#include "registers/FuncTAB_USUARI.h"
#include "registers/T01_USUARI.Inclui.h"
#include "server/FuncSIS_FERRAM.h"

namespace orv {

TFormT01_USUARI_Altera::TFormT01_USUARI_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT01_USUARI_Altera"));
    DefinicaoEditor d = DefinicaoUsuarios();
    d.tamanhoNome = 30;
    // The lambda reads frSenha only when validation runs, so the field can be created after
    // configura. False marks an edit; the insert editor passes true.
    d.valida = [this](MemTable& t) { FuncTAB_USUARI::ValidaRegistro(t, frSenha->text(), false); };
    configura(d);

    frSenha = CampoSenhaUsuario(Panel1);
    frSenha->setPlaceholderText(QStringLiteral("(em branco: mantém a senha atual)"));
    frEmail = texto(QStringLiteral("frEmail"), QStringLiteral("T01_Email"), 50, CharCase::Lower);
    coloca(frNome, {}, 0, 0, 1, Label3);
    coloca(frSenha, QStringLiteral("Senha"), 1, 0);
    coloca(frEmail, QStringLiteral("E-mail"), 2, 0);
    colocaSemRotulo(criaDesativado(), 3, 0);
    grade()->setRowStretch(4, 1);
    focoEtapa(2, frSenha);
}

void TFormT01_USUARI_Altera::showEvent(QShowEvent* e)
{
    TModelo_Altera::showEvent(e);
    // The browse form binds the row before showing the editor.
    MemTable* t = DSaltera->dataSet();
    // A missing, closed or empty table counts as not the administrator, so the box stays visible.
    const bool administrador = t && t->active() && !t->isEmpty() &&
                               t->fieldByName(QStringLiteral("T01_NumUsuario"))->asInteger() == 1;
    if (frDesativado) frDesativado->setVisible(!administrador);
}

void TFormT01_USUARI_Altera::PreparaGravacao()
{
    MemTable* t = DSaltera->dataSet();
    if (!t) return;
    // Empty: the server keeps the stored password.
    const QString senha = frSenha->text();
    t->fieldByName(QStringLiteral("T01_Senha"))
        ->setAsString(senha.isEmpty() ? QString() : CodificaSenha(QStringLiteral("C"), senha));
}

} // namespace orv
