/*
 * Builds ten listings of receivable or payable accounts from one form class, shaped by a
 * DefinicaoAmbas: the side, the break kind (date, document, partner, cost centre or account plan),
 * the captions and the heading prefixes. The constructor picks the filters and lays out the page
 * header, one group, the detail and the summary bands for that break. FormShow seeds the filters.
 * Validacao sends them as a JSON body (corpo), sets the sort index and, for the date break, the
 * group field, loads the rows and zeroes the open amount of settled rows. Before-print hooks fill
 * the heading and, per record, the instalment line and observations; report variables sum the two
 * money columns per group and overall.
 */
#include "reports/Relacao.Ambas.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupFornec.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/Frame.LookupPlaCon.h"
#include "reports/FiltrosRelatorio.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/Digitacao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace orv {

using namespace rel;
using namespace filtros;
using Quebra = DefinicaoAmbas::Quebra;

namespace {

// kData is the Qt date format for the request body and headings. kMascaraData is the mask handed
// to the detail band's date fields.
const QString kData = QStringLiteral("dd/MM/yyyy");
const QString kMascaraData = QStringLiteral("dd/mm/yyyy");
const QString kFormatoValor = QStringLiteral("##,###,##0.00");
const QString kFormatoTotal = QStringLiteral("###,###,##0.00");

// Right edges of the two money columns (their underlines in the column titles).
double fimAReceber(const DefinicaoAmbas& d) { return d.receber ? 154.5 : 156.6; }
// Both money columns are kLarguraValor (32 mm) wide. The second ends at 186, the band width. The
// first spans 122.5–154.5 on the receivable side and 124.6–156.6 on the payable side.
constexpr double kFimRecebido = 186.0;
constexpr double kLarguraValor = 32;

// The line over the column titles: the first column's title and, on the receivable side, "Valor"
// over each money column (where the column titles end).
void adicionaTitulosColunas(Banda& b, const DefinicaoAmbas& d, double y)
{
    b.adiciona(Texto(QStringLiteral("ppTituloData"), 0, y, d.tituloPrimeira));
    if (d.receber) {
        const double largura = 20;
        // Receivable captions say only "A Receber" and "Recebido", so a "Valor" line sits above
        // them, right-aligned to end at 152.4 and 182.0. Payable captions already read "Valor a
        // Pagar" and "Valor Pago".
        b.adiciona(Texto(QStringLiteral("ppTituloValor1"), 152.4 - largura, y, QStringLiteral("Valor"), {},
                         largura, Alinhamento::Direita));
        b.adiciona(Texto(QStringLiteral("ppTituloValor2"), 182.0 - largura, y, QStringLiteral("Valor"), {},
                         largura, Alinhamento::Direita));
    }
    // Captions go at y+4 and dashes at y+8, so the block takes 12 mm below y. At y 15 that fills
    // the 27 mm page header.
    b.adiciona(Texto(QStringLiteral("ppColunas"), 0, y + 4, d.colunas));
    b.adiciona(Texto(QStringLiteral("ppTracos"), 0, y + 8,
                     d.receber ? QStringLiteral("---------- ------------------------------------------------- "
                                                "------------ --------------")
                               : QStringLiteral("---------- ------------------------------------------------- "
                                                "------------- -------------")));
}

} // namespace

