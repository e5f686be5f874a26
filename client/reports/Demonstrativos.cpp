/*
 * Builds the monthly, semestral and annual statement forms on one TModeloDemonstrativo. The period
 * given at construction decides which period spinners and options exist, and whether montaRetrato
 * or montaSemestre lays out the report. Validacao builds a JSON body from the filters with corpo
 * and loads the rows through ConsultaRelatorio. For the semester, espalhaMeses spreads the values
 * into month columns before the rows are ordered by type and account. At print time the header
 * hook fills branch, title, cost centre and month names, and the semester page turns landscape.
 */
#include "reports/Demonstrativos.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupFilial.h"
#include "reports/FiltrosRelatorio.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace orv {

using namespace rel;
using namespace filtros;
using Periodo = TModeloDemonstrativo::Periodo;

namespace {

const QString kData = QStringLiteral("dd/MM/yyyy");
const QString kFormato = QStringLiteral("###,###,##0.00");
constexpr double kCaractere = 2.117; // one character of Courier New 10 pt

// Portrait statements: the columns stand under the title line drawn from 25 mm.
constexpr double kX0 = 25;
// The description starts 6 characters in, at 37.702 mm, and the values end 63 characters in, at
// 158.371 mm, so the 32 mm value box starts at 126.371 mm.
constexpr double kXDescricao = kX0 + 6 * kCaractere;
constexpr double kFimValor = kX0 + 63 * kCaractere;
constexpr double kLarguraValor = 32;

// Semester statement, landscape: six month columns every 25.4 mm and the total.
constexpr double kLarguraPaisagem = 297 - 24;
// Month k starts at 90 + (k - 1) * 25.4 mm: month 6 starts at 217 and ends at 241.3, just before
// the total at 242, which runs to 273.
constexpr double kXMes1 = 90;
constexpr double kPassoMes = 25.4;
constexpr double kLarguraMes = 24.3;
constexpr double kXTotal = 242;

// Split on spaces, each string gives the six month names of its semester as captions; whole, it
// spaces the names over the month columns in the header.
const QString kMeses1 =
    QStringLiteral("    Janeiro   Fevereiro       Março       Abril        Maio       Junho");
const QString kMeses2 =
    QStringLiteral("      Julho      Agosto    Setembro     Outubro    Novembro    Dezembro");

// For k = 3 it gives MEM_Mes3, the column of the semester's third month.
QString campoMes(int k)
{
    return QStringLiteral("MEM_Mes%1").arg(k);
}

// Creates a named spinner limited to de through ate and at most 90 pixels wide; the caller adds it
// to a layout.
DBSpinEdit* spin(QWidget* pai, const char* nome, int de, int ate)
{
    auto* s = new DBSpinEdit(pai);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(de, ate);
    s->setMaximumWidth(90);
    return s;
}

// The type's code, the part of MEM_Tipo before " - " ("1 - RECEITAS" prints "1"): the type
// column holds four characters; the type's name heads its group.
void codigoTipo(Banda& b, const Contexto& c)
{
    b.elemento(QStringLiteral("ppTipo")).texto = c.texto(QStringLiteral("MEM_Tipo")).section(u'-', 0, 0).trimmed();
}

} // namespace

