/*
 * Builds six account-list reports (receivable, received, payable, paid, and the two deleted lists)
 * from one form class. Each report is shaped by a DefinicaoRelacao value that the factory
 * functions near the end fill in and the small subclasses pass to the constructor. The constructor
 * lays out the filter boxes and report bands from that definition, and FormShow presets the
 * lookups and the period. Validacao checks the branch and period, points the subtotal group at the
 * chosen date field, and runs ConsultaRelatorio with the JSON body from corpo. While printing, the
 * header and detail callbacks fill the title, branch line and memo, and the group footer shows
 * only when subtotals are asked for.
 */
#include "reports/Relacao.Contas.h"
#include "reports/FiltrosRelatorio.h"

#include "widgets/Digitacao.h"
#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupFornec.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/Frame.LookupPlaCon.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

using namespace rel;
using Tipo = DefinicaoRelacao::Tipo;
using namespace filtros;

namespace {

// QDate::toString pattern for the dates sent in the query body and shown in the title.
const QString kData = QStringLiteral("dd/MM/yyyy");
// Display mask given to the date fields of the detail band, unlike kData, which formats QDate
// values in code.
const QString kMascaraData = QStringLiteral("dd/mm/yyyy");

} // namespace

// Everything built here depends on def_. The partner lookup follows receber, the bank box exists
// only for Quitadas, and the date radio group exists only when the definition lists more than one
// date. The option check boxes and the subtotal group are left out for Excluidas, so those
// pointers stay null there.
TModeloRelacaoContas::TModeloRelacaoContas(const DefinicaoRelacao& def, QWidget* parent)
    : TModeloRelatorio(parent), def_(def)
{
    setObjectName(def_.nome);
    setWindowTitle(def_.caption);
    const bool excluidas = def_.tipo == Tipo::Excluidas;

    GroupBoxFilial = Caixa(QStringLiteral("GroupBoxFilial"), QStringLiteral(" Informe a filial/empresa "));
    Frame_LookupFilial = FrameEm<TFrame_LookupFilial>(GroupBoxFilial);
    adicionaFiltro(GroupBoxFilial);

    // One group box serves either partner lookup; its object name and caption follow receber, and
    // FormShow later casts FrameParceiro back to the matching frame type on the same flag.
    auto* gp = def_.receber ? Caixa(QStringLiteral("GroupBoxCliente"),
                                    QStringLiteral(" Informe o nome do cliente (opcional)  "))
                            : Caixa(QStringLiteral("GroupBoxFornec"),
                                    QStringLiteral(" Informe o nome do fornecedor (opcional)  "));
    if (def_.receber)
        FrameParceiro = FrameEm<TFrame_LookupClient>(gp);
    else
        FrameParceiro = FrameEm<TFrame_LookupFornec>(gp);
    adicionaFiltro(gp);

    GroupBoxPlano = Caixa(QStringLiteral("GroupBoxPlano"),
                          QStringLiteral(" Informe o grupo ou o plano de contas (opcional)"));
    Frame_LookupGrupos = FrameEm<TFrame_LookupGrupos>(GroupBoxPlano);
    Frame_LookupPlaCon = FrameEm<TFrame_LookupPlaCon>(GroupBoxPlano);
    adicionaFiltro(GroupBoxPlano);
    // Leaving either combo with a value clears the other, so a group and a plan are not kept
    // together; corpo also drops PLANO whenever GRUPO is set.
    AoSair(Frame_LookupGrupos->combo(), [this] { frLookupGrupoExit(); });
    AoSair(Frame_LookupPlaCon->combo(), [this] { frLookupPlanoExit(); });

    auto* gc =
        Caixa(QStringLiteral("GroupBoxCCusto"), QStringLiteral(" Informe o centro de custo (opcional) "));
    Frame_LookupCCusto = FrameEm<TFrame_LookupCCusto>(gc);
    adicionaFiltro(gc);

    // Only the paid and received lists filter by bank account, and corpo adds the BANCO key only
    // when this frame exists.
    if (def_.tipo == Tipo::Quitadas) {
        auto* gb = Caixa(QStringLiteral("GroupBoxBanco"), QStringLiteral(" Conta Bancária (opcional) "));
        Frame_LookupBancos = FrameEm<TFrame_LookupBancos>(gb);
        adicionaFiltro(gb);
    }

    GroupBoxPeriodo =
        adicionaPeriodo(QStringLiteral("GroupBoxPeriodo"), def_.rotuloPeriodo, frData1, frData2, def_.separadorPeriodo);

    // Excluidas has a single date, so it gets no radio group and indiceData falls back to entry 0.
    if (def_.datas.size() > 1) {
        RadioGroupData = new QGroupBox(QStringLiteral(" Selecionar por data de: "));
        RadioGroupData->setObjectName(QStringLiteral("RadioGroupData"));
        botoesData = new QButtonGroup(RadioGroupData);
        auto* lr = new QHBoxLayout(RadioGroupData);
        // Button ids equal indexes into def_.datas, which lets indiceData use checkedId directly
        // as an index.
        for (int i = 0; i < int(def_.datas.size()); ++i) {
            auto* r = new QRadioButton(def_.datas[i].caption, RadioGroupData);
            r->setObjectName(QStringLiteral("RadioData%1").arg(i));
            botoesData->addButton(r, i);
            lr->addWidget(r);
        }
        // dataPadrao must be a valid index into def_.datas, or button() gives no button to check;
        // 1 picks Vencimento for the open lists and 2 picks Quitação for the paid ones.
        botoesData->button(def_.dataPadrao)->setChecked(true);
        lr->addStretch(1);
        adicionaFiltro(RadioGroupData);
    }

    if (!excluidas) {
        auto* opcoes = new QWidget;
        opcoes->setObjectName(QStringLiteral("PanelOpcoes"));
        auto* lo = new QVBoxLayout(opcoes);
        CheckBox1 = new QCheckBox(QStringLiteral("Subtotalizar por data"), opcoes);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        CheckBox2 = new QCheckBox(QStringLiteral("Imprimir Observações"), opcoes);
        CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
        // Observations print by default; unchecking this removes only the Obs1/Obs2 lines from the
        // memo.
        CheckBox2->setChecked(true);
        CheckAcumulado = new QCheckBox(QStringLiteral("Acumulado com todas filiais/empresas"), opcoes);
        CheckAcumulado->setObjectName(QStringLiteral("CheckAcumulado"));
        lo->addWidget(CheckBox1);
        lo->addWidget(CheckBox2);
        lo->addWidget(CheckAcumulado);
        adicionaFiltro(opcoes);
    }

    // Changing the branch reloads the chart and cost-centre lists while keeping their current
    // choices.
    connect(Frame_LookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
            [this] { Frame_LookupFilialfrLookupFilialChange(); });

    // Page header: branch line and the column titles under the template's title.
    Banda& cab = ppReport1.cabecalhoPagina;
    // The branch line starts empty and is filled in by the header callback at print time.
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    cab.adiciona(Texto(QStringLiteral("ppColunas"), 0, 17.2, def_.colunas));
    cab.adiciona(Texto(QStringLiteral("ppTracos"), 0, 21.2, def_.tracos));
    cab.altura = 25.5;

    // Detail: first column the list's dates, then issue/document/instalment, the partner with
    // the memo under it, the money at the right margin.
    Banda& d = ppReport1.detalhe;
    d.altura = 13.6;
    // Dotted separator across the full 186-wide body: the value column starts at 156 and is 30
    // wide, so it ends at that same margin.
    d.adiciona(Linha(0, 0, 186, 0.5)).pontilhada = true;
    // Three text rows per entry, at tops 0.8, 5.0 and 9.2 inside the 13.6-tall band.
    const double l1 = 0.8, l2 = 5.0, l3 = 9.2;
    const Fonte negrito = Fonte().bold();
    // The first column's top row holds the due date for open lists and the settlement date
    // otherwise. Below it, deleted lists show the deletion date and user, and paid lists show the
    // due date.
    if (def_.tipo == Tipo::Abertas) {
        d.adiciona(Campo(def_.campo(QStringLiteral("Vencimento")), 0, l1, 22, Fonte(), kMascaraData));
    } else {
        d.adiciona(Campo(def_.campo(QStringLiteral("Quitacao")), 0, l1, 22, negrito, kMascaraData));
        if (excluidas) {
            d.adiciona(Campo(def_.campo(QStringLiteral("EXCLUSAO")), 0, l2, 22, Fonte(), kMascaraData));
            d.adiciona(Campo(QStringLiteral("T01_Usuario"), 0, l3, 22)).cortaTexto = true;
        } else {
            d.adiciona(Campo(def_.campo(QStringLiteral("Vencimento")), 0, l2, 22, Fonte(), kMascaraData));
        }
    }
    d.adiciona(Campo(def_.campo(QStringLiteral("Emissao")), 23.8, l1, 25, Fonte(), kMascaraData));
    d.adiciona(Campo(def_.campo(QStringLiteral("Documento")), 23.8, l2, 25)).cortaTexto = true;
    d.adiciona(Campo(def_.campo(QStringLiteral("Parcela")), 23.8, l3, 25)).cortaTexto = true;
    d.adiciona(Campo(def_.campoParceiro(), 51, l1, 104)).cortaTexto = true;
    // As tall as the band below it, so that its growth moves nothing of the first two columns.
    Elemento& memo =
        d.adiciona(Memo(QStringLiteral("ppMemo1"), 51, l2, 104, d.altura - l2, Fonte().tamanho(9)));
    memo.estica = true;
    d.adiciona(
        Campo(def_.campoValor, 156, l1, 30, Fonte(), QStringLiteral("##,###,##0.00"), Alinhamento::Direita));
    // The memo is not bound to a field; its text is rebuilt for each row by
    // ppReport1DetailBand1BeforePrint.
    d.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1DetailBand1BeforePrint(b, c); };

    const QString formatoTotal = QStringLiteral("###,###,##0.00");
    // The subtotal group has no break field yet; Validacao sets it to the date field chosen by the
    // radio buttons.
    if (!excluidas) {
        Grupo g;
        g.rodape.altura = 6;
        const Fonte sub = Fonte().bold().underline();
        g.rodape.adiciona(Texto(QStringLiteral("ppSubtotal"), 126, 0.8, QStringLiteral("Subtotal"), sub));
        g.rodape.adiciona(ValorVariavel(QStringLiteral("ppDBCalc1"), 146, 0.8, 40, sub, formatoTotal));
        g.rodape.antesDeImprimir = [this](Banda& b, const Contexto& c) {
            ppGroupFooterBand1BeforePrint(b, c);
        };
        ppReport1.grupos.push_back(std::move(g));
        // ppDBCalc1 sums the value field and restarts at each group, giving the subtotal per date.
        ppReport1.variaveis.push_back(
            {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, def_.campoValor, ReinicioVariavel::Grupo, 0});
    }
    // ppDBCalc2 sums the same field without a group restart and feeds the Total in the summary
    // band; it is registered for every list, including Excluidas.
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc2"), TipoVariavel::Soma, def_.campoValor});
    Banda& r = ppReport1.resumo;
    r.altura = 9;
    // Two short rules at the same x and width as the total draw the double line above it.
    r.adiciona(Linha(146, 1.0, 40, 0.75));
    r.adiciona(Linha(146, 1.8, 40, 0.75));
    r.adiciona(Texto(QStringLiteral("ppTotal"), 126, 3, QStringLiteral("Total"), negrito));
    r.adiciona(ValorVariavel(QStringLiteral("ppDBCalc2"), 146, 3, 40, negrito, formatoTotal));
    // The spreadsheet's captions: the columns stand under one title line.
    const QString valor = def_.tipo == Tipo::Abertas ? QStringLiteral("Valor")
                          : def_.receber             ? QStringLiteral("Valor Receb.")
                                                     : QStringLiteral("Valor Pago");
    // The table covers every field any of the six lists can show, so EXCLUSAO and T01_Usuario are
    // listed for all of them.
    ppReport1.legendas = {{def_.campo(QStringLiteral("Emissao")), QStringLiteral("Emissão")},
                          {def_.campo(QStringLiteral("Vencimento")), QStringLiteral("Vencimento")},
                          {def_.campo(QStringLiteral("Quitacao")), QStringLiteral("Quitação")},
                          {def_.campo(QStringLiteral("EXCLUSAO")), QStringLiteral("Exclusão")},
                          {QStringLiteral("T01_Usuario"), QStringLiteral("Usuário")},
                          {def_.campo(QStringLiteral("Documento")), QStringLiteral("Documento")},
                          {def_.campo(QStringLiteral("Parcela")), QStringLiteral("Parcela")},
                          {def_.campoParceiro(),
                           def_.receber ? QStringLiteral("Nome do Cliente") : QStringLiteral("Fornecedor")},
                          {def_.campoValor, valor},
                          {QStringLiteral("T11_CentroCusto"), QStringLiteral("Centro de Custo")},
                          {QStringLiteral("T08_Grupo"), QStringLiteral("Grupo de Contas")},
                          {QStringLiteral("T09_Plano"), QStringLiteral("Plano de Contas")},
                          {QStringLiteral("T10_Banco"), QStringLiteral("Conta Bancária")}};
    resize(600, 560);
}