// Filters are added in a fixed order: branch, partner (except in the document break), group/plan
// (plan break) or cost centre (others), document number (document break only), period, date
// choice, options. The bands are built after them.
TModeloContasAmbas::TModeloContasAmbas(const DefinicaoAmbas& def, QWidget* parent)
    : TModeloRelatorio(parent), def_(def)
{
    setObjectName(def_.nome);
    setWindowTitle(def_.caption);
    const Quebra q = def_.quebra;

    GroupBoxFilial = Caixa(QStringLiteral("GroupBoxFilial"), QStringLiteral(" Informe a filial/empresa "));
    Frame_LookupFilial = FrameEm<TFrame_LookupFilial>(GroupBoxFilial);
    adicionaFiltro(GroupBoxFilial);

    // The document break never creates the partner frame. FormShow tests FrameParceiro before
    // using it, and corpo sends the document number in its place.
    if (q != Quebra::Documento) {
        auto* gp = def_.receber ? Caixa(QStringLiteral("GroupBoxCliente"),
                                        QStringLiteral(" Informe o nome do cliente (opcional)  "))
                                : Caixa(QStringLiteral("GroupBoxFornec"),
                                        QStringLiteral(" Informe o nome do fornecedor (opcional)  "));
        if (def_.receber)
            FrameParceiro = FrameEm<TFrame_LookupClient>(gp);
        else
            FrameParceiro = FrameEm<TFrame_LookupFornec>(gp);
        adicionaFiltro(gp);
    }
    // In the plan break, leaving the group or the plan lookup clears the other, and a branch
    // change reloads the plan list.
    if (q == Quebra::Plano) {
        auto* gb = Caixa(QStringLiteral("GroupBoxPlano"),
                         QStringLiteral(" Informe o grupo ou o plano de contas (opcional)"));
        Frame_LookupGrupos = FrameEm<TFrame_LookupGrupos>(gb);
        Frame_LookupPlaCon = FrameEm<TFrame_LookupPlaCon>(gb);
        adicionaFiltro(gb);
        AoSair(Frame_LookupGrupos->combo(), [this] { frLookupGrupoExit(); });
        AoSair(Frame_LookupPlaCon->combo(), [this] { frLookupPlanoExit(); });
        connect(Frame_LookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
                [this] { Frame_LookupFilialfrLookupFilialChange(); });
    } else {
        auto* gc =
            Caixa(QStringLiteral("GroupBoxCCusto"), QStringLiteral(" Informe o centro de custo (opcional) "));
        Frame_LookupCCusto = FrameEm<TFrame_LookupCCusto>(gc);
        adicionaFiltro(gc);
    }
    // The number is uppercase and at most 10 characters; corpo trims it and uppercases it again
    // before sending.
    if (q == Quebra::Documento) {
        auto* gd = Caixa(QStringLiteral("GroupBoxDocumento"),
                         QStringLiteral(" Informe o número do documento (opcional) "));
        frDocumento = new DBEdit(gd);
        frDocumento->setObjectName(QStringLiteral("frDocumento"));
        frDocumento->setCharCase(CharCase::Upper);
        frDocumento->setMaxChars(10);
        frDocumento->setMaximumWidth(160);
        gd->layout()->addWidget(frDocumento);
        adicionaFiltro(gd);
    }

    GroupBoxPeriodo = adicionaPeriodo(QStringLiteral("GroupBoxPeriodo"), def_.rotuloPeriodo, frData1, frData2,
                                      QStringLiteral(" a "));

    // Button ids are 0 for Emissão and 1 for Vencimento; vencimento() tests id 1. Id 0 starts
    // checked, so one date kind is always chosen.
    RadioGroupData = new QGroupBox(QStringLiteral(" Selecionar por data de: "));
    RadioGroupData->setObjectName(QStringLiteral("RadioGroupData"));
    botoesData = new QButtonGroup(RadioGroupData);
    auto* lr = new QHBoxLayout(RadioGroupData);
    int i = 0;
    for (const QString& t : {QStringLiteral("Emissão"), QStringLiteral("Vencimento")}) {
        auto* r = new QRadioButton(t, RadioGroupData);
        r->setObjectName(QStringLiteral("RadioData%1").arg(i));
        botoesData->addButton(r, i++);
        lr->addWidget(r);
    }
    botoesData->button(0)->setChecked(true);
    lr->addStretch(1);
    adicionaFiltro(RadioGroupData);

    auto* opcoes = new QWidget;
    opcoes->setObjectName(QStringLiteral("PanelOpcoes"));
    auto* lo = new QVBoxLayout(opcoes);
    // The subtotal box exists only in the date break, and the group footer hook reads it.
    // CheckAcumulado exists only in the partner break, which is why todasFiliais tests it for
    // null.
    if (q == Quebra::Data) {
        CheckBox1 = new QCheckBox(QStringLiteral("Subtotalizar por data"), opcoes);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        lo->addWidget(CheckBox1);
    }
    CheckObservacoes = new QCheckBox(QStringLiteral("Imprimir observações"), opcoes);
    CheckObservacoes->setObjectName(QStringLiteral("CheckObservacoes"));
    CheckObservacoes->setChecked(true);
    lo->addWidget(CheckObservacoes);
    if (q == Quebra::Parceiro) {
        CheckAcumulado = new QCheckBox(QStringLiteral("Acumulado com todas filiais/empresas"), opcoes);
        CheckAcumulado->setObjectName(QStringLiteral("CheckAcumulado"));
        lo->addWidget(CheckAcumulado);
    }
    adicionaFiltro(opcoes);

    // Page header: the branch line; the column titles here, or under each group's caption.
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    // When colunasNoGrupo holds, the column titles go under each group caption, and the page
    // header keeps just the branch line.
    if (def_.colunasNoGrupo()) {
        cab.altura = 15.5;
    } else {
        adicionaTitulosColunas(cab, def_, 15.0);
        cab.altura = 27.0;
    }

    // One group: the chosen date (subtotals on request), or the report's criterion with a caption.
    Grupo g;
    const Fonte titulo = Fonte().bold().underline();
    if (q == Quebra::Data) {
        // The date break has no caption. Its break field is set in Validacao once the chosen date
        // kind is known.
        g.cabecalho.visivel = false;
    } else {
        QString rotulo, campo;
        switch (q) {
        case Quebra::Documento:
            rotulo = QStringLiteral("Documento:");
            campo = def_.campo(QStringLiteral("Documento"));
            break;
        case Quebra::Parceiro:
            rotulo = def_.receber ? QStringLiteral("Cliente:") : QStringLiteral("Fornecedor:");
            campo = def_.campoParceiro();
            break;
        case Quebra::CCusto:
            rotulo = QStringLiteral("Centro de Custo:");
            campo = QStringLiteral("T11_CentroCusto");
            break;
        default:
            rotulo = QStringLiteral("Plano de Contas:");
            campo = QStringLiteral("T09_Plano");
            break;
        }
        g.campoQuebra = campo;
        // The caption width is one 2.117 mm step per character plus one. For example, "Cliente:"
        // (8 chars) gives 9 × 2.117 = 19.05 mm, so the value starts at 19.05 and takes 166.95 mm.
        const double largura = (rotulo.size() + 1) * 2.117;
        g.cabecalho.adiciona(Texto(QStringLiteral("ppRotuloGrupo"), 0, 1.5, rotulo, titulo));
        g.cabecalho.adiciona(Campo(campo, largura, 1.5, 186 - largura, titulo)).cortaTexto = true;
        if (def_.colunasNoGrupo()) {
            // The titles start at 6 and take 12 mm, hence a header of 18.5.
            adicionaTitulosColunas(g.cabecalho, def_, 6.0);
            g.cabecalho.altura = 18.5;
            g.reimprimeCabecalho = true;
        } else {
            g.cabecalho.altura = 6.5;
        }
    }
    // The footer and summary rules run from the first money column's left edge to 186; on the
    // receivable side that is 122.5, width 63.5.
    const double fim1 = fimAReceber(def_);
    g.rodape.altura = 8;
    g.rodape.adiciona(Linha(fim1 - kLarguraValor, 0.6, kFimRecebido - fim1 + kLarguraValor, 0.75));
    g.rodape.adiciona(Texto(QStringLiteral("ppSubtotal"), 100, 1.6, QStringLiteral("Subtotal"), titulo));
    g.rodape.adiciona(ValorVariavel(QStringLiteral("ppDBCalc1"), fim1 - kLarguraValor, 1.6, kLarguraValor,
                                    titulo, kFormatoTotal));
    g.rodape.adiciona(ValorVariavel(QStringLiteral("ppDBCalc2"), kFimRecebido - kLarguraValor, 1.6,
                                    kLarguraValor, titulo, kFormatoTotal));
    g.rodape.adiciona(Linha(fim1 - kLarguraValor, 6.4, kFimRecebido - fim1 + kLarguraValor, 0.75));
    // This is decided at print time, so changing the box before printing takes effect without
    // rebuilding the bands.
    if (q == Quebra::Data)
        g.rodape.antesDeImprimir = [this](Banda& b, const Contexto&) { b.visivel = CheckBox1->isChecked(); };
    ppReport1.grupos.push_back(std::move(g));

    const QString valor = def_.campo(QStringLiteral("Valor"));
    // ppDBCalc1/2 sum the open and paid values and restart with each group, for the footer.
    // ppDBCalc3/4 run over the whole report, for the summary. The names must match the
    // ValorVariavel elements that show them.
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, valor, ReinicioVariavel::Grupo, 0});
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc2"), TipoVariavel::Soma, def_.campoPago(), ReinicioVariavel::Grupo, 0});
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc3"), TipoVariavel::Soma, valor});
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc4"), TipoVariavel::Soma, def_.campoPago()});

    // Detail: issue, due and settlement dates down the first column; the partner (or the cost
    // centre), instalment and document, cost centre and observations beside them; the two values.
    Banda& d = ppReport1.detalhe;
    d.altura = 13.6;
    d.adiciona(Linha(0, 0, 186, 0.5));
    // The text column runs from 23.3 mm to 1 mm short of the first money column; on the receivable
    // side that is 122.5 − 23.3 − 1 = 98.2 mm.
    const double l1 = 0.8, l2 = 5.0, l3 = 9.2, x2 = 23.3, largura2 = fim1 - kLarguraValor - x2 - 1;
    for (const auto& [c, y] : {std::pair{QStringLiteral("Emissao"), l1}, std::pair{QStringLiteral("Vencimento"), l2},
                               std::pair{QStringLiteral("Quitacao"), l3}})
        d.adiciona(Campo(def_.campo(c), 0, y, 22, Fonte(), kMascaraData));
    const bool nomeNaLinha1 = q != Quebra::Parceiro;
    const bool negrito = q == Quebra::Data || q == Quebra::Documento;
    d.adiciona(Campo(nomeNaLinha1 ? def_.campoParceiro() : QStringLiteral("T11_CentroCusto"), x2, l1, largura2,
                     Fonte().bold(negrito)))
        .cortaTexto = true;
    d.adiciona(Texto(QStringLiteral("ppParcela"), x2, l2, QString(), Fonte(), largura2)).cortaTexto = true;
    double yObs = l3;
    if (negrito) {
        d.adiciona(Campo(QStringLiteral("T11_CentroCusto"), x2, l3, largura2)).cortaTexto = true;
        yObs = l3 + 4.2;
    }
    // The observations grow the band; without them it keeps the three date lines.
    Elemento& obs =
        d.adiciona(Memo(QStringLiteral("ppHistorico"), x2, yObs, largura2, d.altura - yObs, Fonte().tamanho(9)));
    obs.estica = true;
    d.adiciona(Campo(valor, fim1 - kLarguraValor, l1, kLarguraValor, Fonte().bold(), kFormatoValor,
                     Alinhamento::Direita, true));
    d.adiciona(Campo(def_.campoPago(), kFimRecebido - kLarguraValor, l1, kLarguraValor, Fonte().bold(),
                     kFormatoValor, Alinhamento::Direita, true));
    // Fills the instalment line and the observations per record; see
    // ppReport1DetailBand1BeforePrint.
    d.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1DetailBand1BeforePrint(b, c); };

    Banda& r = ppReport1.resumo;
    r.altura = 9;
    // Two rules 0.8 mm apart set the grand totals apart from the last group's subtotal.
    r.adiciona(Linha(fim1 - kLarguraValor, 1.0, kFimRecebido - fim1 + kLarguraValor, 0.75));
    r.adiciona(Linha(fim1 - kLarguraValor, 1.8, kFimRecebido - fim1 + kLarguraValor, 0.75));
    r.adiciona(Texto(QStringLiteral("ppTotal"), 100, 3, QStringLiteral("Total"), Fonte().bold()));
    r.adiciona(ValorVariavel(QStringLiteral("ppDBCalc3"), fim1 - kLarguraValor, 3, kLarguraValor, Fonte().bold(),
                             kFormatoTotal));
    r.adiciona(ValorVariavel(QStringLiteral("ppDBCalc4"), kFimRecebido - kLarguraValor, 3, kLarguraValor,
                             Fonte().bold(), kFormatoTotal));

    // The spreadsheet's captions: the columns stand under one title line.
    ppReport1.legendas = {
        {def_.campo(QStringLiteral("Emissao")), QStringLiteral("Emissão")},
        {def_.campo(QStringLiteral("Vencimento")), QStringLiteral("Vencimento")},
        {def_.campo(QStringLiteral("Quitacao")), QStringLiteral("Quitação")},
        {def_.campo(QStringLiteral("Documento")), QStringLiteral("Documento")},
        {def_.campo(QStringLiteral("Parcela")), QStringLiteral("Parcela")},
        {def_.campoParceiro(), def_.receber ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor")},
        {valor, def_.receber ? QStringLiteral("A Receber") : QStringLiteral("Valor a Pagar")},
        {def_.campoPago(), def_.receber ? QStringLiteral("Recebido") : QStringLiteral("Valor Pago")},
        {def_.campo(QStringLiteral("Obs1")), QStringLiteral("Observação 1")},
        {def_.campo(QStringLiteral("Obs2")), QStringLiteral("Observação 2")},
        {QStringLiteral("T11_CentroCusto"), QStringLiteral("Centro de Custo")},
        {QStringLiteral("T08_Grupo"), QStringLiteral("Grupo de Contas")},
        {QStringLiteral("T09_Plano"), QStringLiteral("Plano de Contas")},
        {QStringLiteral("T10_Banco"), QStringLiteral("Conta Bancária")}};
    resize(600, 560);
}