// frMes exists only for the monthly period, frSemestre only for the semestral one and CheckBox1
// only for the monthly one. FormShow and corpo test these pointers, and data1 reads each one only
// for its own period.
TModeloDemonstrativo::TModeloDemonstrativo(Periodo periodo, QWidget* parent)
    : TModeloRelatorio(parent), periodo_(periodo)
{
    auto* caixaPeriodo = new QGroupBox;
    auto* lp = new QHBoxLayout(caixaPeriodo);
    switch (periodo_) {
    case Periodo::Mensal:
        caixaPeriodo->setTitle(QStringLiteral(" Informe o mês e o ano "));
        frMes = spin(caixaPeriodo, "frMes", 1, 12);
        lp->addWidget(frMes);
        lp->addWidget(new QLabel(QStringLiteral(" / "), caixaPeriodo));
        break;
    case Periodo::Semestral:
        caixaPeriodo->setTitle(QStringLiteral(" Informe o semestre/ano "));
        frSemestre = spin(caixaPeriodo, "frSemestre", 1, 2);
        lp->addWidget(frSemestre);
        lp->addWidget(new QLabel(QStringLiteral(" / "), caixaPeriodo));
        break;
    case Periodo::Anual:
        caixaPeriodo->setTitle(QStringLiteral(" Informe o ano "));
        break;
    }
    caixaPeriodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    // The year spinner is common to all periods and comes after the month or semester and its " /
    // " label when those exist.
    frAno = spin(caixaPeriodo, "frAno", 2000, 2100);
    lp->addWidget(frAno);
    lp->addStretch(1);
    GroupBoxPeriodo = caixaPeriodo;
    adicionaFiltro(GroupBoxPeriodo);

    GroupBoxFilial = Caixa(QStringLiteral("GroupBoxFilial"), QStringLiteral(" Informe a filial/empresa "));
    Frame_LookupFilial = FrameEm<TFrame_LookupFilial>(GroupBoxFilial);
    adicionaFiltro(GroupBoxFilial);
    GroupBoxBancos = Caixa(QStringLiteral("GroupBoxBancos"), QStringLiteral(" Conta Bancária (opcional) "));
    Frame_LookupBancos = FrameEm<TFrame_LookupBancos>(GroupBoxBancos);
    adicionaFiltro(GroupBoxBancos);
    GroupBoxCCusto =
        Caixa(QStringLiteral("GroupBoxCCusto"), QStringLiteral(" Informe o centro de custo (opcional) "));
    Frame_LookupCCusto = FrameEm<TFrame_LookupCCusto>(GroupBoxCCusto);
    adicionaFiltro(GroupBoxCCusto);

    auto* opcoes = new QWidget;
    opcoes->setObjectName(QStringLiteral("PanelOpcoes"));
    auto* lo = new QVBoxLayout(opcoes);
    if (periodo_ == Periodo::Mensal) {
        CheckBox1 = new QCheckBox(QStringLiteral("Incluir saldo anterior"), opcoes);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        lo->addWidget(CheckBox1);
    }
    CheckAcumulado = new QCheckBox(QStringLiteral("Acumulado com todas filiais/empresas"), opcoes);
    CheckAcumulado->setObjectName(QStringLiteral("CheckAcumulado"));
    lo->addWidget(CheckAcumulado);
    adicionaFiltro(opcoes);

    // Any branch change clears the bank and refilters the banks by that branch.
    connect(Frame_LookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
            [this] { Frame_LookupFilialfrLookupFilialChange(); });
    // The monthly statement keeps its bank filter with all branches.
    if (periodo_ != Periodo::Mensal)
        connect(CheckAcumulado, &QCheckBox::toggled, this, [this] { CheckAcumuladoClick(); });

    if (periodo_ == Periodo::Semestral)
        montaSemestre();
    else
        montaRetrato();
    // Captions for the MEM_ fields; Validacao adds the six MEM_Mes captions for the semester.
    ppReport1.legendas = {{QStringLiteral("MEM_Tipo"), QStringLiteral("Tipo")},
                          {QStringLiteral("MEM_NumPlano"), QStringLiteral("Número da Conta")},
                          {QStringLiteral("MEM_Plano"), QStringLiteral("Descrição da Conta")},
                          {QStringLiteral("MEM_Valor"), QStringLiteral("Valor")},
                          {QStringLiteral("MEM_Mes"), QStringLiteral("Mês")},
                          {QStringLiteral("MEM_Total"), QStringLiteral("Total")}};
    resize(560, 500);
}