void TModeloRelacaoContas::FormShow()
{
    Frame_LookupFilial->AtivaFiltro(4);
    if (def_.receber)
        static_cast<TFrame_LookupClient*>(FrameParceiro)->AtivaFiltro(QString(), QStringLiteral("Relat"));
    else
        static_cast<TFrame_LookupFornec*>(FrameParceiro)->AtivaFiltro(QString(), QStringLiteral("Relat"));
    FrameParceiro->combo()->setKeyValue(-1);
    Frame_LookupGrupos->AtivaFiltro(QString(), QStringLiteral("Relat"));
    Frame_LookupGrupos->frLookupGrupo->setKeyValue(-1);
    // Frame_LookupBancos exists only for Quitadas, hence the null check.
    if (Frame_LookupBancos) {
        Frame_LookupBancos->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    }
    // The chart and cost-centre lists also exist when no branch is preset.
    Frame_LookupPlaCon->AtivaFiltro(QString(), QStringLiteral("Relat"),
                                    def_.receber ? QStringLiteral("1") : QStringLiteral("0"));
    Frame_LookupCCusto->AtivaFiltro(QString(), QStringLiteral("Relat"));
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(-1);
    Frame_LookupCCusto->frLookupCCusto->setKeyValue(-1);
    const QDate hoje = QDate::currentDate();
    // The period runs from diasAntes days before today to diasDepois days after. PAGAS1 and
    // EXCLUI_Pagas1 set 30 and 0, giving the thirty days up to today.
    frData1->setDate(hoje.addDays(-def_.diasAntes));
    frData2->setDate(hoje.addDays(def_.diasDepois));
    // Without DM the branch stays empty, and Validacao then refuses to run unless the all-branches
    // box is ticked.
    if (DM) Frame_LookupFilial->frLookupFilial->setKeyValue(DM->vNumFilial);
}