// Resets the filters on each show. The lookups get key −1 (nothing chosen), the period covers the
// last 30 days up to today, and the branch is the data module's current one. The plan lookup's
// third filter argument follows def_.receber.
void TModeloContasAmbas::FormShow()
{
    Frame_LookupFilial->AtivaFiltro(4);
    if (FrameParceiro) {
        if (def_.receber)
            static_cast<TFrame_LookupClient*>(FrameParceiro)->AtivaFiltro(QString(), QStringLiteral("Relat"));
        else
            static_cast<TFrame_LookupFornec*>(FrameParceiro)->AtivaFiltro(QString(), QStringLiteral("Relat"));
        FrameParceiro->combo()->setKeyValue(-1);
    }
    if (Frame_LookupCCusto) {
        Frame_LookupCCusto->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupCCusto->frLookupCCusto->setKeyValue(-1);
    }
    if (Frame_LookupGrupos) {
        Frame_LookupGrupos->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupGrupos->frLookupGrupo->setKeyValue(-1);
        Frame_LookupPlaCon->AtivaFiltro(QString(), QStringLiteral("Relat"),
                                        def_.receber ? QStringLiteral("1") : QStringLiteral("0"));
        Frame_LookupPlaCon->frLookupPlano->setKeyValue(-1);
    }
    const QDate hoje = QDate::currentDate();
    frData1->setDate(hoje.addDays(-30));
    frData2->setDate(hoje);
    // With no data module the branch stays empty. Validacao then refuses unless all branches are
    // chosen.
    if (DM) Frame_LookupFilial->frLookupFilial->setKeyValue(DM->vNumFilial);
}

