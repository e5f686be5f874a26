// Complete listing of the suppliers: one block per record.
#include "reports/T05_FORNEC.Relat2.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT05_FORNEC_Relat2");
    d.caption = QStringLiteral("Relação dos Fornecedores");
    d.titulo = QStringLiteral("Relação dos Fornecedores");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T05_Fornecedor:N");
    d.layout = [](Relatorio& r) {
        Banda& b = r.detalhe;
        b.altura = 74.4;
        b.adiciona(Texto(QString(), 1.1, 1.0, QStringLiteral("Filial/Empresa")));
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 31.5, 1.0, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 5.4, QStringLiteral("Número ......:")));
        b.adiciona(
            Campo(QStringLiteral("T05_NUMFORNEC"), 31.5, 5.4, 150, Fonte(), QStringLiteral("###,###")));
        b.adiciona(Texto(QString(), 1.1, 9.8, QStringLiteral("Fornecedor ..:")));
        b.adiciona(Campo(QStringLiteral("T05_FORNECEDOR"), 31.5, 9.8, 150, Fonte().bold()));
        b.adiciona(Texto(QStringLiteral("ppLabelCNPJ"), 1.1, 14.2, QString()));
        b.adiciona(Campo(QStringLiteral("T05_CNPJ"), 31.5, 14.2, 80, Fonte()));
        b.adiciona(Caixa(QStringLiteral("T05_PJuridica"), 118.8, 14.4, 3.2));
        b.adiciona(Texto(QString(), 123.0, 14.2, QStringLiteral("Pessoa Jurídica")));
        b.adiciona(Texto(QStringLiteral("ppLabelInscr"), 1.1, 18.6, QString()));
        b.adiciona(Campo(QStringLiteral("T05_INSCRICAO"), 31.5, 18.6, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 23.0, QStringLiteral("Telefone 1 ..:")));
        b.adiciona(Campo(QStringLiteral("T05_TELEFONE1"), 31.5, 23.0, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 27.4, QStringLiteral("Telefone 2 ..:")));
        b.adiciona(Campo(QStringLiteral("T05_TELEFONE2"), 31.5, 27.4, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 31.8, QStringLiteral("Contato .....:")));
        b.adiciona(Campo(QStringLiteral("T05_CONTATO"), 31.5, 31.8, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 36.2, QStringLiteral("Endereço ....:")));
        b.adiciona(Campo(QStringLiteral("T05_ENDERECO"), 31.5, 36.2, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 40.6, QStringLiteral("Bairro ......:")));
        b.adiciona(Campo(QStringLiteral("T05_BAIRRO"), 31.5, 40.6, 80, Fonte()));
        b.adiciona(Texto(QString(), 115.1, 40.6, QStringLiteral("CEP .........:")));
        b.adiciona(Campo(QStringLiteral("T05_CEP"), 146.6, 40.6, 30));
        b.adiciona(Texto(QString(), 1.1, 45.0, QStringLiteral("Cidade ......:")));
        b.adiciona(Campo(QStringLiteral("T05_CIDADE"), 31.5, 45.0, 80, Fonte()));
        b.adiciona(Texto(QString(), 115.1, 45.0, QStringLiteral("Estado ......:")));
        b.adiciona(Campo(QStringLiteral("T05_ESTADO"), 146.6, 45.0, 30));
        b.adiciona(Texto(QString(), 1.1, 49.4, QStringLiteral("Ponto Refer. :")));
        b.adiciona(Campo(QStringLiteral("T05_PONTOREFER"), 31.5, 49.4, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 53.8, QStringLiteral("e-mail ......:")));
        b.adiciona(Campo(QStringLiteral("T05_EMAIL"), 31.5, 53.8, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 58.2, QStringLiteral("site ........:")));
        b.adiciona(Campo(QStringLiteral("T05_SITE"), 31.5, 58.2, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 62.6, QStringLiteral("Observações .:")));
        b.adiciona(Campo(QStringLiteral("T05_OBS1"), 31.5, 62.6, 150, Fonte()));
        b.adiciona(Campo(QStringLiteral("T05_OBS2"), 31.5, 67.0, 150, Fonte()));
        b.adiciona(Linha(0, 72.4, 186, 0.5));
        // The tax-number labels follow the kind of person of the record.
        b.antesDeImprimir = [](Banda& band, const Contexto& c) {
            const bool pj = c.booleano(QStringLiteral("T05_PJuridica"));
            band.elemento(QStringLiteral("ppLabelCNPJ")).texto =
                pj ? QStringLiteral("CNPJ ........:") : QStringLiteral("CPF .........:");
            band.elemento(QStringLiteral("ppLabelInscr")).texto =
                pj ? QStringLiteral("Inscr. Estad.:") : QStringLiteral("Identidade ..:");
        };
        r.variaveis.push_back({QStringLiteral("Total"), TipoVariavel::Contagem});
        r.resumo.altura = 8;
        r.resumo.adiciona(Texto(QStringLiteral("ppTotal"), 100, 2, QStringLiteral("Total ...:"),
                                Fonte{QStringLiteral("Arial"), 10, true}, 50, Alinhamento::Direita));
        r.resumo.adiciona(ValorVariavel(QStringLiteral("Total"), 152, 2, 25,
                                        Fonte{QStringLiteral("Arial"), 10, true}, QStringLiteral("###,###")));
    };
    return d;
}

} // namespace

TFormT05_FORNEC_Relat2::TFormT05_FORNEC_Relat2(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT05_FORNEC_Relat2);

} // namespace orv