void TModeloRelacaoContas::Frame_LookupFilialfrLookupFilialChange()
{
    // A cleared branch leaves the lists as they are.
    if (Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) return;
    // The current keys are read before AtivaFiltro reloads the lists and written back after, so a
    // chosen plan or cost centre survives the branch change.
    const qint64 plano = Frame_LookupPlaCon->frLookupPlano->keyValue();
    const qint64 cc = Frame_LookupCCusto->frLookupCCusto->keyValue();
    Frame_LookupPlaCon->AtivaFiltro(QString(), QStringLiteral("Relat"),
                                    def_.receber ? QStringLiteral("1") : QStringLiteral("0"));
    Frame_LookupCCusto->AtivaFiltro(QString(), QStringLiteral("Relat"));
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(plano);
    Frame_LookupCCusto->frLookupCCusto->setKeyValue(cc);
}

void TModeloRelacaoContas::frLookupGrupoExit()
{
    // Only a non-empty group clears the plan; leaving the group combo empty keeps the plan.
    if (!Frame_LookupGrupos->frLookupGrupo->displayText().isEmpty())
        Frame_LookupPlaCon->frLookupPlano->setKeyValue(-1);
}

void TModeloRelacaoContas::frLookupPlanoExit()
{
    if (!Frame_LookupPlaCon->frLookupPlano->displayText().isEmpty())
        Frame_LookupGrupos->frLookupGrupo->setKeyValue(-1);
}