// Monthly and annual statements, portrait.
void TModeloDemonstrativo::montaRetrato()
{
    const Fonte negrito = Fonte().bold();
    const Fonte total = Fonte().bold().underline();
    Banda& cab = ppReport1.cabecalhoPagina;
    // The branch and cost-centre names share the line at 9.2 mm and are cut to 94 and 91 mm wide.
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold(), 94))
        .cortaTexto = true;
    cab.adiciona(Texto(QStringLiteral("ppCCusto"), 95, 9.2, QString(), Fonte().tamanho(9).bold(), 91))
        .cortaTexto = true;
    cab.adiciona(Texto(QStringLiteral("ppColunas"), kX0, 15.5,
                       QStringLiteral("Tipo  Descrição  da Conta                                 Valor")));
    cab.adiciona(Texto(QStringLiteral("ppTracos"), kX0, 19.5,
                       QStringLiteral("----  -------------------------------------------- ------------")));

    // One line: the type's code, the account, the amount.
    auto linha = [&](Banda& b) {
        b.altura = 4.6;
        // The type-code cell is 4 characters wide; codigoTipo fills it before each print.
        b.adiciona(Texto(QStringLiteral("ppTipo"), kX0, 0.3, QString(), negrito, 4 * kCaractere));
        b.adiciona(Campo(QStringLiteral("MEM_Plano"), kXDescricao, 0.3, 44 * kCaractere)).cortaTexto = true;
        b.adiciona(Campo(QStringLiteral("MEM_Valor"), kFimValor - kLarguraValor, 0.3, kLarguraValor, Fonte(),
                         kFormato, Alinhamento::Direita));
        b.antesDeImprimir = codigoTipo;
    };

    // Group 0 prints one heading and one subtotal per MEM_Tipo.
    Grupo tipo; // ppGroup1
    tipo.campoQuebra = QStringLiteral("MEM_Tipo");
    tipo.cabecalho.altura = 6;
    tipo.cabecalho.adiciona(Campo(QStringLiteral("MEM_Tipo"), kX0, 1.2, 60, negrito));
    tipo.rodape.altura = 8;
    tipo.rodape.adiciona(Texto(QStringLiteral("ppSubtotal"), kFimValor - kLarguraValor - 22, 1.0,
                               QStringLiteral("Subtotal:"), total));
    tipo.rodape.adiciona(ValorVariavel(QStringLiteral("ppDBCalc1"), kFimValor - kLarguraValor, 1.0,
                                       kLarguraValor, total, kFormato));
    ppReport1.grupos.push_back(std::move(tipo));
    // Reset Grupo with level 0 ties ppDBCalc1 to the type group, the first one pushed; ppDBCalc2
    // gets no reset and feeds the Saldo Final in the summary.
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("MEM_Valor"), ReinicioVariavel::Grupo, 0});
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc2"), TipoVariavel::Soma, QStringLiteral("MEM_Valor")});

    // The monthly report adds group 1 on MEM_Plano and prints the line in its footer; the annual
    // report prints the line in the detail band, once per row.
    if (periodo_ == Periodo::Mensal) {
        // One line per account, from its last row; the detail prints nothing.
        Grupo conta; // ppGroup2
        conta.campoQuebra = QStringLiteral("MEM_Plano");
        linha(conta.rodape);
        ppReport1.grupos.push_back(std::move(conta));
        ppReport1.detalhe.altura = 0;
    } else {
        linha(ppReport1.detalhe);
    }

    Banda& r = ppReport1.resumo;
    r.altura = 12;
    // With these constants xr is 94.371 mm and the frame is 66 mm wide, ending 2 mm past the value
    // column.
    const double xr = kFimValor - kLarguraValor - 32;
    r.adiciona(Retangulo(xr, 1.5, kFimValor + 2 - xr, 8, 0.75));
    r.adiciona(Texto(QStringLiteral("ppSaldoFinal"), xr + 2, 3.3, QStringLiteral("Saldo Final:"), total));
    r.adiciona(ValorVariavel(QStringLiteral("ppDBCalc2"), kFimValor - kLarguraValor, 3.3, kLarguraValor, total,
                             kFormato));
}

