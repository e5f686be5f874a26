/*
 * Turns an amount of money into Portuguese words and lays them out in fixed-width lines.
 * TextoExtenso splits the cents into three-digit groups and has Extenso::trio append each group's
 * words and unit word. JustificaLinhas cuts that text at fixed positions, widens each line by
 * doubling spaces from the right, and pads the block with a fill character. ValorExtenso chains
 * the two and stores the result in a list of lines.
 */
#include "finance/FuncVAL_EXTENS.h"

#include "Error.h"

namespace orv {

namespace {

const char16_t* const Unidades[] = {u" Um ",   u" Dois ", u" Três ", u" Quatro ", u" Cinco ",
                                    u" Seis ", u" Sete ", u" Oito ", u" Nove "};
const char16_t* const Dezenas10[] = {u"Dez ",    u"Onze ",      u" Doze ",     u"Treze ",   u"Quatorze ",
                                     u"Quinze ", u"Dezesseis ", u"Dezessete ", u"Dezoito ", u"Dezenove "};
const char16_t* const Dezenas[] = {u"Vinte ",    u"Trinta ",  u"Quarenta ", u"Cinquenta ",
                                   u"Sessenta ", u"Setenta ", u"Oitenta ",  u"Noventa "};
const char16_t* const Centenas[] = {u"Cento ",        u"Duzentos ",   u"Trezentos ",
                                    u"Quatrocentos ", u"Quinhentos ", u"Seiscentos ",
                                    u"Setecentos ",   u"Oitocentos ", u"Novecentos "};

struct Moeda
{
    const char16_t* singular;
    const char16_t* plural;
};
const Moeda Moedas[] = {{u"Cruzeiro ", u"Cruzeiros "}, {u"Dolar ", u"Dolares "}, {u"Real ", u"Reais "}};

// The group decides the unit word trio appends and whether the cents are joined with " e ".
enum class Grupo { Milhoes, Milhares, Unidades, Centavos };

struct Extenso
{
    // m holds millions, k thousands, u units and c cents, which is given a leading zero to make
    // three digits. Together, m, k and u form the whole number that inteiroZero and the
    // singular/plural choice read.
    QString m, k, u, c; // three digits each
    const Moeda* moeda = nullptr;
    QString t;

    bool inteiroZero() const { return (m + k + u).toLongLong() == 0; }

    void trio(const QString& g, Grupo tipo)
    {
        // A group of all zeros adds nothing, not even its Mil or Milhões word.
        if (g == u"000") return;
        // The cents get " e " only when there is an integer part, so 0,50 reads just "Cinquenta
        // Centavos".
        if (tipo == Grupo::Centavos && !inteiroZero()) t += u" e ";
        const QChar h = g[0], d = g[1], un = g[2];
        const QString tu = g.mid(1);
        const bool dezena10 = tu >= u"10" && tu <= u"19";
        if (h != u'0')
            t += (tu == u"00" && h == u'1') ? QStringLiteral("Cem ")
                                            : QString::fromUtf16(Centenas[h.digitValue() - 1]);
        if (dezena10) {
            if (h != u'0') t += u"E ";
            t += QString::fromUtf16(Dezenas10[tu.toInt() - 10]);
        }
        if (d >= u'2') {
            if (h != u'0') t += u"e ";
            t += QString::fromUtf16(Dezenas[d.digitValue() - 2]);
        }
        if (un != u'0' && !dezena10) {
            if (h != u'0' || d != u'0') t += u"e ";
            t += QString::fromUtf16(Unidades[un.digitValue() - 1]);
        }
        switch (tipo) {
        case Grupo::Milhoes:
            t += g.toInt() == 1 ? u"Milhão " : u"Milhões ";
            break;
        case Grupo::Milhares:
            t += u"Mil ";
            break;
        case Grupo::Unidades:
            // The singular is used only when the whole amount is exactly 1, so 1.001,00 still
            // reads Reais.
            t += (m + k + u).toLongLong() == 1 ? QString::fromUtf16(moeda->singular)
                                               : QString::fromUtf16(moeda->plural);
            break;
        case Grupo::Centavos:
            t += g.toInt() == 1 ? u"Centavo" : u"Centavos";
            break;
        }
    }
};

bool branco(QChar c)
{
    // Any character at or below the space, control characters included, counts as blank.
    return c.unicode() <= u' ';
}

QString semBrancosFinais(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && branco(s[n - 1]))
        --n;
    s.truncate(n);
    return s;
}

} // namespace

