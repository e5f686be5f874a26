/*
 * Adds the shared pieces of person listings to report-engine bands: the address block of labels
 * and fields, a per-record hook that relabels the document fields, and a record count in the
 * summary. Each function only adds to the band or report it is given. The label hook finds its
 * elements by name, so the band it is set on must hold "ppLabelCNPJ" and "ppLabelInscr".
 */
#include "reports/Listagem.Pessoas.h"

namespace orv::rel {

void AdicionaEnderecoPessoa(Banda& b, const QString& prefixo, double xDireita)
{
    // Field names are the prefix followed by the column name; for example, prefix "X_" gives
    // "X_ENDERECO".
    const auto campo = [&](const char* nome) { return prefixo + QLatin1String(nome); };
    // The right column's values sit 31.5 mm past its labels; for example, xDireita 100 puts the
    // CEP and Estado values at 131.5.
    const double xCampoDireita = xDireita + 31.5;
    // Rows step down 4.4 mm from 36.2. The notes take two rows (OBS1 at 62.6, OBS2 at 67.0), and
    // the rule at 72.4 ends the block.
    b.adiciona(Texto(QString(), 1.1, 36.2, QStringLiteral("Endereço ....:")));
    b.adiciona(Campo(campo("ENDERECO"), 31.5, 36.2, 150, Fonte()));
    b.adiciona(Texto(QString(), 1.1, 40.6, QStringLiteral("Bairro ......:")));
    b.adiciona(Campo(campo("BAIRRO"), 31.5, 40.6, 80, Fonte()));
    b.adiciona(Texto(QString(), xDireita, 40.6, QStringLiteral("CEP .........:")));
    b.adiciona(Campo(campo("CEP"), xCampoDireita, 40.6, 30));
    b.adiciona(Texto(QString(), 1.1, 45.0, QStringLiteral("Cidade ......:")));
    b.adiciona(Campo(campo("CIDADE"), 31.5, 45.0, 80, Fonte()));
    b.adiciona(Texto(QString(), xDireita, 45.0, QStringLiteral("Estado ......:")));
    b.adiciona(Campo(campo("ESTADO"), xCampoDireita, 45.0, 30));
    b.adiciona(Texto(QString(), 1.1, 49.4, QStringLiteral("Ponto Refer. :")));
    b.adiciona(Campo(campo("PONTOREFER"), 31.5, 49.4, 150, Fonte()));
    b.adiciona(Texto(QString(), 1.1, 53.8, QStringLiteral("e-mail ......:")));
    b.adiciona(Campo(campo("EMAIL"), 31.5, 53.8, 150, Fonte()));
    b.adiciona(Texto(QString(), 1.1, 58.2, QStringLiteral("site ........:")));
    b.adiciona(Campo(campo("SITE"), 31.5, 58.2, 150, Fonte()));
    b.adiciona(Texto(QString(), 1.1, 62.6, QStringLiteral("Observações .:")));
    b.adiciona(Campo(campo("OBS1"), 31.5, 62.6, 150, Fonte()));
    b.adiciona(Campo(campo("OBS2"), 31.5, 67.0, 150, Fonte()));
    b.adiciona(Linha(0, 72.4, 186, 0.5));
}

void RotulosDocumentoPessoa(Banda& b, const QString& campoPJuridica)
{
    // The field name is captured by value, so the hook does not depend on the caller's string. It
    // runs for each record, so each record's labels follow its own flag.
    b.antesDeImprimir = [campoPJuridica](Banda& band, const Contexto& c) {
        const bool pj = c.booleano(campoPJuridica);
        band.elemento(QStringLiteral("ppLabelCNPJ")).texto =
            pj ? QStringLiteral("CNPJ ........:") : QStringLiteral("CPF .........:");
        band.elemento(QStringLiteral("ppLabelInscr")).texto =
            pj ? QStringLiteral("Inscr. Estad.:") : QStringLiteral("Identidade ..:");
    };
}

void ResumoContagem(Relatorio& r)
{
    // A counting variable with no source field. The summary's value element finds it by the name
    // "Total".
    r.variaveis.push_back({QStringLiteral("Total"), TipoVariavel::Contagem, QString()});
    r.resumo.altura = 8;
    r.resumo.adiciona(Texto(QStringLiteral("ppTotal"), 100, 2, QStringLiteral("Total ...:"),
                            Fonte{QStringLiteral("Arial"), 10, true}, 50, Alinhamento::Direita));
    r.resumo.adiciona(ValorVariavel(QStringLiteral("Total"), 152, 2, 25,
                                    Fonte{QStringLiteral("Arial"), 10, true}, QStringLiteral("###,###")));
}

} // namespace orv::rel