// Semester statement, landscape: per account the six months and the total.
void TModeloDemonstrativo::montaSemestre()
{
    const double w = kLarguraPaisagem;
    const Fonte negrito = Fonte().bold();
    const Fonte soma = Fonte().tamanho(9).underline();
    const Fonte subtotal = Fonte().tamanho(9).bold().underline();
    Banda& cab = ppReport1.cabecalhoPagina;
    // The template's furniture spread over the landscape width.
    for (Elemento& e : cab.elementos) {
        if (e.tipo == TipoElemento::Linha) e.largura = w;
        if (e.nome == QLatin1String("ppRelator")) e.largura = w - 62;
        // System elements are right-aligned by moving them to w minus their own width.
        if (e.tipo == TipoElemento::Sistema) e.x = w - e.largura;
    }
    // Every page-footer element is stretched to the landscape width.
    for (Elemento& e : ppReport1.rodapePagina.elementos)
        e.largura = w;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold(), 140))
        .cortaTexto = true;
    cab.adiciona(Texto(QStringLiteral("ppCCusto"), 142, 9.2, QString(), Fonte().tamanho(9).bold(), w - 142))
        .cortaTexto = true;
    cab.adiciona(Texto(QStringLiteral("ppColunas"), 0, 15.5, QStringLiteral("Tipo  Descrição da Conta   ")));
    // Filled at print time with kMeses1 or kMeses2.
    cab.adiciona(Texto(QStringLiteral("ppSemestre"), 91, 15.5, QString()));
    cab.adiciona(Texto(QStringLiteral("ppTituloTotal"), 262, 15.5, QStringLiteral("Total")));
    cab.adiciona(Texto(QStringLiteral("ppTracos"), 0, 19.5,
                       QStringLiteral("---- ------------------------------------- ----------- ----------- "
                                      "----------- ----------- ----------- ----------- --------------")));

    // The seven sums of a band: months 1..6 and the total, variables 'prefixo'1..7.
    auto somas = [&](Banda& b, const QString& prefixo, double y, const Fonte& f, double fim = kLarguraPaisagem) {
        for (int k = 1; k <= 6; ++k)
            b.adiciona(ValorVariavel(prefixo + QString::number(k), kXMes1 + (k - 1) * kPassoMes, y, kLarguraMes,
                                     f, kFormato));
        // The total cell runs from 242 mm to fim: 273 in the bands and 271 in the summary frame.
        b.adiciona(ValorVariavel(prefixo + QStringLiteral("7"), kXTotal, y, fim - kXTotal, f, kFormato));
    };
    // Pushes seven sum variables: k from 1 to 6 sums MEM_Mes k and k = 7 sums MEM_Total, each with
    // the given reset and group level.
    auto variaveis = [&](const QString& prefixo, ReinicioVariavel reinicio, int nivel) {
        for (int k = 1; k <= 7; ++k)
            ppReport1.variaveis.push_back({prefixo + QString::number(k), TipoVariavel::Soma,
                                           k <= 6 ? campoMes(k) : QStringLiteral("MEM_Total"), reinicio, nivel});
    };

    Grupo tipo; // ppGroup1
    tipo.campoQuebra = QStringLiteral("MEM_Tipo");
    tipo.cabecalho.altura = 6;
    tipo.cabecalho.adiciona(Campo(QStringLiteral("MEM_Tipo"), 0, 1.2, 60, negrito));
    tipo.rodape.altura = 8;
    tipo.rodape.adiciona(Texto(QStringLiteral("ppSubtotal"), kXMes1 - 24, 1.0, QStringLiteral("Subtotal:"),
                               Fonte().bold().underline()));
    somas(tipo.rodape, QStringLiteral("ppSubtotal"), 1.2, subtotal);

    // Group 1 on MEM_Plano prints one line per account in its footer; the detail band has zero
    // height, so the rows themselves print nothing.
    Grupo conta; // ppGroup2
    conta.campoQuebra = QStringLiteral("MEM_Plano");
    conta.rodape.altura = 4.6;
    conta.rodape.adiciona(Texto(QStringLiteral("ppTipo"), 0, 0.3, QString(), negrito, 4 * kCaractere));
    conta.rodape.adiciona(Campo(QStringLiteral("MEM_Plano"), 5 * kCaractere, 0.5, kXMes1 - 5 * kCaractere - 1,
                                Fonte().tamanho(9)))
        .cortaTexto = true;
    somas(conta.rodape, QStringLiteral("ppConta"), 0.5, soma);
    conta.rodape.antesDeImprimir = codigoTipo;
    // tipo is pushed first, so it is level 0 and conta is level 1, the levels passed to variaveis
    // below.
    ppReport1.grupos.push_back(std::move(tipo));
    ppReport1.grupos.push_back(std::move(conta));
    variaveis(QStringLiteral("ppSubtotal"), ReinicioVariavel::Grupo, 0);
    variaveis(QStringLiteral("ppConta"), ReinicioVariavel::Grupo, 1);
    // ppTotal1 to ppTotal7 restart only with the report and sum all rows for the summary.
    variaveis(QStringLiteral("ppTotal"), ReinicioVariavel::Relatorio, 0);
    ppReport1.detalhe.altura = 0;

    Banda& r = ppReport1.resumo;
    r.altura = 12;
    // The frame starts at 64 mm and is 209 mm wide, so it ends at 273.
    r.adiciona(Retangulo(kXMes1 - 26, 1.5, w - kXMes1 + 26, 8, 0.75)); // the total inside the frame
    r.adiciona(Texto(QStringLiteral("ppRotuloTotal"), kXMes1 - 24, 3.3, QStringLiteral("Total"), negrito));
    somas(r, QStringLiteral("ppTotal"), 3.5, subtotal, w - 2);
}