QString TextoExtenso(const QString& prefixo, Money valor, const QString& sufixo, int moeda)
{
    // The amount is rounded to the cent and converted to whole cents, so 1234,56 becomes 123456.
    const int64_t centavos = valor.rounded(2).units() / (Money::Scale / 100);
    if (centavos < 0 || centavos > ValorExtensoMaximoCentavos)
        throw Error(QStringLiteral("Valor fora do limite do extenso: %1. Informe um valor entre 0,00 e "
                                   "999.999.999,99.")
                        .arg(valor.format(u"###,##0.00")));
    if (moeda < 0 || moeda > 3) throw Error(QStringLiteral("Moeda desconhecida do extenso: %1.").arg(moeda));

    // "0000000000.00": character 1 (the billions) is never read.
    const QString s = QStringLiteral("%1").arg(centavos / 100, 10, 10, QLatin1Char('0'));
    const QString cents = QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
    Extenso e;
    e.m = s.mid(1, 3);
    e.k = s.mid(4, 3);
    e.u = s.mid(7, 3);
    e.c = QStringLiteral("0") + cents;
    // Currency 0 maps to 3 (Real), and the value minus one indexes Moedas.
    e.moeda = &Moedas[(moeda == 0 ? 3 : moeda) - 1];

    e.trio(e.m, Grupo::Milhoes);
    // The prefix is added after the millions have been written, so it still leads the whole text.
    e.t = prefixo + u' ' + e.t;
    e.trio(e.k, Grupo::Milhares);
    // A capital "E " joins the thousands and units only when there are no cents, for example "Mil
    // E Duzentos".
    if (e.k.toInt() != 0 && e.u.toInt() != 0 && e.c.toInt() == 0) e.t += u"E ";
    e.trio(e.u, Grupo::Unidades);
    // When the units group is 000, trio adds no currency word, so the plural is added here;
    // 2000,00 reads "Dois Mil Reais".
    if (e.u.toInt() == 0 && (e.m + e.k).toLongLong() != 0) e.t += QString::fromUtf16(e.moeda->plural);
    e.trio(e.c, Grupo::Centavos);
    return e.t + u' ' + sufixo;
}

QString JustificaLinhas(const QString& texto, int n, int w, QChar preenche)
{
    constexpr QChar Marca(0xE000); // a private-use character never found in the words
    QString r;
    for (int i = 0; i < n; ++i) {
        QString l = semBrancosFinais(texto.mid(qsizetype(i) * w, w));
        for (;;) {
            const qsizetype falta = w - l.size();
            // A line more than 20 characters short, or one ending a sentence, is left unwidened.
            if (falta > 20 || l.endsWith(u'.')) break;
            if (l.size() < w) {
                // A line without spaces cannot be widened: leave it as it is.
                if (!l.contains(u' ')) break;
                l.replace(u' ', Marca);
                // Each pass doubles at most one space per missing character, starting from the
                // right. Example with w 9: "Um Dois" becomes "Um  Dois" (8); the next pass gives
                // "Um   Dois" (9) and stops.
                for (qsizetype vez = 0; vez < falta; ++vez) {
                    const qsizetype p = l.lastIndexOf(Marca);
                    if (p < 0) break;
                    l.replace(p, 1, QStringLiteral("  "));
                }
                l.replace(Marca, u' ');
            }
            l = semBrancosFinais(l);
            if (l.size() == w) break;
        }
        r += l;
    }
    const qsizetype total = qsizetype(n) * w;
    // Trailing blanks of the whole block are replaced by the fill character up to n*w characters.
    r = semBrancosFinais(r) + QString(total, preenche);
    return r.left(total);
}

void ValorExtenso(QStringList& linhas, const QString& prefixo, Money valor, const QString& sufixo, int n,
                  int w, QChar preenche, int moeda)
{
    const QString r = JustificaLinhas(TextoExtenso(prefixo, valor, sufixo, moeda), n, w, preenche);
    // The list is padded so that indices 0 to n-1 exist; entries beyond n are left as they are.
    while (linhas.size() < n)
        linhas.append(QString());
    for (int i = 0; i < n; ++i)
        linhas[i] = r.mid(qsizetype(i) * w, w);
}

QString NomeProprio(const QString& texto)
{
    // Splitting on single spaces keeps empty words from repeated spaces, so the original spacing
    // survives the join. For example, "JOSE DA SILVA" becomes "Jose da Silva".
    const QStringList palavras = texto.trimmed().toLower().split(u' ');
    QStringList saida;
    saida.reserve(palavras.size());
    for (QString p : palavras) {
        const QString maiuscula = p.toUpper();
        if (p.size() > 2 && maiuscula != u"DAS" && maiuscula != u"DOS" && maiuscula != u"PARA" &&
            maiuscula != u"POR")
            p[0] = p[0].toUpper();
        saida.append(p);
    }
    return saida.join(u' ');
}

} // namespace orv