int TModeloRelacaoContas::indiceData() const
{
    // checkedId is -1 when no button is checked, so max maps it to 0. Forms without the radio
    // group also use entry 0, the only date Excluidas has.
    return botoesData ? std::max(0, botoesData->checkedId()) : 0;
}

bool TModeloRelacaoContas::todasFiliais() const
{
    // CheckAcumulado is null for Excluidas, so those lists always filter by one branch.
    return CheckAcumulado && CheckAcumulado->isChecked();
}

// Builds a flat JSON object of string values, one per filter, in a fixed key order; each value
// goes through EscapaJson before being quoted.
QString TModeloRelacaoContas::corpo() const
{
    QList<std::pair<QString, QString>> chaves;
    // Ticking all branches sends FILIAL as an empty string rather than leaving the key out.
    chaves << std::pair{QStringLiteral("FILIAL"),
                        todasFiliais() ? QString() : chave(Frame_LookupFilial->frLookupFilial)};
    chaves << std::pair{QStringLiteral("DATA1"), frData1->date().toString(kData)};
    chaves << std::pair{QStringLiteral("DATA2"), frData2->date().toString(kData)};
    // Deleted lists send no FILTRO. For the others it is the chosen date's filter value:
    // "VENCIMENTO" for an open list selected by due date, or "2" for a paid list selected by
    // settlement date.
    if (def_.tipo != Tipo::Excluidas)
        chaves << std::pair{QStringLiteral("FILTRO"), def_.datas[indiceData()].filtro};
    // The partner key name comes from the definition, so client and supplier lists send different
    // keys.
    chaves << std::pair{def_.chaveParceiro(), chave(FrameParceiro->combo())};
    const QString grupo = chave(Frame_LookupGrupos->frLookupGrupo);
    chaves << std::pair{QStringLiteral("GRUPO"), grupo};
    // A group takes precedence: when GRUPO is set, PLANO is sent empty even if a plan is still
    // selected.
    chaves << std::pair{QStringLiteral("PLANO"),
                        grupo.isEmpty() ? chave(Frame_LookupPlaCon->frLookupPlano) : QString()};
    chaves << std::pair{QStringLiteral("CCUSTO"), chave(Frame_LookupCCusto->frLookupCCusto)};
    if (Frame_LookupBancos)
        chaves << std::pair{QStringLiteral("BANCO"), chave(Frame_LookupBancos->frLookupBanco)};
    QStringList partes;
    for (const auto& [k, v] : chaves)
        partes << QStringLiteral("\"%1\":\"%2\"").arg(k, EscapaJson(v));
    return u'{' + partes.join(QStringLiteral(", ")) + u'}';
}