// Sets filters and defaults each time the form shows: the cost centre is cleared with key -1,
// month and year come from today, and the branch comes from DM when it exists.
void TModeloDemonstrativo::FormShow()
{
    Frame_LookupFilial->AtivaFiltro(4);
    Frame_LookupCCusto->AtivaFiltro(QString(), QStringLiteral("Relat"));
    Frame_LookupCCusto->frLookupCCusto->setKeyValue(-1);
    const QDate hoje = QDate::currentDate();
    if (frMes) frMes->setValue(hoje.month());
    // For months 7 to 12 the semester becomes 2; otherwise the spinner keeps its value.
    if (frSemestre && hoje.month() > 6) frSemestre->setValue(2);
    frAno->setValue(hoje.year());
    if (DM) Frame_LookupFilial->frLookupFilial->setKeyValue(DM->vNumFilial);
}

// Clears the bank first; then, only when the branch lookup shows a name, it refilters the banks by
// the branch key.
void TModeloDemonstrativo::Frame_LookupFilialfrLookupFilialChange()
{
    Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    const DBLookupCombo* filial = Frame_LookupFilial->frLookupFilial;
    if (!filial->displayText().isEmpty())
        Frame_LookupBancos->AtivaFiltro(QString::number(filial->keyValue()), QStringLiteral("Inclui"));
}

bool TModeloDemonstrativo::todasFiliais() const
{
    return CheckAcumulado->isChecked();
}

// When all branches are summed, the bank is cleared and the bank box is hidden; unticking shows
// the box again.
void TModeloDemonstrativo::CheckAcumuladoClick()
{
    if (todasFiliais()) Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    GroupBoxBancos->setVisible(!todasFiliais());
}

// Reads the year text; for text that is not a number, or for 0, it puts the current year back in
// the spinner and returns it. data1 calls it, so every corpo and data2 call does too.
int TModeloDemonstrativo::ano()
{
    bool ok = false;
    const int a = frAno->cleanText().trimmed().toInt(&ok);
    if (ok && a != 0) return a;
    const int atual = QDate::currentDate().year();
    frAno->setValue(atual); // an emptied edit shows the year again
    return atual;
}

// First day of the period: month m gives day 1 of m, semester 1 gives 1 January, semester 2 gives
// 1 July, and the year gives 1 January.
QDate TModeloDemonstrativo::data1()
{
    const int a = ano();
    switch (periodo_) {
    case Periodo::Mensal:
        return QDate(a, frMes->value(), 1);
    case Periodo::Semestral:
        return QDate(a, frSemestre->value() == 1 ? 1 : 7, 1);
    case Periodo::Anual:
        break;
    }
    return QDate(a, 1, 1);
}

// Last day of the period, taken from data1: March 2024 ends on the 31st and February 2024 on the
// 29th through daysInMonth, and semesters end on 30 June or 31 December.
QDate TModeloDemonstrativo::data2()
{
    const QDate d1 = data1();
    switch (periodo_) {
    case Periodo::Mensal:
        return QDate(d1.year(), d1.month(), d1.daysInMonth());
    case Periodo::Semestral:
        return d1.month() == 1 ? QDate(d1.year(), 6, 30) : QDate(d1.year(), 12, 31);
    case Periodo::Anual:
        break;
    }
    return QDate(d1.year(), 12, 31);
}

