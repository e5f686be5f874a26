#pragma once
// Tests shared by the registers' ValidaRegistro routines: fields are read as text and trimmed;
// a branch counts as not informed when blank or "-1" (what a chooser holds with nothing chosen).
#include "dataset/MemTable.h"

namespace orv {

inline bool CampoVazio(const MemTable& t, const QString& campo)
{
    return t.fieldByName(campo)->asString().trimmed().isEmpty();
}

inline bool FilialVazia(const MemTable& t, const QString& campo)
{
    const QString s = t.fieldByName(campo)->asString().trimmed();
    return s.isEmpty() || s == QLatin1String("-1");
}

// Records the step number, then raises 'mensagem' when 'falhou'.
inline void Etapa(int& vEtapa, int numero, bool falhou, const char16_t* mensagem)
{
    vEtapa = numero;
    if (falhou) throw Error(QString::fromUtf16(mensagem));
}

} // namespace orv