bool TModeloRelacaoContas::Validacao()
{
    // The body is built from the widgets before any check, and the lambda below captures it by
    // reference.
    const QString body = corpo();
    // Unless all branches are ticked, the branch lookup must show a branch.
    if (!todasFiliais() && Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar o nome da filial desejada."));
        return false;
    }
    // Paid and received lists validate the period with ValidaPeriodo2 and all others with
    // ValidaPeriodo1; both get the object names of the two date editors.
    const bool umAno = def_.tipo == Tipo::Quitadas;
    if (!(umAno ? DM->ValidaPeriodo2(this, QStringLiteral("frData1"), QStringLiteral("frData2"))
                : DM->ValidaPeriodo1(this, QStringLiteral("frData1"), QStringLiteral("frData2"))))
        return false;
    // The chosen date's field becomes the subtotal break field and the first part of
    // CarregaRelatorio's third argument, joined there with the partner field. Excluidas has no
    // group, so only that argument uses it.
    const QString data = def_.campo(def_.datas[indiceData()].campo);
    if (!ppReport1.grupos.empty()) ppReport1.grupos[0].campoQuebra = data;
    // The query runs inside CarregaRelatorio, which also receives the message to show when no rows
    // come back.
    return CarregaRelatorio([&] { ConsultaRelatorio(*RelMemTable, body, def_.nome); },
                            QStringLiteral("Não existem registros que satisfaçam ao filtro informado."),
                            data + u';' + def_.campoParceiro() + QStringLiteral(":N"));
}