// Builds the filter body as a JSON object of string values. FILIAL is empty for all branches,
// DATA1 and DATA2 are dd/MM/yyyy, and SALDO, only on the monthly form, is "true" or "false". BANCO
// and CCUSTO come from the lookup keys. For March 2024, DATA1 is 01/03/2024 and DATA2 is
// 31/03/2024.
QString TModeloDemonstrativo::corpo()
{
    QList<std::pair<QString, QString>> chaves;
    chaves << std::pair{QStringLiteral("FILIAL"),
                        todasFiliais() ? QString() : chave(Frame_LookupFilial->frLookupFilial)};
    chaves << std::pair{QStringLiteral("DATA1"), data1().toString(kData)};
    chaves << std::pair{QStringLiteral("DATA2"), data2().toString(kData)};
    if (CheckBox1)
        chaves << std::pair{QStringLiteral("SALDO"),
                            CheckBox1->isChecked() ? QStringLiteral("true") : QStringLiteral("false")};
    chaves << std::pair{QStringLiteral("BANCO"), chave(Frame_LookupBancos->frLookupBanco)};
    chaves << std::pair{QStringLiteral("CCUSTO"), chave(Frame_LookupCCusto->frLookupCCusto)};
    QStringList partes;
    for (const auto& [k, v] : chaves)
        partes << QStringLiteral("\"%1\":\"%2\"").arg(k, EscapaJson(v));
    return u'{' + partes.join(QStringLiteral(", ")) + u'}';
}

bool TModeloDemonstrativo::Validacao()
{
    // The body is built first, so ano resets an unreadable year before the branch check.
    const QString body = corpo();
    if (!todasFiliais() && Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar o nome da filial desejada."));
        return false;
    }
    // The semester's months are spread over the rows as received; the order comes after.
    const QString indice = QStringLiteral("MEM_Tipo;MEM_Plano:N");
    // The lambda runs ConsultaRelatorio into RelMemTable with the body and the form's object name;
    // a false result ends the validation.
    if (!CarregaRelatorio([&] { ConsultaRelatorio(*RelMemTable, body, objectName()); },
                          QStringLiteral("Não existem lançamentos para os filtros informado."),
                          periodo_ == Periodo::Semestral ? QString() : indice))
        return false;
    if (periodo_ == Periodo::Semestral) {
        if (!espalhaMeses()) return false;
        RelMemTable->setIndexFieldNames(indice);
        // Splitting on spaces gives exactly six names per semester, so nomes.value(k - 1) finds
        // one for each k; in semester 2, MEM_Mes1 is captioned Julho.
        const QStringList nomes = (frSemestre->value() == 1 ? kMeses1 : kMeses2).split(u' ', Qt::SkipEmptyParts);
        for (int k = 1; k <= 6; ++k)
            ppReport1.legendas.insert(campoMes(k), nomes.value(k - 1));
    }
    RelMemTable->first();
    return true;
}

// Copies each row's MEM_Valor into the month column of its MEM_Mes and adds it to that row's own
// MEM_Total, so month and total sums can be taken per group. Month m lands in column (m - 1) % 6 +
// 1: August, month 8, goes to MEM_Mes2, the second column of semester 2.
bool TModeloDemonstrativo::espalhaMeses()
{
    MemTable& t = *RelMemTable;
    t.first();
    const Field* mes = t.findField(QStringLiteral("MEM_Mes"));
    // Only the first row is checked: a missing MEM_Mes field or a blank month there is reported as
    // an empty semester.
    if (!mes || mes->asString().trimmed().isEmpty()) {
        mostraErro(QStringLiteral("Não existem lançamentos para o semestre informado."));
        return false;
    }
    Field* valor = t.fieldByName(QStringLiteral("MEM_Valor"));
    Field* total = t.fieldByName(QStringLiteral("MEM_Total"));
    Field* colunas[6];
    for (int k = 1; k <= 6; ++k)
        colunas[k - 1] = t.fieldByName(campoMes(k));
    // Controls are detached while every row is edited and posted, and reattached after the return
    // to the first row.
    t.disableControls();
    for (int i = 0; i < t.recordCount(); ++i) {
        t.setRecNo(i);
        t.edit();
        const int m = mes->asInteger();
        // Months outside 1 to 12 fill no column but still add to MEM_Total.
        if (m >= 1 && m <= 12) colunas[(m - 1) % 6]->setAsMoney(valor->asMoney());
        total->setAsMoney(total->asMoney() + valor->asMoney());
        t.post();
    }
    t.first();
    t.enableControls();
    return true;
}

