// Complete listing of the clients: one block per record.
#include "reports/T04_CLIENT.Relat2.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT04_CLIENT_Relat2");
    d.caption = QStringLiteral("Relação dos Clientes");
    d.titulo = QStringLiteral("Relação dos Clientes");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T04_Cliente:N");
    d.layout = [](Relatorio& r) {
        Banda& b = r.detalhe;
        b.altura = 74.4;
        b.adiciona(Texto(QString(), 1.1, 1.0, QStringLiteral("Filial/Empresa")));
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 31.5, 1.0, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 5.4, QStringLiteral("Número ......:")));
        b.adiciona(
            Campo(QStringLiteral("T04_NUMCLIENTE"), 31.5, 5.4, 150, Fonte(), QStringLiteral("###,###")));
        b.adiciona(Texto(QString(), 1.1, 9.8, QStringLiteral("Cliente .....:")));
        b.adiciona(Campo(QStringLiteral("T04_CLIENTE"), 31.5, 9.8, 150, Fonte().bold()));
        b.adiciona(Texto(QString(), 1.1, 14.2, QStringLiteral("Data Nasc. ..:")));
        b.adiciona(
            Campo(QStringLiteral("T04_DATANASC"), 31.5, 14.2, 80, Fonte(), QStringLiteral("dd/mm/yyyy")));
        b.adiciona(Texto(QString(), 119.3, 14.2, QStringLiteral("Sexo ........:")));
        b.adiciona(Campo(QStringLiteral("T04_SEXO"), 150.8, 14.2, 30));
        b.adiciona(Texto(QStringLiteral("ppLabelCNPJ"), 1.1, 18.6, QString()));
        b.adiciona(Campo(QStringLiteral("T04_CNPJ"), 31.5, 18.6, 150, Fonte()));
        b.adiciona(Texto(QStringLiteral("ppLabelInscr"), 1.1, 23.0, QString()));
        b.adiciona(Campo(QStringLiteral("T04_INSCRICAO"), 31.5, 23.0, 80, Fonte()));
        b.adiciona(Caixa(QStringLiteral("T04_PJuridica"), 118.8, 23.2, 3.2));
        b.adiciona(Texto(QString(), 123.0, 23.0, QStringLiteral("Pessoa Jurídica")));
        b.adiciona(Texto(QString(), 1.1, 27.4, QStringLiteral("Telefone 1 ..:")));
        b.adiciona(Campo(QStringLiteral("T04_TELEFONE1"), 31.5, 27.4, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 31.8, QStringLiteral("Telefone 2 ..:")));
        b.adiciona(Campo(QStringLiteral("T04_TELEFONE2"), 31.5, 31.8, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 36.2, QStringLiteral("Endereço ....:")));
        b.adiciona(Campo(QStringLiteral("T04_ENDERECO"), 31.5, 36.2, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 40.6, QStringLiteral("Bairro ......:")));
        b.adiciona(Campo(QStringLiteral("T04_BAIRRO"), 31.5, 40.6, 80, Fonte()));
        b.adiciona(Texto(QString(), 119.3, 40.6, QStringLiteral("CEP .........:")));
        b.adiciona(Campo(QStringLiteral("T04_CEP"), 150.8, 40.6, 30));
        b.adiciona(Texto(QString(), 1.1, 45.0, QStringLiteral("Cidade ......:")));
        b.adiciona(Campo(QStringLiteral("T04_CIDADE"), 31.5, 45.0, 80, Fonte()));
        b.adiciona(Texto(QString(), 119.3, 45.0, QStringLiteral("Estado ......:")));
        b.adiciona(Campo(QStringLiteral("T04_ESTADO"), 150.8, 45.0, 30));
        b.adiciona(Texto(QString(), 1.1, 49.4, QStringLiteral("Ponto Refer. :")));
        b.adiciona(Campo(QStringLiteral("T04_PONTOREFER"), 31.5, 49.4, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 53.8, QStringLiteral("e-mail ......:")));
        b.adiciona(Campo(QStringLiteral("T04_EMAIL"), 31.5, 53.8, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 58.2, QStringLiteral("site ........:")));
        b.adiciona(Campo(QStringLiteral("T04_SITE"), 31.5, 58.2, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 62.6, QStringLiteral("Observações .:")));
        b.adiciona(Campo(QStringLiteral("T04_OBS1"), 31.5, 62.6, 150, Fonte()));
        b.adiciona(Campo(QStringLiteral("T04_OBS2"), 31.5, 67.0, 150, Fonte()));
        b.adiciona(Linha(0, 72.4, 186, 0.5));
        // The tax-number labels follow the kind of person of the record.
        b.antesDeImprimir = [](Banda& band, const Contexto& c) {
            const bool pj = c.booleano(QStringLiteral("T04_PJuridica"));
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

TFormT04_CLIENT_Relat2::TFormT04_CLIENT_Relat2(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT04_CLIENT_Relat2);

} // namespace orv
