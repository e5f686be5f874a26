/*
 * Checks a bank transfer record field by field and stops at the first failure, leaving that rule's
 * step in vEtapa. The debit and credit accounts are compared by their trimmed text.
 */
#include "finance/FuncTAB_TRANSF.h"

#include "registers/FuncTAB_Regras.h"

namespace orv::FuncTAB_TRANSF {

namespace {
// The value is trimmed, so a field holding only blanks counts as empty, and " 5" equals "5" in the
// account comparison.
QString Texto(const MemTable& t, const char* campo)
{
    return t.fieldByName(QLatin1String(campo))->asString().trimmed();
}
} // namespace

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, t.fieldByName(QStringLiteral("T12_Data"))->isNull(), u"A data precisa ser informada.");
    Etapa(vEtapa, 2, FilialVazia(t, QStringLiteral("T12_NumBanco_D")),
          u"A conta bancária precisa ser informada.");
    // Equality is tested before the credit account's presence: a debit with no credit fails at 3.
    Etapa(vEtapa, 2, Texto(t, "T12_NumBanco_D") == Texto(t, "T12_NumBanco_C"),
          u"A conta bancária de débito não pode ser igual à de crédito.");
    Etapa(vEtapa, 3, FilialVazia(t, QStringLiteral("T12_NumBanco_C")),
          u"A conta bancária precisa ser informada.");
    // Any amount that is not strictly positive fails, including zero.
    Etapa(vEtapa, 4, !(t.fieldByName(QStringLiteral("T12_Total"))->asMoney() > Money()),
          u"O valor precisa ser informado.");
    Etapa(vEtapa, 5, Texto(t, "T12_Obs1").isEmpty(), u"A descrição da transferência precisa ser informada.");
}

} // namespace orv::FuncTAB_TRANSF