// Reapplying the plan filter reloads the plan list, so the plan key is saved first and restored
// after. Without this, a branch change would drop the chosen plan. Nothing happens outside the
// plan break or while the branch text is empty.
void TModeloContasAmbas::Frame_LookupFilialfrLookupFilialChange()
{
    if (!Frame_LookupPlaCon || Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) return;
    const qint64 plano = Frame_LookupPlaCon->frLookupPlano->keyValue();
    Frame_LookupPlaCon->AtivaFiltro(QString(), QStringLiteral("Relat"),
                                    def_.receber ? QStringLiteral("1") : QStringLiteral("0"));
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(plano);
}

// Group and plan exclude each other; corpo likewise sends PLANO only when no group is chosen.
void TModeloContasAmbas::frLookupGrupoExit()
{
    if (!Frame_LookupGrupos->frLookupGrupo->displayText().isEmpty())
        Frame_LookupPlaCon->frLookupPlano->setKeyValue(-1);
}

void TModeloContasAmbas::frLookupPlanoExit()
{
    if (!Frame_LookupPlaCon->frLookupPlano->displayText().isEmpty())
        Frame_LookupGrupos->frLookupGrupo->setKeyValue(-1);
}

bool TModeloContasAmbas::vencimento() const
{
    return botoesData->checkedId() == 1;
}

