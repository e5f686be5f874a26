#pragma once
// What a clerk types is what is saved, or it is refused: amounts, dates and whole numbers are
// read strictly (no parsed prefix, no clamping, no silent replacement), and a control holding
// something unreadable keeps the focus with a message until it is corrected or the editor is
// abandoned with Esc.
#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class QWidget;

namespace orv {

// Largest amount a money field takes unless the form gives its own limit: what every amount
// column keeps exactly on both databases (15 significant digits).
inline constexpr Money kMaximoValor = Money::maximoArmazenavel();

// An amount as a Brazilian clerk writes it: "1.234,56", "1234,56", "1234", "-5", "R$ 10,00";
// thousands dots only in groups of three, at most two decimals. 'erro' gets the reason.
std::optional<Money> LeValorDigitado(QStringView texto, QString* erro = nullptr);

// A date typed as "dd/mm/aaaa", "d/m/aaaa", "dd/mm/aa", "ddmmaaaa" or "ddmmaa" (two-digit years
// fall in the century window ending 20 years from now). Invalid when the day does not exist.
// 'erro' gets the reason.
QDate LeDataDigitada(QStringView texto, QString* erro = nullptr);
bool DataEmBranco(QStringView texto);
// The message of an amount beyond 'maximo' (or below its negative).
QString TextoLimiteValor(QStringView texto, Money maximo);

// What is wrong with what a data-entry control holds (money, date, whole number), or an empty
// text when it is acceptable (or the control is of another kind, disabled or read-only).
QString ErroDigitacao(const QWidget* controle);

// Checks every visible, enabled data-entry control under 'raiz'; at the first one holding an
// error shows its message, gives it the focus and returns false.
bool ValidaDigitacao(QWidget* raiz);

// How a control shows its error (default: a message box). The data module routes it through its
// own messages, which tests answer. Returns the one it replaces.
using AvisoDigitacao = std::function<void(QWidget* controle, const QString& texto)>;
AvisoDigitacao DefineAvisoDigitacao(AvisoDigitacao aviso);

// Installs, once per application, the guard that keeps the focus in a control with an error:
// clicks elsewhere in its window, Tab/Enter and Alt or function-key shortcuts are refused with
// the message. The data-entry controls call it when they are created.
void InstalaGuardaDigitacao();

// Typed changes of an editor: once 'raiz' follows them, a key that edits a field, a click on a
// check box, radio button, list choice or calendar day under it marks it changed, until
// MarcaSemAlteracoes (after a save, or a new empty record). Values a form fills in itself do not
// count, so closing an editor nobody typed in asks nothing.
void AcompanhaAlteracoes(QWidget* raiz);

// Runs 'f' each time 'campo' loses the focus to another control (not to its own drop-down list).
void AoSair(QWidget* campo, std::function<void()> f);
void MarcaSemAlteracoes(QWidget* raiz);
bool TemAlteracoes(const QWidget* raiz);

} // namespace orv