QString TModeloRelacaoContas::tituloPeriodo() const
{
    // For example, a receivable list by due date gives the prefix "Relação das contas a receber
    // com vencimento em ", followed by the two dates joined by " a ".
    return def_.datas[indiceData()].prefixo + frData1->date().toString(kData) + QStringLiteral(" a ") +
           frData2->date().toString(kData);
}

void TModeloRelacaoContas::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    // The base callback runs first; then ppRelator is overwritten with the period title, which
    // also becomes the document name.
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    b.elemento(QStringLiteral("ppRelator")).texto = tituloPeriodo();
    ppReport1.nomeDocumento = tituloPeriodo();
    b.elemento(QStringLiteral("ppFilial")).texto =
        todasFiliais()
            ? QStringLiteral("Filial/Empresa: Todas")
            : QStringLiteral("Filial/Empresa: ") + Frame_LookupFilial->frLookupFilial->displayText();
}

void TModeloRelacaoContas::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto& c)
{
    // Each row's memo is built from the row: the bank line (paid lists only), then each
    // observation that is non-blank and allowed by CheckBox2, then the cost centre always, then
    // the group and plan when non-blank.
    auto naoVazio = [&](const QString& campo) { return !c.texto(campo).trimmed().isEmpty(); };
    QStringList linhas;
    if (def_.tipo == Tipo::Quitadas) linhas << c.texto(QStringLiteral("T10_Banco"));
    // Deleted lists have no CheckBox2, so their observations always print.
    if (!CheckBox2 || CheckBox2->isChecked()) {
        for (const QString& obs : {def_.campo(QStringLiteral("Obs1")), def_.campo(QStringLiteral("Obs2"))})
            if (naoVazio(obs)) linhas << c.texto(obs);
    }
    // The cost centre is added even when empty, unlike the lines around it, so its row keeps its
    // place.
    linhas << c.texto(QStringLiteral("T11_CentroCusto"));
    for (const QString& nome : {QStringLiteral("T08_Grupo"), QStringLiteral("T09_Plano")})
        if (naoVazio(nome)) linhas << c.texto(nome);
    // An empty line keeps its place (an entry without cost centre).
    for (QString& l : linhas)
        if (l.isEmpty()) l = QStringLiteral(" ");
    b.elemento(QStringLiteral("ppMemo1")).texto = linhas.join(u'\n');
}

void TModeloRelacaoContas::ppGroupFooterBand1BeforePrint(Banda& b, const Contexto&)
{
    // The subtotal footer stays hidden unless CheckBox1 is ticked.
    b.visivel = CheckBox1 && CheckBox1->isChecked();
}

