/*
 * Validates a user record against the password as typed, and passes the password change through to
 * the server routine of the same name.
 */
#include "registers/FuncTAB_USUARI.h"

#include "registers/FuncTAB_Regras.h"
#include "server/FuncTAB_HORSE.h"

namespace orv::FuncTAB_USUARI {

void ValidaRegistro(MemTable& t, const QString& senhaDigitada, bool senhaObrigatoria)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T01_Usuario"), u"É necessário informar o nome do usuário.");
    // A password is demanded for new users or when one was typed. Only a blank typed value fails:
    // an edit with "" passes, while "  " fails because it is non-empty but blank after trimming.
    Etapa(vEtapa, 2, (senhaObrigatoria || !senhaDigitada.isEmpty()) && senhaDigitada.trimmed().isEmpty(),
          u"É necessário informar a senha do usuário.");
}

void GravaNovaSenha(const QString& numUsuario, const QString& senhaAtual, const QString& senhaNova)
{
    // Errors from the server call are not caught here, so they reach the caller.
    orv::GravaNovaSenha(numUsuario, senhaAtual, senhaNova);
}

} // namespace orv::FuncTAB_USUARI
