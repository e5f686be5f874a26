/*
 * Shared builders for the client (prefix T04_, FLAG 4) and supplier (prefix T05_, FLAG 5) editors.
 * DefinicaoPessoa gives the save declaration, DeclaraCamposPessoa adds the insert table's fields,
 * and MontaPessoa lays the controls out on a given editor and returns pointers to them.
 * MontaPessoa binds to the prefix plus the same suffixes DeclaraCamposPessoa declares, so the two
 * must change together. Validation steps 2, 3 and 4 point at CNPJ, e-mail and the branch lookup;
 * step 1, the name, is set by the editor's configura.
 */
#include "registers/FormModelo.Pessoas.h"

#include "registers/FuncTAB_CLIENT.h"
#include "registers/FuncTAB_FORNEC.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"

#include <QGroupBox>

namespace orv {

void CamposPessoa::aplicaTipoPessoa(bool juridica)
{
    LabelCNPJ->setText(juridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    LabelInscricao->setText(juridica ? QStringLiteral("Inscrição Estadual") : QStringLiteral("Identidade"));
}

DefinicaoEditor DefinicaoPessoa(bool fornecedor)
{
    DefinicaoEditor d;
    if (fornecedor) {
        d.flag = 5;
        d.campoChave = QStringLiteral("T05_NumFornec");
        d.campoNome = QStringLiteral("T05_Fornecedor");
        d.campoDesativado = QStringLiteral("T05_Desativado");
        d.rotuloNome = QStringLiteral("Nome do Fornecedor");
        // The lambda reads DM when a save runs, not when the definition is built; with no data
        // module it yields nullptr and the save copies to no lookup table.
        d.tabelaLookup = [] { return DM ? DM->MemFornec_Look : nullptr; };
        d.valida = FuncTAB_FORNEC::ValidaRegistro;
        // A pointer to the unit's vEtapa, so the editor sees the step number the last validation
        // left there.
        d.etapa = &FuncTAB_FORNEC::vEtapa;
    } else {
        d.flag = 4;
        d.campoChave = QStringLiteral("T04_NumCliente");
        d.campoNome = QStringLiteral("T04_Cliente");
        d.campoDesativado = QStringLiteral("T04_Desativado");
        d.rotuloNome = QStringLiteral("Nome do Cliente");
        d.tabelaLookup = [] { return DM ? DM->MemCliente_Look : nullptr; };
        d.valida = FuncTAB_CLIENT::ValidaRegistro;
        d.etapa = &FuncTAB_CLIENT::vEtapa;
    }
    d.tamanhoNome = 40;
    return d;
}

void DeclaraCamposPessoa(MemTable& t, bool fornecedor)
{
    const QString p = fornecedor ? QStringLiteral("T05_") : QStringLiteral("T04_");
    // Each name is the prefix plus the suffix, e.g. supplier "Site" becomes "T05_Site" with length
    // 50; non-string fields pass length 0.
    const auto campo = [&](const char* nome, FieldType tipo, int tamanho = 0) {
        t.addField(p + QLatin1String(nome), tipo, tamanho);
    };
    campo(fornecedor ? "NumFornec" : "NumCliente", FieldType::Integer);
    campo(fornecedor ? "Fornecedor" : "Cliente", FieldType::String, 40);
    campo("Desativado", FieldType::Boolean);
    campo("CNPJ", FieldType::String, 20);
    campo("Inscricao", FieldType::String, 20);
    campo("Email", FieldType::String, 40);
    campo("Telefone1", FieldType::String, 20);
    campo("Telefone2", FieldType::String, 20);
    campo("Endereco", FieldType::String, 40);
    campo("Bairro", FieldType::String, 20);
    campo("Cidade", FieldType::String, 30);
    campo("Estado", FieldType::String, 2);
    campo("CEP", FieldType::String, 10);
    campo("PontoRefer", FieldType::String, 40);
    campo("Obs1", FieldType::String, 60);
    campo("Obs2", FieldType::String, 60);
    campo("NumFilial", FieldType::Integer);
    campo("PJuridica", FieldType::Boolean);
    if (fornecedor) {
        campo("Site", FieldType::String, 50);
        campo("RazaoSocial", FieldType::String, 50);
        campo("Contato", FieldType::String, 40);
    } else {
        campo("Site", FieldType::String, 40);
        campo("DataNasc", FieldType::Date);
        campo("Sexo", FieldType::String, 1);
    }
}

CamposPessoa MontaPessoa(TModeloEditor& ed, bool fornecedor)
{
    CamposPessoa c;
    c.fornecedor = fornecedor;
    const QString p = fornecedor ? QStringLiteral("T05_") : QStringLiteral("T04_");
    DataSource* ds = ed.fonte();
    const auto txt = [&](const char* campo, int tamanho, CharCase caixa = CharCase::Normal) {
        return ed.texto(QStringLiteral("fr") + QLatin1String(campo), p + QLatin1String(campo), tamanho, caixa);
    };

    // An empty text keeps the caption configura gave Label3; the name spans columns 0 to 2 and the
    // checkbox takes column 3 of the four-column grid.
    ed.coloca(ed.frNome, {}, 0, 0, 3, ed.Label3);
    c.frPJuridica = new DBCheckBox(QStringLiteral("Pessoa Jurídica"), ed.Panel1);
    c.frPJuridica->setObjectName(QStringLiteral("frPJuridica"));
    c.frPJuridica->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    c.frPJuridica->bind(ds, p + QStringLiteral("PJuridica"));
    ed.colocaSemRotulo(c.frPJuridica, 0, 3);

    // The edit accepts 18 characters while the field declared for it holds 20.
    c.frCNPJ = txt("CNPJ", 18);
    c.LabelCNPJ = ed.coloca(c.frCNPJ, QStringLiteral("CNPJ"), 1, 0);
    c.LabelCNPJ->setObjectName(QStringLiteral("LabelCNPJ"));
    c.frInscricao = txt("Inscricao", 20);
    c.LabelInscricao = ed.coloca(c.frInscricao, QStringLiteral("Inscrição Estadual"), 1, 1);
    c.LabelInscricao->setObjectName(QStringLiteral("LabelInscricao"));
    if (fornecedor) {
        c.frRazaoSocial = txt("RazaoSocial", 50);
        ed.coloca(c.frRazaoSocial, QStringLiteral("Razão Social"), 1, 2, 2);
    } else {
        c.frDataNasc = new DBDateEdit(ed.Panel1);
        c.frDataNasc->setObjectName(QStringLiteral("frDataNasc"));
        c.frDataNasc->bind(ds, QStringLiteral("T04_DataNasc"));
        ed.coloca(c.frDataNasc, QStringLiteral("Data de Nascimento"), 1, 2);
        c.frSexo = new DBComboBox(ed.Panel1);
        c.frSexo->setObjectName(QStringLiteral("frSexo"));
        // The blank first item lets the field stay empty; the same holds for Estado below.
        c.frSexo->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
        c.frSexo->bind(ds, QStringLiteral("T04_Sexo"));
        ed.coloca(c.frSexo, QStringLiteral("Sexo"), 1, 3);
    }

    c.frEmail = txt("Email", 40, CharCase::Lower);
    ed.coloca(c.frEmail, QStringLiteral("E-mail"), 2, 0, 2);
    c.frSite = txt("Site", fornecedor ? 50 : 40, CharCase::Lower);
    ed.coloca(c.frSite, QStringLiteral("Site"), 2, 2, 2);

    c.frTelefone1 = txt("Telefone1", 20);
    ed.coloca(c.frTelefone1, QStringLiteral("Telefones"), 3, 0);
    c.frTelefone2 = txt("Telefone2", 20);
    // The empty caption still creates a label, so the second phone lines up under the first one's
    // "Telefones".
    ed.coloca(c.frTelefone2, QString(), 3, 1);
    if (fornecedor) {
        c.frContato = txt("Contato", 40);
        ed.coloca(c.frContato, QStringLiteral("Contato"), 3, 2, 2);
    }

    c.frEndereco = txt("Endereco", 40);
    ed.coloca(c.frEndereco, QStringLiteral("Endereço"), 4, 0, 2);
    c.frBairro = txt("Bairro", 20);
    ed.coloca(c.frBairro, QStringLiteral("Bairro"), 4, 2, 2);

    c.frCidade = txt("Cidade", 30);
    ed.coloca(c.frCidade, QStringLiteral("Cidade"), 5, 0, 2);
    c.frEstado = new DBComboBox(ed.Panel1);
    c.frEstado->setObjectName(QStringLiteral("frEstado"));
    c.frEstado->addItem(QString());
    for (const char* uf : {"SP", "MG", "RJ", "RS", "SC", "PR", "ES", "DF", "MT", "MS", "GO", "TO", "BA", "SE",
                           "AL", "PB", "PE", "MA", "RN", "CE", "PI", "PA", "AM", "AP", "FN", "AC", "RR", "RO"})
        c.frEstado->addItem(QLatin1String(uf));
    c.frEstado->bind(ds, p + QStringLiteral("Estado"));
    ed.coloca(c.frEstado, QStringLiteral("Estado"), 5, 2);
    c.frCEP = txt("CEP", 10);
    ed.coloca(c.frCEP, QStringLiteral("CEP"), 5, 3);

    c.frPontoRefer = txt("PontoRefer", 40);
    ed.coloca(c.frPontoRefer, QStringLiteral("Ponto de Referência"), 6, 0, 4);

    // The group box goes into the grid directly; since it is not a stop itself, ordemLeitura finds
    // Obs1 and Obs2 inside it as separate stops.
    auto* obs = new QGroupBox(QStringLiteral(" Observações "), ed.Panel1);
    obs->setObjectName(QStringLiteral("GroupBoxObs"));
    auto* g = new QVBoxLayout(obs);
    g->setContentsMargins(4, 2, 4, 2);
    c.frObs1 = txt("Obs1", 60);
    c.frObs2 = txt("Obs2", 60);
    c.frObs1->setParent(obs);
    c.frObs2->setParent(obs);
    g->addWidget(c.frObs1);
    g->addWidget(c.frObs2);
    ed.grade()->addWidget(obs, 7, 0, 1, 4);

    c.FrameLookupFilial = new TFrame_LookupFilial(ed.Panel1);
    c.FrameLookupFilial->titulo()->setText(QStringLiteral("Filial/Empresa"));
    c.FrameLookupFilial->frLookupFilial->bind(ds, p + QStringLiteral("NumFilial"));
    ed.colocaSemRotulo(c.FrameLookupFilial, 8, 0, 3);
    // Row 10, past the last used row, takes the spare height so the rows stay packed at the top.
    ed.grade()->setRowStretch(10, 1);

    ed.focoEtapa(2, c.frCNPJ);
    ed.focoEtapa(3, c.frEmail);
    ed.focoEtapa(4, c.FrameLookupFilial->frLookupFilial);

    // The person type switches the captions and moves on to the tax number.
    QObject::connect(c.frPJuridica, &QCheckBox::clicked, &ed, [c](bool on) mutable {
        c.aplicaTipoPessoa(on);
        c.frCNPJ->setFocus();
    });
    return c;
}

} // namespace orv