// Runs the base setup, then turns the page to landscape for the semester report only.
void TModeloDemonstrativo::ppReport1BeforePrint(Relatorio& r)
{
    TModeloRelatorio::ppReport1BeforePrint(r);
    if (periodo_ == Periodo::Semestral) r.pagina.paisagem();
}

// Fills the page header before each print: the branch line, the title with its period and optional
// bank, the cost-centre name when one is chosen, and for the semester the month names above the
// columns.
void TModeloDemonstrativo::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    const QString filial = Frame_LookupFilial->frLookupFilial->displayText();
    const QString todas =
        periodo_ == Periodo::Mensal ? QStringLiteral("Filial/Empresa: Todas") : QStringLiteral("Filial/Empresa: Todas ");
    b.elemento(QStringLiteral("ppFilial")).texto = todasFiliais() ? todas : QStringLiteral("Filial/Empresa: ") + filial;
    // The year is padded to four digits with zeros; the semester title uses the spinner text as
    // shown instead.
    const QString ano = QString::number(frAno->value()).rightJustified(4, u'0');
    QString titulo;
    switch (periodo_) {
    case Periodo::Mensal:
        // Month 3 of 2024 gives Demonstrativo Mensal de 03/2024; in the same way, semester 1 gives
        // 01 Semestre.
        titulo = QStringLiteral("Demonstrativo Mensal de %1/%2").arg(frMes->value(), 2, 10, QChar(u'0')).arg(ano);
        break;
    case Periodo::Semestral:
        titulo = QStringLiteral("Demonstrativo semestral: %1 Semestre de %2")
                     .arg(frSemestre->value(), 2, 10, QChar(u'0'))
                     .arg(frAno->cleanText());
        break;
    case Periodo::Anual:
        titulo = QStringLiteral("Demonstrativo Anual de ") + ano;
        break;
    }
    const DBLookupCombo* banco = Frame_LookupBancos->frLookupBanco;
    if (!chave(banco).isEmpty()) titulo += QStringLiteral(" - Conta Bancária ") + banco->displayText();
    // ppRelator gets the title before the base header hook runs.
    b.elemento(QStringLiteral("ppRelator")).texto = titulo;
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    const DBLookupCombo* cc = Frame_LookupCCusto->frLookupCCusto;
    b.elemento(QStringLiteral("ppCCusto")).texto = chave(cc).isEmpty() ? QString() : cc->displayText();
    if (periodo_ == Periodo::Semestral)
        b.elemento(QStringLiteral("ppSemestre")).texto = frSemestre->value() == 1 ? kMeses1 : kMeses2;
}

// Each subclass fixes the period and sets the window title and the object name that Validacao
// passes to ConsultaRelatorio.
TFormFIN_DEMONS_Mensal::TFormFIN_DEMONS_Mensal(QWidget* parent) : TModeloDemonstrativo(Periodo::Mensal, parent)
{
    setObjectName(QStringLiteral("FormFIN_DEMONS_Mensal"));
    setWindowTitle(QStringLiteral("Demonstrativo Mensal"));
}

TFormFIN_DEMONS_Semest::TFormFIN_DEMONS_Semest(QWidget* parent)
    : TModeloDemonstrativo(Periodo::Semestral, parent)
{
    setObjectName(QStringLiteral("FormFIN_DEMONS_Semest"));
    setWindowTitle(QStringLiteral("Demonstrativo Semestral"));
}

TFormFIN_DEMONS_Anual1::TFormFIN_DEMONS_Anual1(QWidget* parent) : TModeloDemonstrativo(Periodo::Anual, parent)
{
    setObjectName(QStringLiteral("FormFIN_DEMONS_Anual1"));
    setWindowTitle(QStringLiteral("Demonstrativo Anual"));
}

ORV_REGISTRA_FORMULARIO(TFormFIN_DEMONS_Mensal);
ORV_REGISTRA_FORMULARIO(TFormFIN_DEMONS_Semest);
ORV_REGISTRA_FORMULARIO(TFormFIN_DEMONS_Anual1);

} // namespace orv