// ---- the six lists ---------------------------------------------------------------------------

namespace {

using Data = DefinicaoRelacao::Data;

DefinicaoRelacao Abertas(bool receber)
{
    DefinicaoRelacao d;
    d.receber = receber;
    d.tipo = Tipo::Abertas;
    const QString base = receber ? QStringLiteral("Relação das contas a receber com ")
                                 : QStringLiteral("Relação das contas a pagar com ");
    // Each entry gives the radio caption, the FILTRO value, the field name handed to campo(), and
    // the title prefix.
    d.datas = {{QStringLiteral("Emissão"), QStringLiteral("EMISSAO"), QStringLiteral("Emissao"),
                base + QStringLiteral("emissão em ")},
               {QStringLiteral("Vencimento"), QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento"),
                base + QStringLiteral("vencimento em ")}};
    // Index 1: open lists default to selecting by due date.
    d.dataPadrao = 1;
    d.rotuloPeriodo = QStringLiteral(" No período de: ");
    d.campoValor = d.campo(QStringLiteral("Valor"));
    d.tracos = QStringLiteral(
        "---------- -----------  -------------------------------------------------  -------------");
    return d;
}

DefinicaoRelacao Quitadas(bool receber)
{
    DefinicaoRelacao d;
    d.receber = receber;
    d.tipo = Tipo::Quitadas;
    const QString base = receber ? QStringLiteral("Relação das contas recebidas com ")
                                 : QStringLiteral("Relação das contas pagas com ");
    // Paid lists send numeric codes as FILTRO, whereas the open lists send field names.
    d.datas = {{QStringLiteral("Emissão"), QStringLiteral("0"), QStringLiteral("Emissao"),
                base + QStringLiteral("emissão em ")},
               {QStringLiteral("Vencimento"), QStringLiteral("1"), QStringLiteral("Vencimento"),
                base + QStringLiteral("vencimento em ")},
               {QStringLiteral("Quitação"), QStringLiteral("2"), QStringLiteral("Quitacao"),
                base + QStringLiteral("quitação em ")}};
    // Index 2: paid lists default to the settlement date.
    d.dataPadrao = 2;
    d.campoValor = d.campo(receber ? QStringLiteral("Recebido") : QStringLiteral("Pago"));
    d.tracos = QStringLiteral(
        "---------- -----------  -------------------------------------------------  -------------");
    return d;
}

DefinicaoRelacao Excluidas(bool receber)
{
    DefinicaoRelacao d;
    d.receber = receber;
    d.tipo = Tipo::Excluidas;
    // The single entry has no caption or filter; it supplies only the date field and the title
    // prefix.
    d.datas = {{QString(), QString(), QStringLiteral("Quitacao"),
                receber ? QStringLiteral("Relação das contas recebidas e excluídas no período de ")
                        : QStringLiteral("Relação das contas pagas e excluídas no período de ")}};
    // Deleted lists label the period by settlement date and put "a" between the two editors.
    d.rotuloPeriodo = QStringLiteral(" Com quitação em: ");
    d.separadorPeriodo = QStringLiteral("a");
    d.campoValor = d.campo(receber ? QStringLiteral("Recebido") : QStringLiteral("Pago"));
    d.tracos = QStringLiteral(
        "---------- -----------  -------------------------------------------------  -------------");
    return d;
}

DefinicaoRelacao ARECEB()
{
    DefinicaoRelacao d = Abertas(true);
    d.nome = QStringLiteral("FormT06_ARECEB_Relat1");
    d.caption = QStringLiteral("Relação das Contas a Receber");
    d.colunas = QStringLiteral(
        "Vencimento Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas          Valor");
    return d;
}

DefinicaoRelacao RECEBI()
{
    DefinicaoRelacao d = Quitadas(true);
    d.nome = QStringLiteral("FormT06_RECEBI_Relat1");
    d.caption = QStringLiteral("Relação das Contas Recebidas");
    // Quitadas leaves the period label unset, so RECEBI and PAGAS1 each set their own.
    d.rotuloPeriodo = QStringLiteral(" No período de: ");
    d.colunas = QStringLiteral(
        "Quit./Venc Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas   Valor Receb.");
    return d;
}

DefinicaoRelacao APAGAR()
{
    DefinicaoRelacao d = Abertas(false);
    d.nome = QStringLiteral("FormT07_APAGAR_Relat1");
    d.caption = QStringLiteral("Relação das Contas a Pagar");
    d.colunas =
        QStringLiteral("Vencimento Emissão/Doc  Fornecedor/Histórico/C.Custo/Plano de Contas          Valor");
    return d;
}

DefinicaoRelacao PAGAS1()
{
    DefinicaoRelacao d = Quitadas(false);
    d.nome = QStringLiteral("FormT07_PAGAS1_Relat1");
    d.caption = QStringLiteral("Relação das Contas Pagas");
    d.rotuloPeriodo = QStringLiteral("No período de: ");
    d.diasAntes = 30;
    d.diasDepois = 0;
    d.colunas = QStringLiteral(
        "Quit./Venc Emissão/Doc  Fornecedor/Banco/Histórico/C.Custo/Plano de Contas    Valor Pago");
    return d;
}

DefinicaoRelacao EXCLUI_Recebi()
{
    DefinicaoRelacao d = Excluidas(true);
    d.nome = QStringLiteral("FormT06_EXCLUI_Recebi");
    d.caption = QStringLiteral("Relação das Contas Excluídas - Recebidas");
    d.colunas = QStringLiteral(
        "Quit./Excl Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas   Valor Receb.");
    return d;
}

DefinicaoRelacao EXCLUI_Pagas1()
{
    DefinicaoRelacao d = Excluidas(false);
    d.nome = QStringLiteral("FormT07_EXCLUI_Pagas1");
    d.caption = QStringLiteral("Relação das Contas Excluídas - Pagas");
    d.diasAntes = 30;
    d.diasDepois = 0;
    d.colunas = QStringLiteral(
        "Quit./Excl Emissão/Doc  Fornecedor/Histórico/C.Custo/Plano de Contas          Valor Pago");
    return d;
}

} // namespace

