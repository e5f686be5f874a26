// Complete listing of the clients: one block per record.
#include "reports/T04_CLIENT.Relat2.h"

#include "core/FormRegistry.h"
#include "reports/Listagem.Pessoas.h"

namespace orv {

using namespace rel;

namespace {

// Describes the full client listing. No header line is set; each record is a labelled block in a
// band 74.4 high, with captions at x 1.1 and values at 31.5.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT04_CLIENT_Relat2");
    d.caption = QStringLiteral("Relação dos Clientes");
    d.titulo = QStringLiteral("Relação dos Clientes");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T04_Cliente:N");
    d.layout = [](Relatorio& r) {
        // Labels for the legal-person flag, the document fields and the second observation field.
        r.legendas = {{QStringLiteral("T04_PJuridica"), QStringLiteral("Pessoa Jurídica")},
                      {QStringLiteral("T04_CNPJ"), QStringLiteral("CPF/CNPJ")},
                      {QStringLiteral("T04_INSCRICAO"), QStringLiteral("Identidade/Inscr. Estad.")},
                      {QStringLiteral("T04_OBS2"), QStringLiteral("Observações (cont.)")}};
        Banda& b = r.detalhe;
        b.altura = 74.4;
        // The rows step by 4.4, from 1.0 down to 31.8. The Sexo caption and value share the 14.2
        // row with the birth date, on the right-hand side.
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
        // The CNPJ and inscription captions are added with names and no text, so they can be
        // looked up by name; RotulosDocumentoPessoa below receives the band and the T04_PJuridica
        // field.
        b.adiciona(Texto(QStringLiteral("ppLabelCNPJ"), 1.1, 18.6, QString()));
        b.adiciona(Campo(QStringLiteral("T04_CNPJ"), 31.5, 18.6, 150, Fonte()));
        b.adiciona(Texto(QStringLiteral("ppLabelInscr"), 1.1, 23.0, QString()));
        b.adiciona(Campo(QStringLiteral("T04_INSCRICAO"), 31.5, 23.0, 80, Fonte()));
        // The legal-person flag is a check box on the inscription row, with its caption just to
        // its right at 123.0.
        b.adiciona(Caixa(QStringLiteral("T04_PJuridica"), 118.8, 23.2, 3.2));
        b.adiciona(Texto(QString(), 123.0, 23.0, QStringLiteral("Pessoa Jurídica")));
        b.adiciona(Texto(QString(), 1.1, 27.4, QStringLiteral("Telefone 1 ..:")));
        b.adiciona(Campo(QStringLiteral("T04_TELEFONE1"), 31.5, 27.4, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 31.8, QStringLiteral("Telefone 2 ..:")));
        b.adiciona(Campo(QStringLiteral("T04_TELEFONE2"), 31.5, 31.8, 150, Fonte()));
        // The address block is added by a helper given the T04_ prefix and x 119.3, the column of
        // the Sexo caption.
        AdicionaEnderecoPessoa(b, QStringLiteral("T04_"), 119.3);
        RotulosDocumentoPessoa(b, QStringLiteral("T04_PJuridica"));
        // The count summary helper receives the whole report rather than the detail band.
        ResumoContagem(r);
    };
    return d;
}

} // namespace

TFormT04_CLIENT_Relat2::TFormT04_CLIENT_Relat2(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT04_CLIENT_Relat2);

} // namespace orv
