#pragma once
// Validation of the users register and the password change of the signed-in user.
//
// The password is checked as typed, not in its scrambled form (what the record carries). The
// server never returns a stored password, so an edit that leaves the password blank keeps the
// current one: the password rule applies to new users and to edits that type one.
#include "dataset/MemTable.h"

#include <QString>

namespace orv::FuncTAB_USUARI {

inline int vEtapa = 0;
// 'senhaObrigatoria': new users; an edit passes whether a password was typed.
void ValidaRegistro(MemTable& t, const QString& senhaDigitada, bool senhaObrigatoria);

// The password change: user number as decimal text, current and new password in clear (they
// are scrambled for the wire). Raises the server's refusal.
void GravaNovaSenha(const QString& numUsuario, const QString& senhaAtual, const QString& senhaNova);

} // namespace orv::FuncTAB_USUARI
