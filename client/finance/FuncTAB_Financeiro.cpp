/*
 * Checks an open entry and its settlement against the fields named by a DefinicaoConta. Each check
 * runs in a fixed order and stops at the first failure, so the step left in vEtapa matches the
 * message raised. The helpers read a MemTable field and treat a null value as empty, invalid or
 * not positive.
 */
#include "finance/FuncTAB_Financeiro.h"

#include "registers/FuncTAB_Regras.h"

#include <QDate>

namespace orv {

QDate DataMinimaLancamento()
{
    return QDate(2001, 1, 1);
}

namespace {

bool NumeroVazio(const MemTable& t, const QString& campo)
{
    return FilialVazia(t, campo); // blank or "-1"
}

// A null field gives an invalid QDate, which the callers turn into the "must be informed"
// messages.
QDate Data(const MemTable& t, const QString& campo)
{
    const Field* f = t.fieldByName(campo);
    return f->isNull() ? QDate() : f->asDate();
}

// A null amount counts as not greater than zero, so it fails like a zero.
bool MaiorQueZero(const MemTable& t, const QString& campo)
{
    const Field* f = t.fieldByName(campo);
    return !f->isNull() && f->asMoney() > Money();
}

} // namespace

void ValidaRegistroConta(const MemTable& t, const DefinicaoConta& d, int& vEtapa)
{
    Etapa(vEtapa, 1, NumeroVazio(t, d.campo("NumFilial")), u"É necessário informar a filial/empresa.");
    // Step 2 is set by hand because its message comes from the definition, since the partner
    // differs between receivables and payables.
    vEtapa = 2;
    if (NumeroVazio(t, d.campoParceiro)) throw Error(d.msgParceiroVazio);
    Etapa(vEtapa, 3, NumeroVazio(t, d.campo("NumPlano")), u"O plano de contas precisa ser informado.");
    Etapa(vEtapa, 4, NumeroVazio(t, d.campo("NumCC")), u"O centro de custo precisa ser informado.");
    Etapa(vEtapa, 5, !MaiorQueZero(t, d.campo("Valor")), u"O valor precisa ser maior que zero.");
    const QDate emissao = Data(t, d.campo("Emissao"));
    Etapa(vEtapa, 6, !emissao.isValid(), u"A data da emissão precisa ser informada.");
    // This only runs once the date is valid, because the check before it has already raised on an
    // invalid date.
    Etapa(vEtapa, 6, emissao < DataMinimaLancamento(),
          u"A data da emissão não pode ser anterior a 01/01/2001.");
    const QDate vencimento = Data(t, d.campo("Vencimento"));
    Etapa(vEtapa, 7, !vencimento.isValid(), u"A data do vencimento precisa ser informada.");
    Etapa(vEtapa, 7, vencimento < DataMinimaLancamento(),
          u"A data do vencimento não pode ser anterior a 01/01/2001.");
    // Both dates have passed their own checks here, so the comparison is between two valid dates.
    Etapa(vEtapa, 7, emissao > vencimento, u"A data do vencimento não pode ser anterior à data de emissão.");
    Etapa(vEtapa, 8, CampoVazio(t, d.campo("Obs1")), u"O histórico do lançamento precisa ser informado.");
}

void ValidaQuitacaoConta(const MemTable& t, const DefinicaoConta& d, int& vEtapa)
{
    const QDate quitacao = Data(t, d.campo("Quitacao"));
    Etapa(vEtapa, 20, !quitacao.isValid(), u"A data da quitação precisa ser informada.");
    Etapa(vEtapa, 20, quitacao < DataMinimaLancamento(),
          u"A data da quitação não pode ser anterior a 01/01/2001.");
    const QDate emissao = Data(t, d.campo("Emissao"));
    // The emission date is checked only when it is present, so a missing emission date never
    // blocks a settlement.
    Etapa(vEtapa, 20, emissao.isValid() && emissao > quitacao,
          u"A data da quitacao não pode ser anterior à data de emissão.");
    vEtapa = 21;
    if (!MaiorQueZero(t, d.campoQuitado)) throw Error(d.msgQuitadoZero);
    const QString banco = t.fieldByName(d.campo("NumBanco"))->asString().trimmed();
    // This is stricter than NumeroVazio because "0" is also treated as no bank account.
    Etapa(vEtapa, 22, banco.isEmpty() || banco == QLatin1String("-1") || banco == QLatin1String("0"),
          u"A conta bancária precisa ser informada.");
}

} // namespace orv
