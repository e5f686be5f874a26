// Complete listing of the suppliers: one block per record.
#include "reports/T05_FORNEC.Relat2.h"

#include "core/FormRegistry.h"
#include "reports/Listagem.Pessoas.h"

namespace orv {

using namespace rel;

namespace {

// Describes the full supplier listing: one labelled block per record in a band 74.4 high, with
// captions at 1.1, values at 31.5, and rows every 4.4 from 1.0 to 31.8.
DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT05_FORNEC_Relat2");
    d.caption = QStringLiteral("Relação dos Fornecedores");
    d.titulo = QStringLiteral("Relação dos Fornecedores");
    d.mensagemVazia = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
    d.indice = QStringLiteral("T05_Fornecedor:N");
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T05_PJuridica"), QStringLiteral("Pessoa Jurídica")},
                      {QStringLiteral("T05_CNPJ"), QStringLiteral("CPF/CNPJ")},
                      {QStringLiteral("T05_INSCRICAO"), QStringLiteral("Identidade/Inscr. Estad.")},
                      {QStringLiteral("T05_OBS2"), QStringLiteral("Observações (cont.)")}};
        Banda& b = r.detalhe;
        b.altura = 74.4;
        b.adiciona(Texto(QString(), 1.1, 1.0, QStringLiteral("Filial/Empresa")));
        b.adiciona(Campo(QStringLiteral("T00_Filial"), 31.5, 1.0, 150, Fonte()));
        b.adiciona(Texto(QString(), 1.1, 5.4, QStringLiteral("Número ......:")));
        b.adiciona(
            Campo(QStringLiteral("T05_NUMFORNEC"), 31.5, 5.4, 150, Fonte(), QStringLiteral("###,###")));
        b.adiciona(Texto(QString(), 1.1, 9.8, QStringLiteral("Fornecedor ..:")));
        b.adiciona(Campo(QStringLiteral("T05_FORNECEDOR"), 31.5, 9.8, 150, Fonte().bold()));
        // The named, empty document captions come earlier than in the client block: CNPJ is on row
        // 14.2 with the legal-person box beside it, and the inscription is on 18.6.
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
        // Contact takes the last row at 31.8. Suppliers have no birth date or sex rows, so the
        // phones move up to 23.0 and 27.4.
        b.adiciona(Texto(QString(), 1.1, 31.8, QStringLiteral("Contato .....:")));
        b.adiciona(Campo(QStringLiteral("T05_CONTATO"), 31.5, 31.8, 150, Fonte()));
        // The address helper is given the T05_ prefix and x 115.1, a column further left than the
        // client block's 119.3.
        AdicionaEnderecoPessoa(b, QStringLiteral("T05_"), 115.1);
        RotulosDocumentoPessoa(b, QStringLiteral("T05_PJuridica"));
        // The count summary is added to the report after the band is complete.
        ResumoContagem(r);
    };
    return d;
}

} // namespace

TFormT05_FORNEC_Relat2::TFormT05_FORNEC_Relat2(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT05_FORNEC_Relat2);

} // namespace orv