// False in every break but the partner break, where the checkbox does not exist.
bool TModeloContasAmbas::todasFiliais() const
{
    return CheckAcumulado && CheckAcumulado->isChecked();
}

QString TModeloContasAmbas::campoData() const
{
    return def_.campo(vencimento() ? QStringLiteral("Vencimento") : QStringLiteral("Emissao"));
}

// Builds a flat JSON object of string values, with keys in a fixed order and each value passed
// through EscapaJson. An unchosen filter goes as its empty key.
QString TModeloContasAmbas::corpo() const
{
    QList<std::pair<QString, QString>> chaves;
    chaves << std::pair{QStringLiteral("FILIAL"),
                        todasFiliais() ? QString() : chave(Frame_LookupFilial->frLookupFilial)};
    chaves << std::pair{QStringLiteral("DATA1"), frData1->date().toString(kData)};
    chaves << std::pair{QStringLiteral("DATA2"), frData2->date().toString(kData)};
    const QString parceiro = def_.receber ? QStringLiteral("CLIENTE") : QStringLiteral("FORNEC");
    // Only the document break creates frDocumento, and that break has no partner frame; every
    // other break sends the partner key.
    if (frDocumento)
        chaves << std::pair{QStringLiteral("DOCUMEN"), frDocumento->text().trimmed().toUpper()};
    else
        chaves << std::pair{parceiro, chave(FrameParceiro->combo())};
    if (Frame_LookupGrupos) {
        const QString grupo = chave(Frame_LookupGrupos->frLookupGrupo);
        chaves << std::pair{QStringLiteral("GRUPO"), grupo};
        // A chosen group wins: the plan key is then sent empty.
        chaves << std::pair{QStringLiteral("PLANO"),
                            grupo.isEmpty() ? chave(Frame_LookupPlaCon->frLookupPlano) : QString()};
    } else {
        chaves << std::pair{QStringLiteral("CCUSTO"), chave(Frame_LookupCCusto->frLookupCCusto)};
    }
    chaves << std::pair{QStringLiteral("FILTRO"),
                        vencimento() ? QStringLiteral("VENCIMENTO") : QStringLiteral("EMISSAO")};
    QStringList partes;
    for (const auto& [k, v] : chaves)
        partes << QStringLiteral("\"%1\":\"%2\"").arg(k, EscapaJson(v));
    return u'{' + partes.join(QStringLiteral(", ")) + u'}';
}

