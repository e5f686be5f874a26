// Amount in words: the worked examples, the receipt and cheque lines, and the refusals.
#include "finance/FuncVAL_EXTENS.h"

#include "Error.h"

#include <gtest/gtest.h>

using orv::Money;

namespace {

// Dereferences the parsed value without a check, so every string given here must be a valid amount
// in Brazilian format.
Money br(const char* texto)
{
    return *Money::parseBR(QString::fromUtf8(texto));
}

// '_' stands for a space, as the examples are written.
QString espacos(const char* texto)
{
    return QString::fromUtf8(texto).replace(u'_', u' ');
}

struct Caso
{
    const char* valor;
    const char* texto;
};

TEST(ValorExtenso, TextoDosExemplos)
{
    // Expected texts keep the doubled and edge spaces exactly as produced; "0,00" yields only two
    // spaces.
    const Caso casos[] = {
        {"1,00", "__Um_Real__"},
        {"0,50", "_Cinquenta_Centavos_"},
        {"100,00", "_Cem_Reais__"},
        {"101,00", "_Cento_e__Um_Reais__"},
        {"115,00", "_Cento_E_Quinze_Reais__"},
        {"1.001,00", "__Um_Mil_E__Um_Reais__"},
        {"1.215,00", "__Um_Mil_E_Duzentos_E_Quinze_Reais__"},
        {"1.234,56", "__Um_Mil_Duzentos_e_Trinta_e__Quatro_Reais__e_Cinquenta_e__Seis_Centavos_"},
        {"1.000.000,00", "__Um_Milhão_Reais__"},
        {"2.001.000,00", "__Dois_Milhões__Um_Mil_Reais__"},
        {"21,01", "_Vinte_e__Um_Reais__e__Um_Centavo_"},
        {"0,00", "__"},
        {"1.200,00", "__Um_Mil_E_Duzentos_Reais__"},
        {"1.200,50", "__Um_Mil_Duzentos_Reais__e_Cinquenta_Centavos_"},
        {"3.000,00", "__Três_Mil_Reais__"},
        {"1.000.001,00", "__Um_Milhão__Um_Reais__"},
        {"12,00", "__Doze_Reais__"},
        {"999.999.999,99", "_Novecentos_e_Noventa_e__Nove_Milhões_Novecentos_e_Noventa_e__Nove_Mil_"
                           "Novecentos_e_Noventa_e__Nove_Reais__e_Noventa_e__Nove_Centavos_"},
    };
    // The empty braces mean no prefix and no suffix. Each failure prints the amount.
    for (const Caso& c : casos)
        EXPECT_EQ(orv::TextoExtenso({}, br(c.valor), {}), espacos(c.texto)) << c.valor;
}

TEST(ValorExtenso, MoedaPrefixoESufixo)
{
    // The fourth argument picks the currency word: 2 gives Dolares, 1 gives Cruzeiro, and leaving
    // it out gives Reais, as in the other tests.
    EXPECT_EQ(orv::TextoExtenso("(", br("2,00"), ")", 2), espacos("(__Dois_Dolares__)"));
    EXPECT_EQ(orv::TextoExtenso({}, br("1,00"), {}, 1), espacos("__Um_Cruzeiro__"));
}

// The receipt (2 x 75) and the cheque copy (1 x 86), each line after NomeProprio.
TEST(ValorExtenso, LinhasDoReciboEDoCheque)
{
    struct Linhas
    {
        const char* valor;
        int n, w;
        QStringList esperado;
    };
    const QString estrelas75(75, u'*');
    // NomeProprio trims the ends, so the two leading spaces of each line vanish before comparison.
    // For "1,00": 2 spaces + "um Real" (7) + 66 stars = 75. For "1,15": 2 + 26 characters + 58
    // stars = 86, hence the 86 - 28. The "1.234,56" text fills its first line by widening spaces
    // and leaves the second line all stars.
    const Linhas casos[] = {
        {"1,00", 2, 75, {QStringLiteral("um Real") + QString(66, u'*'), estrelas75}},
        {"1.234,56",
         2,
         75,
         {espacos("um_Mil_Duzentos_e_Trinta_e__Quatro_Reais__e_Cinquenta_e____Seis__Centavos"), estrelas75}},
        {"0,00", 2, 75, {estrelas75, estrelas75}},
        {"1,15", 1, 86, {espacos("um_Real__e_Quinze_Centavos") + QString(86 - 28, u'*')}},
    };
    for (const Linhas& c : casos) {
        QStringList linhas;
        orv::ValorExtenso(linhas, {}, br(c.valor), {}, c.n, c.w, u'*');
        ASSERT_EQ(linhas.size(), c.n) << c.valor;
        for (int i = 0; i < c.n; ++i) {
            // Every line, whether full or starred, must have exactly the requested width.
            EXPECT_EQ(linhas[i].size(), c.w) << c.valor << " line " << i;
            EXPECT_EQ(orv::NomeProprio(linhas[i]), c.esperado[i]) << c.valor << " line " << i;
        }
    }
}

TEST(ValorExtenso, PalavraCortadaEntreDuasLinhas)
{
    QStringList linhas;
    orv::ValorExtenso(linhas, {}, br("12.345.678,90"), {}, 2, 75, u'*');
    // The 104-character text does not fit in one 75-character line. "oito" is cut as "oi" at the
    // end of the first line, and "to" starts the second, with stars filling the rest.
    EXPECT_EQ(orv::TextoExtenso({}, br("12.345.678,90"), {}).size(), 104);
    const QString l1 = orv::NomeProprio(linhas[0]);
    const QString l2 = orv::NomeProprio(linhas[1]);
    EXPECT_TRUE(l1.endsWith(espacos("Setenta_e__oi"))) << l1.toStdString();
    EXPECT_TRUE(l2.startsWith(espacos("to_Reais__e_Noventa_Centavos***"))) << l2.toStdString();
    EXPECT_EQ(linhas[1].size(), 75);
}

// Amounts are exact money: 1,15 is never read as 1,1499999.
TEST(ValorExtenso, CentavosExatos)
{
    for (int c = 0; c < 100; ++c) {
        // Builds 100 reais plus c hundredths from integer units (c = 15 gives 100,15), so each
        // cent value is tested without a decimal conversion.
        const Money v = Money::fromUnits(100 * Money::Scale + c * (Money::Scale / 100));
        const QString t = orv::TextoExtenso({}, v, {});
        if (c == 0)
            EXPECT_FALSE(t.contains(u"Centavo"));
        else
            EXPECT_TRUE(t.endsWith(c == 1 ? u"Centavo " : u"Centavos ")) << c;
    }
    EXPECT_EQ(orv::TextoExtenso({}, br("1,15"), {}), espacos("__Um_Real__e_Quinze_Centavos_"));
}

TEST(ValorExtenso, ForaDoLimiteERecusado)
{
    // Values above 999.999.999,99 or below zero must all throw orv::Error with the same opening
    // and closing text.
    for (const char* v : {"1.000.000.000,00", "-0,01", "-5,00", "999.999.999,995"}) {
        try {
            orv::TextoExtenso({}, br(v), {});
            // Reached only when no exception was thrown.
            ADD_FAILURE() << v << " accepted";
        } catch (const orv::Error& e) {
            EXPECT_TRUE(e.message().startsWith("Valor fora do limite do extenso: ")) << v;
            EXPECT_TRUE(e.message().endsWith("Informe um valor entre 0,00 e 999.999.999,99.")) << v;
        }
    }
}

TEST(NomeProprio, Preposicoes)
{
    // Preposition-like words stay lower case, other words get a capital first letter, the ends are
    // trimmed and inner runs of spaces are kept.
    EXPECT_EQ(orv::NomeProprio("  CASA DAS PEDRAS PARA os DOIS por   AQUI "),
              QStringLiteral("Casa das Pedras para os Dois por   Aqui"));
}

TEST(JustificaLinhas, LinhaSemEspacoOuComPontoFicaComoEsta)
{
    // A line without a space, or one ending with a period, is only padded with the fill character.
    // Otherwise the missing characters go into the gaps: "AB CD EF" (8 characters) becomes "AB  CD
    // EF" (10), one extra space per gap.
    EXPECT_EQ(orv::JustificaLinhas("ABCDEFGH", 1, 10, u'*'), QStringLiteral("ABCDEFGH**"));
    EXPECT_EQ(orv::JustificaLinhas("AB CD EF.", 1, 10, u'*'), QStringLiteral("AB CD EF.*"));
    EXPECT_EQ(orv::JustificaLinhas("AB CD EF", 1, 10, u'*'), QStringLiteral("AB  CD  EF"));
}

} // namespace