// Each form is the shared class fed with its own definition.
TFormT06_ARECEB_Relat1::TFormT06_ARECEB_Relat1(QWidget* parent) : TModeloRelacaoContas(ARECEB(), parent) {}
TFormT06_RECEBI_Relat1::TFormT06_RECEBI_Relat1(QWidget* parent) : TModeloRelacaoContas(RECEBI(), parent) {}
TFormT07_APAGAR_Relat1::TFormT07_APAGAR_Relat1(QWidget* parent) : TModeloRelacaoContas(APAGAR(), parent) {}
TFormT07_PAGAS1_Relat1::TFormT07_PAGAS1_Relat1(QWidget* parent) : TModeloRelacaoContas(PAGAS1(), parent) {}
TFormT06_EXCLUI_Recebi::TFormT06_EXCLUI_Recebi(QWidget* parent)
    : TModeloRelacaoContas(EXCLUI_Recebi(), parent)
{
}
TFormT07_EXCLUI_Pagas1::TFormT07_EXCLUI_Pagas1(QWidget* parent)
    : TModeloRelacaoContas(EXCLUI_Pagas1(), parent)
{
}

// Registers each of the six form classes with the form registry.
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Relat1);
ORV_REGISTRA_FORMULARIO(TFormT06_RECEBI_Relat1);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Relat1);
ORV_REGISTRA_FORMULARIO(TFormT07_PAGAS1_Relat1);
ORV_REGISTRA_FORMULARIO(TFormT06_EXCLUI_Recebi);
ORV_REGISTRA_FORMULARIO(TFormT07_EXCLUI_Pagas1);

} // namespace orv