bool TModeloContasAmbas::Validacao()
{
    // The body is built before the checks, from the filters as they stand.
    const QString body = corpo();
    if (!todasFiliais() && Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar o nome da filial desejada."));
        return false;
    }
    if (!DM->ValidaPeriodo2(this, QStringLiteral("frData1"), QStringLiteral("frData2"))) return false;
    const QString data = campoData();
    QString indice;
    // The index sorts by the break field and then the chosen date, so each group lists in date
    // order. The date break puts the date first, followed by the partner name, and points its
    // group at that date field, so subtotals follow Emissão or Vencimento as chosen.
    switch (def_.quebra) {
    case Quebra::Data:
        ppReport1.grupos[0].campoQuebra = data;
        indice = data + u';' + def_.campoParceiro() + QStringLiteral(":N");
        break;
    case Quebra::Documento:
        indice = def_.campo(QStringLiteral("Documento:N;")) + data;
        break;
    case Quebra::Parceiro:
        indice = def_.campoParceiro() + QStringLiteral(":N;") + data;
        break;
    case Quebra::CCusto:
        indice = QStringLiteral("T11_CentroCusto:N;") + data;
        break;
    case Quebra::Plano:
        indice = QStringLiteral("T09_Plano:N;") + data;
        break;
    }
    // The loader sends the body under the report's name, and CarregaRelatorio shows the given
    // message when no rows match. A false result stops the printing.
    if (!CarregaRelatorio([&] { ConsultaRelatorio(*RelMemTable, body, def_.nome); },
                          QStringLiteral("Não existem registros que satisfaçam ao filtro informado."), indice))
        return false;
    // This runs after the load, so settled rows show no open amount and add none to ppDBCalc1/3.
    zeraAbertoDasQuitadas();
    return true;
}

// Rows with a settlement date get a default Money in the open-value field. Controls are disabled
// around the edits, and the cursor goes back to the first row for printing.
void TModeloContasAmbas::zeraAbertoDasQuitadas()
{
    MemTable& t = *RelMemTable;
    Field* quitacao = t.fieldByName(def_.campo(QStringLiteral("Quitacao")));
    Field* valor = t.fieldByName(def_.campo(QStringLiteral("Valor")));
    t.disableControls();
    for (int i = 0; i < t.recordCount(); ++i) {
        // Rows without a settlement date are skipped before setRecNo, so only settled rows are
        // moved to and edited.
        if (t.isNullAt(i, quitacao->index())) continue;
        t.setRecNo(i);
        t.edit();
        valor->setAsMoney(Money());
        t.post();
    }
    t.first();
    t.enableControls();
}

