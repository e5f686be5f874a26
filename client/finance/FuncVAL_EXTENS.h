#pragma once
// Amounts in Portuguese words for receipts and cheque copies: the words cut into lines of a
// fixed width, the lines widened to end flush and the rest filled so nothing can be added by hand.
#include "Money.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace orv {

// Largest amount the words can express (the billions are not read).
inline constexpr int64_t ValorExtensoMaximoCentavos = 99999999999; // 999.999.999,99

// The words of 'valor' (rounded to the cent) with the prefix and suffix, before the cut:
// " Um Real " style text with the spacing of the word tables. Currency 1 Cruzeiro, 2 Dolar,
// 3 or 0 Real. Raises orv::Error for negative amounts and amounts of a billion or more.
QString TextoExtenso(const QString& prefixo, Money valor, const QString& sufixo, int moeda = 0);

// Fills linhas[0 .. n-1], each exactly w characters: the words cut at fixed positions, each line
// widened to end flush when it is at most 20 characters short, the rest filled with 'preenche'.
void ValorExtenso(QStringList& linhas, const QString& prefixo, Money valor, const QString& sufixo, int n,
                  int w, QChar preenche, int moeda = 0);

// The cutting, widening and filling of ValorExtenso: n * w characters.
QString JustificaLinhas(const QString& texto, int n, int w, QChar preenche);

// Lower case, each word longer than two letters capitalised except "das", "dos", "para", "por".
QString NomeProprio(const QString& texto);

} // namespace orv