void TModeloContasAmbas::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    // The base fills the common header first; this method then overwrites the title and branch
    // line.
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    // The title is the chosen prefix plus the period, for example prefixoEmissao + "dd/MM/yyyy a
    // dd/MM/yyyy". It also becomes the document name.
    const QString titulo = (vencimento() ? def_.prefixoVencimento : def_.prefixoEmissao) +
                           frData1->date().toString(kData) + QStringLiteral(" a ") +
                           frData2->date().toString(kData);
    b.elemento(QStringLiteral("ppRelator")).texto = titulo;
    ppReport1.nomeDocumento = titulo;
    b.elemento(QStringLiteral("ppFilial")).texto =
        todasFiliais()
            ? QStringLiteral("Filial/Empresa: Todas")
            : QStringLiteral("Filial/Empresa: ") + Frame_LookupFilial->frLookupFilial->displayText();
}

void TModeloContasAmbas::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto& c)
{
    // This gives, for example, "Parcela: 2  Documento: 123". The document break omits the
    // document, since its group caption already shows it.
    QString parcela = QStringLiteral("Parcela: ") + c.texto(def_.campo(QStringLiteral("Parcela")));
    if (def_.quebra != Quebra::Documento)
        parcela += QStringLiteral("  Documento: ") + c.texto(def_.campo(QStringLiteral("Documento")));
    b.elemento(QStringLiteral("ppParcela")).texto = parcela;
    // Only non-blank observations are kept, one per line. The memo is empty when the box is
    // unchecked.
    QStringList linhas;
    if (CheckObservacoes->isChecked()) {
        for (const QString& obs : {def_.campo(QStringLiteral("Obs1")), def_.campo(QStringLiteral("Obs2"))})
            if (!c.texto(obs).trimmed().isEmpty()) linhas << c.texto(obs);
    }
    b.elemento(QStringLiteral("ppHistorico")).texto = linhas.join(u'\n');
}

// ---- the ten reports -------------------------------------------------------------------------

namespace {

// The literals carry accents, so they are read as UTF-8. The first column's title defaults to
// "Emissão".
DefinicaoAmbas Define(const char* nome, const char* caption, bool receber, Quebra q, const char* rotulo,
                      const char* emissao, const char* vencimento, const char* colunas,
                      const char* primeira = "Emissão")
{
    DefinicaoAmbas d;
    d.nome = QString::fromUtf8(nome);
    d.caption = QString::fromUtf8(caption);
    d.receber = receber;
    d.quebra = q;
    d.rotuloPeriodo = QString::fromUtf8(rotulo);
    d.prefixoEmissao = QString::fromUtf8(emissao);
    d.prefixoVencimento = QString::fromUtf8(vencimento);
    d.colunas = QString::fromUtf8(colunas);
    d.tituloPrimeira = QString::fromUtf8(primeira);
    return d;
}

} // namespace

// Each form passes its name (the object name and the report name sent with the query), caption,
// side, break, period label, the two heading prefixes and its column captions.
TFormT06_ARECEB_Period::TFormT06_ARECEB_Period(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT06_ARECEB_Period", "Relação das Contas a Receber/Recebidas", true, Quebra::Data,
                 " No Período de: ", "Relação das contas a receber/recebidas com emissão em ",
                 "Relação das contas a receber/recebidas com vencimento em ",
                 "Venc/Quit. Nome do Cliente / Centro de Custo / Histórico       A Receber      Recebido"),
          parent)
{
}

TFormT06_ARECEB_Docume::TFormT06_ARECEB_Docume(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT06_ARECEB_Docume", "Relação das Contas a Receber/Recebidas por Documento", true,
                 Quebra::Documento, " Com data de vencimento no período de: ",
                 "Relação das contas a receber/recebidas por documento com emissão ",
                 "Relação das contas a receber/recebidas por documento com vencimento em ",
                 " Quitação  Nome do Cliente / Centro de Custo / Histórico       A Receber      Recebido",
                 "Emis/Venc."),
          parent)
{
}

TFormT06_ARECEB_Client::TFormT06_ARECEB_Client(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT06_ARECEB_Client", "Relação das Contas a Receber/Recebidas por Cliente", true,
                 Quebra::Parceiro, " Com data de vencimento no período de: ",
                 "Relação das contas a receber/recebidas por cliente com emissão em ",
                 "Relação das contas a receber/recebidas por cliente com vencimento em ",
                 " Quitação  Centro de Custo / Histórico                         A Receber      Recebido",
                 "Emis/Venc."),
          parent)
{
}

TFormT06_ARECEB_CCusto::TFormT06_ARECEB_CCusto(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT06_ARECEB_CCusto", "Relação das Contas a Receber/Recebidas por Centro de Custo", true,
                 Quebra::CCusto, " No período de ",
                 "Relação das contas a receber/recebidas por centro de custo com emissão em ",
                 "Relação das contas a receber/recebidas por centro de custo com vencimento em ",
                 "Venc/Quit. Cliente / Histórico                                 A Receber      Recebido"),
          parent)
{
}

TFormT06_ARECEB_PConta::TFormT06_ARECEB_PConta(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT06_ARECEB_PConta", "Relação das Contas a Receber/Recebidas por Plano de Contas", true,
                 Quebra::Plano, " No período de: ",
                 "Relação das contas a receber/recebidas por plano de contas com emissão em ",
                 "Relação das contas a receber/recebidas por plano de contas com vencimento em ",
                 "Venc/Quit. Cliente / Histórico                                A Receber      Recebido"),
          parent)
{
}

TFormT07_APAGAR_Period::TFormT07_APAGAR_Period(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT07_APAGAR_Period", "Relação das Contas a Pagar/Pagas", false, Quebra::Data,
                 " No período de ", "Relação das contas a pagar/pagas com emissão em ",
                 "Relação das contas a pagar/pagas com vencimento em ",
                 "Venc/Quit. Nome do Fornecedor / Centro de Custo / Histórico  Valor a Pagar    Valor Pago"),
          parent)
{
}

TFormT07_APAGAR_Docume::TFormT07_APAGAR_Docume(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT07_APAGAR_Docume", "Relação das Contas a Pagar/Pagas por Documento", false,
                 Quebra::Documento, " No Período de: ",
                 "Relação das contas a pagar/pagas por documento com emissão em ",
                 "Relação das contas a pagar/pagas por documento com vencimento em ",
                 "Venc/Quit. Nome do Fornecedor / Centro de Custo / Histórico  Valor a Pagar    Valor Pago"),
          parent)
{
}

TFormT07_APAGAR_Fornec::TFormT07_APAGAR_Fornec(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT07_APAGAR_Fornec", "Relação das Contas a Pagar/Pagas por Fornecedor", false,
                 Quebra::Parceiro, " No Período de: ",
                 "Relação das contas a pagar/pagas por fornecedor com emissão em ",
                 "Relação das contas a pagar/pagas por fornecedor com vencimento em ",
                 "Venc/Quit. Centro de Custo / Histórico                       Valor a Pagar    Valor Pago"),
          parent)
{
}

TFormT07_APAGAR_CCusto::TFormT07_APAGAR_CCusto(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT07_APAGAR_CCusto", "Relação das Contas a Pagar/Pagas por Centro de Custo", false,
                 Quebra::CCusto, " No Período de: ",
                 "Relação das contas a pagar/pagas por centro de custo com emissão em ",
                 "Relação das contas a pagar/pagas por centro de custo com vencimento em ",
                 "Venc/Quit. Fornecedor / Histórico                            Valor a Pagar    Valor Pago"),
          parent)
{
}

TFormT07_APAGAR_PConta::TFormT07_APAGAR_PConta(QWidget* parent)
    : TModeloContasAmbas(
          Define("FormT07_APAGAR_PConta", "Relação das Contas a Pagar/Pagas por Plano de Contas", false,
                 Quebra::Plano, " No Período de: ",
                 "Relação das contas a pagar/pagas por plano de contas com emissão em ",
                 "Relação das contas a pagar/pagas por plano de contas com vencimento em ",
                 "Vencimento Fornecedor / Histórico                            Valor a Pagar    Valor Pago"),
          parent)
{
}

// Registers each of the ten forms by class with the form registry.
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Period);
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Docume);
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Client);
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_CCusto);
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_PConta);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Period);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Docume);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Fornec);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_CCusto);
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_PConta);

} // namespace orv
