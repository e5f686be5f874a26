/*
 * Builds seven bank and cash report forms (cash flow to come and realised, account movement,
 * account balances, one account's transfers, deleted transfers and all transfers) from one class
 * whose Tipo picks the filters and the layout. The constructor adds the filter boxes and calls one
 * monta* method, which places texts, fields, groups, summary and sum variables on ppReport1 by
 * character columns of a 10-point Courier title line. FormShow presets dates, branch and account;
 * Validacao checks the filters, builds the request body with corpo and loads RelMemTable. While
 * printing, the header hook writes title, branch and account name, and the detail hook fills memos
 * and sets each row's height, reading mostraExclusao_, which Validacao sets beforehand.
 */
#include "reports/Relacao.Bancos.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupFilial.h"
#include "reports/FiltrosRelatorio.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace rel;
using namespace filtros;
using Tipo = TModeloBancos::Tipo;

namespace {

// Qt date format, used with QDate::toString for the request body and the printed period in the
// title.
const QString kData = QStringLiteral("dd/MM/yyyy");
// Display mask handed to Campo for date fields on the report bands; it goes to the report engine,
// not to QDate::toString like kData.
const QString kMascaraData = QStringLiteral("dd/mm/yyyy");
// Money mask shared by most value columns and sums; the layouts that need a different width pass
// their own mask instead.
const QString kValor = QStringLiteral("###,###,##0.00");

// The layouts follow their column-title lines, printed in 10-point Courier: a column is a range
// of characters of those lines.
constexpr double kCaractere = 25.4 * 6 / 72; // 2.117 mm
// Turns a character position of the title line into millimetres: col(11) = 11 × 2.117 = 23.28 mm,
// and col(88) = 186.3 mm, about the 186 mm the full-width lines and rectangles use.
constexpr double col(double n)
{
    return n * kCaractere;
}

// Lines of the detail band (10-point text, 4.1 mm apart).
constexpr double kL1 = 0.5, kL2 = 4.6, kL3 = 8.7, kL4 = 12.8;
constexpr double kLinha9 = 3.8; // one 9-point line

// Names for a Tipo: nome becomes the form's object name, which Validacao also passes to
// ConsultaRelatorio as the report query.
struct Textos
{
    const char* nome;
    const char* caption;
};

// Transferencias breaks out of the switch to the shared return at the end, so every path returns a
// value.
Textos textos(Tipo t)
{
    switch (t) {
    case Tipo::Fluxo1:
        return {"FormT10_BANCOS_Fluxo1", "Fluxo de Caixa - A Realizar"};
    case Tipo::Fluxo2:
        return {"FormT10_BANCOS_Fluxo2", "Fluxo de Caixa - Realizado"};
    case Tipo::Movime:
        return {"FormT10_BANCOS_Movime", "Movimentação Bancária"};
    case Tipo::Saldos:
        return {"FormT10_BANCOS_Saldos", "Saldo das Contas Bancárias"};
    case Tipo::Transf:
        return {"FormT10_BANCOS_Transf", "Transferências Realizadas"};
    case Tipo::ExcluiTransf:
        return {"FormT12_EXCLUI_Transf", "Relação das Transferências Excluídas"};
    case Tipo::Transferencias:
        break;
    }
    return {"FormT12_TRANSF_Relat1", "Relação das Transferências"};
}

// Creates a named checkbox and puts it in the options layout; the layout is installed on its
// panel, so addWidget makes that panel the checkbox's parent.
QCheckBox* opcao(QVBoxLayout* l, const char* nome, const char* texto)
{
    auto* c = new QCheckBox(QString::fromUtf8(texto));
    c->setObjectName(QString::fromLatin1(nome));
    l->addWidget(c);
    return c;
}

// The two header lines of the column titles, under the page header's rule.
void titulosColunas(Banda& cab, double y, const QString& titulos, const QString& tracos)
{
    // The dash line sits 4 mm under the titles and the band height leaves room under it: with y =
    // 17.2 the header band becomes 25.5 mm tall.
    cab.adiciona(Texto(QStringLiteral("ppColunas"), 0, y, titulos));
    cab.adiciona(Texto(QStringLiteral("ppTracos"), 0, y + 4, tracos));
    cab.altura = y + 8.3;
}

// A money column right-aligned over characters [inicio, fim) of the title line.
Elemento Dinheiro(const QString& campo, double y, int inicio, int fim, Fonte f, const QString& formato,
                  bool brancoSeZero = false)
{
    // Example: inicio 69, fim 83 gives x = col(69) = 146.05 mm and a width of 14 characters =
    // 29.63 mm, exactly the 14 dashes of that column; the end is exclusive. brancoSeZero is passed
    // on to Campo unchanged.
    return Campo(campo, col(inicio), y, col(fim - inicio), f, formato, Alinhamento::Direita, brancoSeZero);
}

Elemento Soma(const QString& variavel, double y, int inicio, int fim, Fonte f, const QString& formato)
{
    // Same column arithmetic as Dinheiro, but prints the current value of a report variable (a
    // running or group sum) instead of a record field.
    return ValorVariavel(variavel, col(inicio), y, col(fim - inicio), f, formato, Alinhamento::Direita);
}

} // namespace

// The object name set here is also the query name used by Validacao, so the forms' names and the
// server queries must match.
TModeloBancos::TModeloBancos(Tipo tipo, QWidget* parent) : TModeloRelatorio(parent), tipo_(tipo)
{
    const Textos t = textos(tipo_);
    setObjectName(QString::fromLatin1(t.nome));
    setWindowTitle(QString::fromUtf8(t.caption));

    // Each lambda creates one filter box, stores its widgets in the members and hands it to
    // adicionaFiltro, so the switch below decides which filters a report has and in what sequence
    // they are added.
    auto filial = [this] {
        GroupBoxFilial =
            Caixa(QStringLiteral("GroupBoxFilial"), QStringLiteral(" Informe a filial/empresa "));
        Frame_LookupFilial = FrameEm<TFrame_LookupFilial>(GroupBoxFilial);
        adicionaFiltro(GroupBoxFilial);
    };
    auto banco = [this](const QString& titulo) {
        GroupBoxBanco = Caixa(QStringLiteral("GroupBoxBanco"), titulo);
        Frame_LookupBancos = FrameEm<TFrame_LookupBancos>(GroupBoxBanco);
        adicionaFiltro(GroupBoxBanco);
    };
    auto periodo = [this](const QString& titulo) {
        GroupBoxPeriodo = adicionaPeriodo(QStringLiteral("GroupBoxPeriodo"), titulo, frData1, frData2);
    };
    // Stays null until painelOpcoes runs; opcao must only be called after it, as every case below
    // does.
    QVBoxLayout* opcoes = nullptr;
    auto painelOpcoes = [&] {
        auto* p = new QWidget;
        p->setObjectName(QStringLiteral("PanelOpcoes"));
        opcoes = new QVBoxLayout(p);
        opcoes->setContentsMargins(4, 0, 4, 0);
        adicionaFiltro(p);
    };

    switch (tipo_) {
    case Tipo::Fluxo1:
    case Tipo::Fluxo2: {
        // The realised flow differs from the one to come in its period caption, the subtotal
        // default, the optional bank filter and its two handlers.
        const bool realizado = tipo_ == Tipo::Fluxo2;
        periodo(realizado ? QStringLiteral(" Com quitação em ") : QStringLiteral(" Com vencimento em "));
        painelOpcoes();
        CheckBox1 = opcao(opcoes, "CheckBox1", "Incluir saldo anterior");
        CheckBox2 =
            opcao(opcoes, "CheckBox2",
                  realizado ? "Subtotalizar por data de quitação" : "Subtotalizar por data de vencimento");
        // Subtotals by quitação date start ticked for the realised flow and unticked for the flow
        // to come.
        CheckBox2->setChecked(realizado);
        CheckAcumulado = opcao(opcoes, "CheckAcumulado", "Acumulado com todas filiais/empresas");
        filial();
        // Only the realised flow gets a bank lookup; for Fluxo1 Frame_LookupBancos is not created
        // here, which FormShow, corpo and the handlers test for.
        if (realizado) {
            banco(QStringLiteral(" Conta Bancária (opcional) "));
            // A new branch refilters and resets the account list through
            // Frame_LookupFilialfrLookupFilialChange.
            connect(Frame_LookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
                    [this] { Frame_LookupFilialfrLookupFilialChange(); });
            // Ticking the all-branches option clears and hides the account filter, since one
            // account cannot span every branch.
            connect(CheckAcumulado, &QCheckBox::toggled, this, [this] { CheckAcumuladoClick(); });
        }
        montaFluxo();
        break;
    }
    case Tipo::Movime:
        periodo(QStringLiteral(" Com quitação em "));
        painelOpcoes();
        CheckBox1 = opcao(opcoes, "CheckBox1", "Incluir saldo anterior");
        banco(QStringLiteral(" Conta Bancária "));
        montaMovimento();
        break;
    case Tipo::Saldos: {
        // The balance report has a single date, so it builds its own box and never creates
        // frData2; FormShow, corpo and the header hook test frData2 to handle this case.
        GroupBoxPeriodo = new QGroupBox(QStringLiteral(" Saldo do dia "));
        GroupBoxPeriodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
        frData1 = new DBDateEdit(GroupBoxPeriodo);
        frData1->setObjectName(QStringLiteral("frData1"));
        auto* l = new QHBoxLayout(GroupBoxPeriodo);
        l->addWidget(frData1);
        l->addStretch(1);
        adicionaFiltro(GroupBoxPeriodo);
        filial();
        montaSaldos();
        break;
    }
    case Tipo::Transf:
        periodo(QStringLiteral(" Com quitação em "));
        banco(QStringLiteral(" Conta Bancária "));
        montaTransferenciasDaConta();
        break;
    case Tipo::ExcluiTransf:
        filial();
        periodo(QStringLiteral(" Das transferêcias realizadas no período de: "));
        banco(QStringLiteral(" Conta Bancária (opcional) "));
        montaExcluidas();
        break;
    case Tipo::Transferencias:
        banco(QStringLiteral(" Conta Bancária (opcional) "));
        periodo(QStringLiteral(" Informe o período "));
        montaTransferencias();
        break;
    }

    // The detail hook is installed after the layout exists, since it looks up elements such as
    // ppHistorico and ppMemo1 by name.
    ppReport1.detalhe.antesDeImprimir = [this](Banda& b, const Contexto& c) {
        ppReport1DetailBand1BeforePrint(b, c);
    };
    // The realised flow is taller because it carries the extra bank box.
    resize(560, tipo_ == Tipo::Fluxo2 ? 470 : 400);
}

// ---- layouts ---------------------------------------------------------------------------------

void TModeloBancos::montaFluxo()
{
    const bool realizado = tipo_ == Tipo::Fluxo2;
    const Fonte negrito = Fonte().bold();
    const Fonte total = Fonte().bold().underline();
    Banda& cab = ppReport1.cabecalhoPagina;
    // Empty placeholder; the header hook fills it with the branch line at print time.
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    titulosColunas(cab, 17.2,
                   realizado ? QStringLiteral(" Quitação  Nome do Cliente ou Fornecedor / Histórico         "
                                              "Parcela          Valor Tipo")
                             : QStringLiteral("Vencimento Nome do Cliente ou Fornecedor / Histórico         "
                                              "Parcela          Valor Tipo"),
                   QStringLiteral("---------- ------------------------------------------------- ------- "
                                  "-------------- ----"));

    // Date, name with the history lines under it (when there are any), instalment, amount, kind.
    Banda& d = ppReport1.detalhe;
    // Starting height for a row without history; the detail hook changes it per row.
    d.altura = 5.0;
    // In the realised flow the date is printed at 9 points and set a little lower (0.8 mm) than
    // the other first-line fields.
    d.adiciona(Campo(QStringLiteral("MEM_Data"), 0, realizado ? 0.8 : kL1, col(10),
                     realizado ? Fonte().tamanho(9).bold() : negrito, kMascaraData));
    // The name spans characters 11 to 59, the 49 dashes under "Nome do Cliente ou Fornecedor /
    // Histórico".
    d.adiciona(Campo(QStringLiteral("MEM_Nome"), col(11), kL1, col(49))).cortaTexto = true;
    // History memo on the second line, one 9-point line tall; the hook shows it only when a
    // history exists.
    d.adiciona(Memo(QStringLiteral("ppHistorico"), col(11), kL2, col(49), kLinha9, Fonte().tamanho(9)));
    // An instalment fills its seven characters ("001/012"): a little room against rounding.
    d.adiciona(Campo(QStringLiteral("MEM_Parcela"), col(61), kL1, col(7) + 1.5)).cortaTexto = true;
    // Characters 69–82 are the 14 dashes under "Valor"; the subtotal and final balance sum this
    // same field.
    d.adiciona(
        Dinheiro(QStringLiteral("MEM_VALNEGATIVO"), kL1, 69, 83, Fonte(), QStringLiteral("##,###,##0.00")));
    // Characters 84–87, the four dashes under "Tipo".
    d.adiciona(Campo(QStringLiteral("MEM_Tipo"), col(84), kL1, col(4), Fonte().bold().italic(), {},
                     Alinhamento::Direita));

    // The subtotal of each date, printed when the clerk asks for it.
    Grupo g;
    // Groups rows by date; its header is hidden so only the subtotal footer can print.
    g.campoQuebra = QStringLiteral("MEM_Data");
    g.cabecalho.visivel = false;
    g.rodape.altura = 6.5;
    // Rule over the 14 value characters (col(69) to col(83)), 0.6 mm into the footer.
    g.rodape.adiciona(Linha(col(69), 0.6, col(14), 0.75));
    g.rodape.adiciona(Texto(QStringLiteral("ppSubtotal"), col(55), 1.4, QStringLiteral("Subtotal"), total));
    g.rodape.adiciona(Soma(QStringLiteral("ppDBCalc1"), 1.4, 69, 83, total, kValor));
    // Visibility is read from CheckBox2 while printing, so the subtotal choice takes effect
    // without rebuilding the layout; the sum is still kept when the footer is hidden.
    g.rodape.antesDeImprimir = [this](Banda& b, const Contexto&) { b.visivel = CheckBox2->isChecked(); };
    ppReport1.grupos.push_back(std::move(g));
    // ppDBCalc1 restarts with each date group for the subtotal; ppDBCalc2 has no reset and so runs
    // over the whole report for the final balance.
    ppReport1.variaveis.push_back({QStringLiteral("ppDBCalc1"), TipoVariavel::Soma,
                                   QStringLiteral("MEM_VALNEGATIVO"), ReinicioVariavel::Grupo, 0});
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc2"), TipoVariavel::Soma, QStringLiteral("MEM_VALNEGATIVO")});

    Banda& r = ppReport1.resumo;
    r.altura = 11;
    // Box from character 50 to 88 (col(38) wide, less 0.3 mm) around the final balance.
    r.adiciona(Retangulo(col(50), 2, col(38) - 0.3, 7.5, 0.75));
    r.adiciona(Texto(QStringLiteral("ppSaldoFinal"), col(51), 3.8, QStringLiteral("Saldo Final:"), negrito));
    // The final balance spans characters 67–82, two more than the value column, to leave room for
    // a larger total.
    r.adiciona(Soma(QStringLiteral("ppDBCalc2"), 3.8, 67, 83, total, kValor));

    // Captions keyed by field name, including fields this layout does not print, such as
    // MEM_Banco, MEM_Plano and MEM_Cheque.
    ppReport1.legendas = {
        {QStringLiteral("MEM_Data"), realizado ? QStringLiteral("Quitação") : QStringLiteral("Vencimento")},
        {QStringLiteral("MEM_Nome"), QStringLiteral("Nome do Cliente ou Fornecedor")},
        {QStringLiteral("MEM_Banco"), QStringLiteral("Conta Bancária")},
        {QStringLiteral("MEM_Plano"), QStringLiteral("Plano de Contas")},
        {QStringLiteral("MEM_Historico1"), QStringLiteral("Histórico")},
        {QStringLiteral("MEM_Historico2"), QStringLiteral("Histórico 2")},
        {QStringLiteral("MEM_Cheque"), QStringLiteral("Cheque")},
        {QStringLiteral("MEM_Parcela"), QStringLiteral("Parcela")},
        {QStringLiteral("MEM_Debito"), QStringLiteral("Débito")},
        {QStringLiteral("MEM_Credito"), QStringLiteral("Crédito")},
        {QStringLiteral("MEM_VALNEGATIVO"), QStringLiteral("Valor")},
        {QStringLiteral("MEM_Tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("MEM_Documento"), QStringLiteral("Documento")}};
}

void TModeloBancos::montaMovimento()
{
    const Fonte negrito = Fonte().bold();
    const Fonte total = Fonte().bold().underline();
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    // Centred over the 186 mm width and filled with the account name by the header hook; the
    // column titles start lower (20.4 mm) to make room for it.
    cab.adiciona(Texto(QStringLiteral("ppContaBanco"), 0, 15.2, QString(), total, 186, Alinhamento::Centro));
    titulosColunas(
        cab, 20.4,
        QStringLiteral(
            "   Data              Histórico              Chq/Par      Débito     Crédito        Saldo"),
        QStringLiteral(
            "---------- -------------------------------- ------- ----------- ----------- ------------"));

    // Date; the memo (name and account, chart account, history); cheque over instalment; debit,
    // credit and the balance after the row.
    Banda& d = ppReport1.detalhe;
    d.altura = 9.0;
    d.adiciona(Campo(QStringLiteral("MEM_Data"), 0, kL1, col(10), Fonte(), kMascaraData));
    // The memo fills the row below its start less 1 mm: 9.0 − 0.5 − 1.0 = 7.5 mm, about two
    // 9-point lines.
    d.adiciona(
        Memo(QStringLiteral("ppMemo1"), col(11), kL1, col(32), d.altura - kL1 - 1.0, Fonte().tamanho(9)));
    // Cheque at characters 44–50 of the "Chq/Par" column; the instalment goes under it on the
    // second line.
    d.adiciona(Dinheiro(QStringLiteral("MEM_Cheque"), kL1, 44, 51, Fonte(), QStringLiteral("###,###"), true));
    // Moved 1.5 mm left and widened by 1.5 mm, the same allowance as the flow report, so a
    // seven-character instalment fits; its text is set by the detail hook.
    d.adiciona(Texto(QStringLiteral("ppParcela"), col(44) - 1.5, kL2, QString(), Fonte(), col(7) + 1.5,
                     Alinhamento::Direita))
        .cortaTexto = true;
    // Debit at characters 52–62 and credit at 64–74, matching the two 11-dash columns.
    d.adiciona(Dinheiro(QStringLiteral("MEM_Debito"), kL1, 52, 63, Fonte(), kValor, true));
    d.adiciona(Dinheiro(QStringLiteral("MEM_Credito"), kL1, 64, 75, Fonte(), kValor, true));
    // Prints the running sum declared just below, so each row shows the balance accumulated up to
    // it.
    d.adiciona(Soma(QStringLiteral("ppSaldo"), kL1, 76, 88, negrito, kValor));

    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("MEM_Debito")});
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc2"), TipoVariavel::Soma, QStringLiteral("MEM_Credito")});
    // The running balance: the signed movements from the first row to the current one.
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppSaldo"), TipoVariavel::Soma, QStringLiteral("MEM_Saldo")});

    Banda& r = ppReport1.resumo;
    r.altura = 8;
    // Rule from the debit column to the right edge at 186 mm.
    r.adiciona(Linha(col(52), 1.0, 186 - col(52), 0.75));
    // The totals start one character left of their detail columns, giving each sum one extra digit
    // of room.
    r.adiciona(Soma(QStringLiteral("ppDBCalc1"), 2.2, 51, 63, total, kValor));
    r.adiciona(Soma(QStringLiteral("ppDBCalc2"), 2.2, 63, 75, total, kValor));
    r.adiciona(Soma(QStringLiteral("ppSaldo"), 2.2, 75, 88, total, kValor));

    ppReport1.legendas = {{QStringLiteral("MEM_Data"), QStringLiteral("Data")},
                          {QStringLiteral("MEM_Nome"), QStringLiteral("Nome")},
                          {QStringLiteral("MEM_Banco"), QStringLiteral("Conta Bancária")},
                          {QStringLiteral("MEM_Plano"), QStringLiteral("Plano de Contas")},
                          {QStringLiteral("MEM_Historico1"), QStringLiteral("Histórico")},
                          {QStringLiteral("MEM_Historico2"), QStringLiteral("Histórico 2")},
                          {QStringLiteral("MEM_Cheque"), QStringLiteral("Cheque")},
                          {QStringLiteral("MEM_Parcela"), QStringLiteral("Parcela")},
                          {QStringLiteral("MEM_Debito"), QStringLiteral("Débito")},
                          {QStringLiteral("MEM_Credito"), QStringLiteral("Crédito")},
                          {QStringLiteral("MEM_Saldo"), QStringLiteral("Movimento")},
                          {QStringLiteral("MEM_Tipo"), QStringLiteral("Tipo")},
                          {QStringLiteral("MEM_Documento"), QStringLiteral("Documento")}};
}

// Fields come straight from the query (T10_Banco, qTotal); the detail hook does nothing for this
// report.
void TModeloBancos::montaSaldos()
{
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    titulosColunas(cab, 17.2, QStringLiteral("Conta Bancária                                  Saldo"),
                   QStringLiteral("---------------------------------------- ------------"));
    Banda& d = ppReport1.detalhe;
    d.altura = 5.0;
    // Account name over the 40 dashes of characters 0–39, cut at that width.
    d.adiciona(Campo(QStringLiteral("T10_Banco"), 0, kL1, col(40))).cortaTexto = true;
    d.adiciona(Dinheiro(QStringLiteral("qTotal"), kL1, 41, 53, Fonte(), kValor));
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("qTotal")});
    Banda& r = ppReport1.resumo;
    r.altura = 8;
    r.adiciona(Linha(col(41), 1.0, col(12), 0.75));
    // The grand total starts at character 39, two characters wider than the balance column.
    r.adiciona(Soma(QStringLiteral("ppDBCalc1"), 2.2, 39, 53, Fonte().bold().underline(), kValor));
    ppReport1.legendas = {{QStringLiteral("T10_NumBanco"), QStringLiteral("Número")},
                          {QStringLiteral("T10_Banco"), QStringLiteral("Conta Bancária")},
                          {QStringLiteral("T10_Desativado"), QStringLiteral("Desativada")},
                          {QStringLiteral("qTotal"), QStringLiteral("Saldo")}};
}

// Laid out like the movement report, but with one value column instead of debit, credit and
// balance.
void TModeloBancos::montaTransferenciasDaConta()
{
    const Fonte negrito = Fonte().bold();
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    cab.adiciona(Texto(QStringLiteral("ppContaBanco"), 0, 15.2, QString(), Fonte().bold().underline(), 186,
                       Alinhamento::Centro));
    titulosColunas(
        cab, 20.4,
        QStringLiteral(
            "   Data                         Histórico                        Cheque            Valor"),
        QStringLiteral(
            "---------- ---------------------------------------------------- --------- --------------"));
    Banda& d = ppReport1.detalhe;
    d.altura = 9.0;
    // Columns: date 0–9, memo 11–62, cheque 64–72, value 74–87, as the dash line shows.
    d.adiciona(Campo(QStringLiteral("MEM_Data"), 0, kL1, col(10), negrito, kMascaraData));
    d.adiciona(
        Memo(QStringLiteral("ppMemo1"), col(11), kL1, col(52), d.altura - kL1 - 1.0, Fonte().tamanho(9)));
    d.adiciona(Dinheiro(QStringLiteral("MEM_Cheque"), kL1, 64, 73, Fonte(), QStringLiteral("###,###"), true));
    d.adiciona(Dinheiro(QStringLiteral("MEM_Valor"), kL1, 74, 88, Fonte(), kValor, true));
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("MEM_Valor")});
    Banda& r = ppReport1.resumo;
    r.altura = 8;
    // Rule from the value column to the right edge.
    r.adiciona(Linha(col(74), 1.0, 186 - col(74), 0.75));
    r.adiciona(Soma(QStringLiteral("ppDBCalc1"), 2.2, 72, 88, negrito, kValor));
    ppReport1.legendas = {{QStringLiteral("MEM_Data"), QStringLiteral("Data")},
                          {QStringLiteral("MEM_Nome"), QStringLiteral("Transferência")},
                          {QStringLiteral("MEM_Banco"), QStringLiteral("Conta Bancária")},
                          {QStringLiteral("MEM_Plano"), QStringLiteral("Plano de Contas")},
                          {QStringLiteral("MEM_Historico1"), QStringLiteral("Histórico")},
                          {QStringLiteral("MEM_Historico2"), QStringLiteral("Histórico 2")},
                          {QStringLiteral("MEM_Cheque"), QStringLiteral("Cheque")},
                          {QStringLiteral("MEM_Parcela"), QStringLiteral("Parcela")},
                          {QStringLiteral("MEM_Debito"), QStringLiteral("Débito")},
                          {QStringLiteral("MEM_Credito"), QStringLiteral("Crédito")},
                          {QStringLiteral("MEM_Valor"), QStringLiteral("Valor")},
                          {QStringLiteral("MEM_Tipo"), QStringLiteral("Tipo")},
                          {QStringLiteral("MEM_Documento"), QStringLiteral("Documento")}};
}

// Each entry takes three lines: transfer date, deletion date and user on the left, the debited and
// credited accounts with the observations beside them.
void TModeloBancos::montaExcluidas()
{
    const Fonte negrito = Fonte().bold();
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold()));
    titulosColunas(
        cab, 17.2,
        QStringLiteral(
            "Data/Excl.   Cheque      Banco - Débito / Banco - Crédito / Observações            Valor"),
        QStringLiteral(
            "---------- -----------  -------------------------------------------------  -------------"));
    // Transfer date over deletion date over who deleted; cheque; both accounts with the
    // observations under them; amount.
    Banda& d = ppReport1.detalhe;
    // Three 4.1 mm lines from kL1 plus room under the third: 8.7 + 4.5 = 13.2 mm.
    d.altura = 13.2;
    // Dotted rule on top of each entry to separate the multi-line rows.
    d.adiciona(Linha(0, 0, 186, 0.5)).pontilhada = true;
    d.adiciona(Campo(QStringLiteral("T12_Data"), 0, kL1, col(10), negrito, kMascaraData));
    // The detail hook hides this field when mostraExclusao_ is false.
    d.adiciona(Campo(QStringLiteral("T12_Exclusao"), 0, kL2, col(10), Fonte(), kMascaraData));
    d.adiciona(Campo(QStringLiteral("T01_Usuario"), 0, kL3, col(23))).cortaTexto = true;
    // Cheque at characters 11–21, the 11 dashes after the date column.
    d.adiciona(Dinheiro(QStringLiteral("T12_Cheque"), kL1, 11, 22, Fonte(), {}, true));
    // Accounts start at character 24, after the two spaces in the dash line, and span its 49
    // dashes.
    d.adiciona(Campo(QStringLiteral("qBanco_D"), col(24), kL1, col(49))).cortaTexto = true;
    d.adiciona(Campo(QStringLiteral("qBanco_C"), col(24), kL2, col(49))).cortaTexto = true;
    // Memo from the third line to the bottom of the row: 13.2 − 8.7 = 4.5 mm.
    d.adiciona(Memo(QStringLiteral("ppMemo1"), col(24), kL3, col(49), d.altura - kL3, Fonte().tamanho(9)));
    // Value at characters 75–87, the last 13 dashes.
    d.adiciona(Dinheiro(QStringLiteral("T12_Total"), kL1, 75, 88, Fonte(), QStringLiteral("##,###,##0.00")));
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("T12_Total")});
    Banda& r = ppReport1.resumo;
    r.altura = 8;
    r.adiciona(Linha(col(60), 1.0, 186 - col(60), 0.75));
    r.adiciona(Texto(QStringLiteral("ppTotal"), col(61), 2.2, QStringLiteral("Total"), negrito));
    r.adiciona(Soma(QStringLiteral("ppDBCalc1"), 2.2, 72, 88, negrito, kValor));
    ppReport1.legendas = {{QStringLiteral("T12_NumTransf"), QStringLiteral("Número")},
                          {QStringLiteral("T12_Data"), QStringLiteral("Data")},
                          {QStringLiteral("T12_Exclusao"), QStringLiteral("Exclusão")},
                          {QStringLiteral("T12_Cheque"), QStringLiteral("Cheque")},
                          {QStringLiteral("qBanco_D"), QStringLiteral("Banco - Débito")},
                          {QStringLiteral("qBanco_C"), QStringLiteral("Banco - Crédito")},
                          {QStringLiteral("T12_Total"), QStringLiteral("Valor")},
                          {QStringLiteral("T01_Usuario"), QStringLiteral("Usuário")},
                          {QStringLiteral("T12_Obs1"), QStringLiteral("Observação 1")},
                          {QStringLiteral("T12_Obs2"), QStringLiteral("Observação 2")},
                          {QStringLiteral("T12_NumBanco_D"), QStringLiteral("No. Banco Débito")},
                          {QStringLiteral("T12_NumBanco_C"), QStringLiteral("No. Banco Crédito")}};
}

// The titles are not one string here: "Cheque" and "Valor" are separate right-aligned texts,
// because the cheque column sits inside the 60-dash column rather than under its own dashes.
void TModeloBancos::montaTransferencias()
{
    const Fonte negrito = Fonte().bold();
    Banda& cab = ppReport1.cabecalhoPagina;
    const double y = 17.2;
    cab.adiciona(Texto(QStringLiteral("ppColunas"), 0, y,
                       QStringLiteral(" Data/No.  Banco - Débito / Banco - Crédito / Observações")));
    cab.adiciona(Texto(QStringLiteral("ppTituloCheque"), col(62), y, QStringLiteral("Cheque"), {}, col(9),
                       Alinhamento::Direita));
    cab.adiciona(Texto(QStringLiteral("ppTituloValor"), col(72), y, QStringLiteral("Valor"), {}, col(16),
                       Alinhamento::Direita));
    cab.adiciona(
        Texto(QStringLiteral("ppTracos"), 0, y + 4,
              QStringLiteral("---------- ------------------------------------------------------------ "
                             "----------------")));
    // Same header height rule as titulosColunas: titles at y, dashes 4 mm lower, band height y +
    // 8.3.
    cab.altura = y + 8.3;
    // Date over number; debited and credited accounts with the observations under them; cheque
    // at the right of that column; amount.
    Banda& d = ppReport1.detalhe;
    // Four lines (kL1 to kL4) for date/number, both accounts and two observations; the hook
    // shrinks the row when the second observation is blank.
    d.altura = 17.3;
    d.adiciona(Linha(0, 0, 186, 0.5)).pontilhada = true;
    d.adiciona(Campo(QStringLiteral("T12_Data"), 0, kL1, col(10), negrito, kMascaraData));
    d.adiciona(Campo(QStringLiteral("T12_NumTransf"), 0, kL2, col(10)));
    // Accounts and observations span characters 11–60, leaving 62–70 of the same dashed column for
    // the cheque.
    d.adiciona(Campo(QStringLiteral("BancoDeb"), col(11), kL1, col(50))).cortaTexto = true;
    d.adiciona(Campo(QStringLiteral("BancoCre"), col(11), kL2, col(50))).cortaTexto = true;
    d.adiciona(Campo(QStringLiteral("T12_Obs1"), col(11), kL3, col(50))).cortaTexto = true;
    d.adiciona(Campo(QStringLiteral("T12_Obs2"), col(11), kL4, col(50))).cortaTexto = true;
    d.adiciona(Dinheiro(QStringLiteral("T12_Cheque"), kL1, 62, 71, Fonte(), {}, true));
    // Value right-aligned in characters 72–87, the 16 dashes at the end of the line.
    d.adiciona(Dinheiro(QStringLiteral("T12_Total"), kL1, 72, 88, negrito, QStringLiteral("#,##0.00"), true));
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("T12_Total")});
    Banda& r = ppReport1.resumo;
    r.altura = 8;
    r.adiciona(Linha(col(72), 1.0, 186 - col(72), 0.75));
    r.adiciona(Soma(QStringLiteral("ppDBCalc1"), 2.2, 72, 88, negrito, QStringLiteral("#,##0.00")));
    ppReport1.legendas = {{QStringLiteral("T12_NumTransf"), QStringLiteral("Número")},
                          {QStringLiteral("T12_Data"), QStringLiteral("Data")},
                          {QStringLiteral("T12_NumBanco_D"), QStringLiteral("No. Banco Débito")},
                          {QStringLiteral("T12_NumBanco_C"), QStringLiteral("No. Banco Crédito")},
                          {QStringLiteral("BancoDeb"), QStringLiteral("Banco - Débito")},
                          {QStringLiteral("BancoCre"), QStringLiteral("Banco - Crédito")},
                          {QStringLiteral("T12_Obs1"), QStringLiteral("Observação 1")},
                          {QStringLiteral("T12_Obs2"), QStringLiteral("Observação 2")},
                          {QStringLiteral("T12_Cheque"), QStringLiteral("Cheque")},
                          {QStringLiteral("T12_Total"), QStringLiteral("Valor")}};
}

// ---- filters ---------------------------------------------------------------------------------

void TModeloBancos::FormShow()
{
    // Default periods counted from today: Fluxo1 runs from today to 30 days ahead; Fluxo2 and
    // Transferencias from 30 days back to today; Movime and Transf from 15 days back; ExcluiTransf
    // from 180 days back; Saldos takes today alone.
    const QDate hoje = QDate::currentDate();
    if (Frame_LookupFilial) Frame_LookupFilial->AtivaFiltro(4);
    // The realised flow skips this general account filter; its list is filtered by branch through
    // Frame_LookupFilialfrLookupFilialChange at the end of this method.
    if (Frame_LookupBancos && tipo_ != Tipo::Fluxo2) {
        Frame_LookupBancos->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    }
    int antes = 0, depois = 0;
    switch (tipo_) {
    case Tipo::Fluxo1:
        depois = 30;
        break;
    case Tipo::Fluxo2:
    case Tipo::Transferencias:
        antes = 30;
        break;
    case Tipo::Movime:
    case Tipo::Transf:
        antes = 15;
        break;
    case Tipo::ExcluiTransf:
        antes = 180;
        break;
    case Tipo::Saldos:
        break;
    }
    // Only the balance report has no frData2, and it uses frData1 as its single day.
    if (frData2) {
        frData1->setDate(hoje.addDays(-antes));
        frData2->setDate(hoje.addDays(depois));
    } else {
        frData1->setDate(hoje);
    }
    // The branch is preset from the data module's current branch, and only when DM exists.
    if (Frame_LookupFilial && DM) Frame_LookupFilial->frLookupFilial->setKeyValue(DM->vNumFilial);
    // The preset branch offers its accounts even when the key was already there.
    if (tipo_ == Tipo::Fluxo2) Frame_LookupFilialfrLookupFilialChange();
}

void TModeloBancos::Frame_LookupFilialfrLookupFilialChange()
{
    // Reports without an account lookup ignore branch changes.
    if (!Frame_LookupBancos) return;
    // The account key is set to -1 before reading the branch and again after the new filter, so
    // the same key value is left whether or not the branch has a key.
    Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    const QString filial = chave(Frame_LookupFilial->frLookupFilial);
    // With no branch key the account list keeps its previous filter.
    if (!filial.isEmpty()) {
        Frame_LookupBancos->AtivaFiltro(filial, QStringLiteral("Inclui"));
        Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    }
}

// Ticked: the account key is set to -1 and the box hidden; unticked: the box shows again, with
// whatever key was last set.
void TModeloBancos::CheckAcumuladoClick()
{
    if (!Frame_LookupBancos) return;
    if (CheckAcumulado->isChecked()) Frame_LookupBancos->frLookupBanco->setKeyValue(-1);
    GroupBoxBanco->setVisible(!CheckAcumulado->isChecked());
}

// False for every report without the all-branches checkbox.
bool TModeloBancos::todasFiliais() const
{
    return CheckAcumulado && CheckAcumulado->isChecked();
}

// Text shown in the account lookup, or empty for reports without one; used in the Fluxo2 title and
// the ppContaBanco header line.
QString TModeloBancos::nomeConta() const
{
    return Frame_LookupBancos ? Frame_LookupBancos->frLookupBanco->displayText() : QString();
}

// Finds the chosen account's branch by scanning the lookup's memory table for the row whose
// T10_NumBanco equals the lookup key and returning its T00_Filial. It returns an empty string when
// the table is inactive, either column is missing or no row matches, as with a key of -1.
QString TModeloBancos::filialDaConta() const
{
    const MemTable* t = Frame_LookupBancos ? Frame_LookupBancos->MemBanco : nullptr;
    if (!t || !t->active()) return {};
    const qint64 conta = Frame_LookupBancos->frLookupBanco->keyValue();
    const int cNum = t->fieldIndex(QStringLiteral("T10_NumBanco"));
    const int cFilial = t->fieldIndex(QStringLiteral("T00_Filial"));
    if (cNum < 0 || cFilial < 0) return {};
    for (int i = 0; i < t->recordCount(); ++i)
        if (t->valueAt(i, cNum).toLongLong() == conta) return t->valueAt(i, cFilial).toString();
    return {};
}

// Builds the request sent with the report query as JSON text by plain substitution: dates go as
// dd/MM/yyyy, and branch and account are sent empty when the all-branches option is ticked, so
// Fluxo2 then sends "FILIAL":"" and "BANCO":"".
QString TModeloBancos::corpo() const
{
    const QString data1 = frData1->date().toString(kData);
    const QString data2 = frData2 ? frData2->date().toString(kData) : QString();
    const QString filial =
        Frame_LookupFilial && !todasFiliais() ? chave(Frame_LookupFilial->frLookupFilial) : QString();
    const QString banco =
        Frame_LookupBancos && !todasFiliais() ? chave(Frame_LookupBancos->frLookupBanco) : QString();
    // Empty for reports without CheckBox1; only the two flows and the movement report have it.
    const QString saldo = CheckBox1 ? BoolTexto(CheckBox1->isChecked()) : QString();
    switch (tipo_) {
    case Tipo::Fluxo1:
        return QStringLiteral("{\"FILIAL\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\", \"SALDO\":\"%4\"}")
            .arg(filial, data1, data2, saldo);
    case Tipo::Fluxo2:
        return QStringLiteral("{\"FILIAL\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\", \"SALDO\":\"%4\", "
                              "\"BANCO\":\"%5\"}")
            .arg(filial, data1, data2, saldo, banco);
    case Tipo::Movime:
        return QStringLiteral("{\"BANCO\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\", \"SALDO\":\"%4\"}")
            .arg(banco, data1, data2, saldo);
    case Tipo::Saldos:
        return QStringLiteral("{\"FILIAL\":\"%1\", \"DATA1\":\"%2\"}").arg(filial, data1);
    case Tipo::ExcluiTransf:
        return QStringLiteral("{\"FILIAL\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\",\"BANCO\":\"%4\"}")
            .arg(filial, data1, data2, banco);
    case Tipo::Transf:
    // The two transfer reports share the body at the end: account and period only.
    case Tipo::Transferencias:
        break;
    }
    return QStringLiteral("{\"BANCO\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\"}").arg(banco, data1, data2);
}

bool TModeloBancos::Validacao()
{
    // The body is built before any check, from the widgets as they stand; it is only used if every
    // check passes.
    const QString body = corpo();
    // A branch is required for the flows unless all branches are asked for, and for the balance
    // and deleted-transfer reports; the test uses the displayed name, not the key.
    const bool pedeFilial =
        (fluxo() && !todasFiliais()) || tipo_ == Tipo::Saldos || tipo_ == Tipo::ExcluiTransf;
    if (pedeFilial && Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar o nome da filial desejada."));
        return false;
    }
    // The movement and account-transfer reports need a chosen account key, since they print that
    // account's rows and its branch.
    const bool pedeConta = tipo_ == Tipo::Movime || tipo_ == Tipo::Transf;
    if (pedeConta && chave(Frame_LookupBancos->frLookupBanco).isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar a conta bancária desejada."));
        return false;
    }
    const QString d1 = QStringLiteral("frData1"), d2 = QStringLiteral("frData2");
    // The flows and the movement report use ValidaPeriodo2, the transfer reports ValidaPeriodo1;
    // both get the names of the two date widgets and the single-date balance report skips this
    // check.
    switch (tipo_) {
    case Tipo::Fluxo1:
    case Tipo::Fluxo2:
    case Tipo::Movime:
        if (!DM->ValidaPeriodo2(this, d1, d2)) return false;
        break;
    case Tipo::Transf:
    case Tipo::ExcluiTransf:
    case Tipo::Transferencias:
        if (!DM->ValidaPeriodo1(this, d1, d2)) return false;
        break;
    case Tipo::Saldos:
        break;
    }
    // A deletion of the transfers of every branch prints no deletion date.
    if (tipo_ == Tipo::ExcluiTransf)
        mostraExclusao_ = chave(Frame_LookupFilial->frLookupFilial) != QStringLiteral("0");

    // Per report: the message passed to CarregaRelatorio as vazio, and the sort spec it receives
    // as indice.
    QString vazio, indice;
    switch (tipo_) {
    case Tipo::Fluxo1:
    case Tipo::Fluxo2:
        vazio = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
        indice = QStringLiteral("MEM_Data;MEM_Nome;MEM_Parcela:N");
        break;
    case Tipo::Movime:
        vazio = QStringLiteral("Não existem lançamentos até esta data.");
        indice = QStringLiteral("MEM_Data:N");
        break;
    case Tipo::Saldos:
        vazio = QStringLiteral("Não existem lançamentos até esta data.");
        indice = QStringLiteral("T10_Banco:N");
        break;
    case Tipo::Transf:
        vazio = QStringLiteral("Não existem transferências no período informado.");
        indice = QStringLiteral("MEM_Data:N");
        break;
    case Tipo::ExcluiTransf:
        vazio = QStringLiteral("Não existem registros que satisfaçam ao filtro informado.");
        indice = QStringLiteral("T12_Data:N");
        break;
    case Tipo::Transferencias:
        vazio = QStringLiteral("Transferências inexistentes.");
        indice = QStringLiteral("T12_Data:N");
        break;
    }
    // The lambda captures body by reference and runs the query named by objectName() into
    // RelMemTable.
    return CarregaRelatorio([&] { ConsultaRelatorio(*RelMemTable, body, objectName()); }, vazio, indice);
}

// ---- bands -----------------------------------------------------------------------------------

void TModeloBancos::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    // The base hook runs first; this one then overwrites the title and the branch and account
    // lines it may have set.
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    // "first a last" for period reports, or just the day for the balance report.
    const QString periodo = frData1->date().toString(kData) +
                            (frData2 ? QStringLiteral(" a ") + frData2->date().toString(kData) : QString());
    const QString nomeFilial =
        Frame_LookupFilial ? Frame_LookupFilial->frLookupFilial->displayText() : QString();
    QString titulo, filial = QStringLiteral("Filial/Empresa: ") + nomeFilial;
    switch (tipo_) {
    case Tipo::Fluxo1:
        titulo = QStringLiteral("Fluxo de caixa a realizar no período de ") + periodo;
        break;
    case Tipo::Fluxo2:
        titulo = QStringLiteral("Fluxo de caixa realizado no período de ") + periodo;
        // The account name is added only when one specific account was chosen and all branches
        // were not.
        if (!todasFiliais() && !chave(Frame_LookupBancos->frLookupBanco).isEmpty())
            titulo += QStringLiteral(" - ") + nomeConta();
        break;
    case Tipo::Movime:
        titulo = QStringLiteral("Movimentação bancária realizada no período de ") + periodo;
        // These reports have no branch lookup, so the branch is read from the chosen account's row
        // through filialDaConta.
        filial = QStringLiteral("Filial/Empresa: ") + filialDaConta();
        break;
    case Tipo::Saldos:
        titulo = QStringLiteral("Saldo das contas bancárias no dia ") + periodo;
        break;
    case Tipo::Transf:
        titulo = QStringLiteral("Relação das transferências realizadas no período de ") + periodo;
        filial = QStringLiteral("Filial/Empresa: ") + filialDaConta();
        break;
    case Tipo::ExcluiTransf:
        titulo = QStringLiteral("Relação das transferências excluídas no período de ") + periodo;
        break;
    case Tipo::Transferencias:
        titulo = QStringLiteral("Relação das transferências no período de ") + periodo;
        break;
    }
    // The all-branches wording replaces whatever branch text the switch chose.
    if (fluxo() && todasFiliais()) filial = QStringLiteral("Filial/Empresa: Todas");
    // ppRelator is looked up with elemento, while ppFilial and ppContaBanco use procura, since
    // only some layouts place them.
    b.elemento(QStringLiteral("ppRelator")).texto = titulo;
    ppReport1.nomeDocumento = titulo;
    if (Elemento* e = b.procura(QStringLiteral("ppFilial"))) e->texto = filial;
    if (Elemento* e = b.procura(QStringLiteral("ppContaBanco"))) e->texto = nomeConta();
}

void TModeloBancos::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto& c)
{
    // A field counts as filled when its text is not blank after trimming.
    auto preenchido = [&](const char* campo) {
        return !c.texto(QString::fromLatin1(campo)).trimmed().isEmpty();
    };
    auto texto = [&](const char* campo) { return c.texto(QString::fromLatin1(campo)); };
    switch (tipo_) {
    case Tipo::Fluxo1:
    case Tipo::Fluxo2: {
        // The history lines under the name; a row without history takes one line.
        QStringList linhas;
        for (const char* h : {"MEM_Historico1", "MEM_Historico2"})
            if (preenchido(h)) linhas << texto(h);
        Elemento& memo = b.elemento(QStringLiteral("ppHistorico"));
        memo.texto = linhas.join(u'\n');
        memo.visivel = !linhas.isEmpty();
        // Without history the row keeps the 5.0 mm base; with history it becomes 4.6 + 3.8 + 0.6 =
        // 9.0 mm, the second line plus one 9-point line.
        b.altura = linhas.isEmpty() ? 5.0 : kL2 + kLinha9 + 0.6;
        break;
    }
    case Tipo::Movime:
    case Tipo::Transf: {
        QStringList linhas;
        // Name and bank share the memo's first line, then the chart account, then both history
        // lines.
        if (preenchido("MEM_Nome")) linhas << texto("MEM_Nome") + u' ' + texto("MEM_Banco");
        if (preenchido("MEM_Plano")) linhas << texto("MEM_Plano");
        // Example: name filled, no chart account, history "A" and a blank second history give two
        // lines, the name with its bank and "A"; at least one line always remains.
        linhas << texto("MEM_Historico1") << texto("MEM_Historico2");
        // Blank history at the end would only leave white space under the row.
        while (linhas.size() > 1 && linhas.last().trimmed().isEmpty())
            linhas.removeLast();
        b.elemento(QStringLiteral("ppMemo1")).texto = linhas.join(u'\n');
        // Only the movement layout has ppParcela; in the transfer layout procura returns null and
        // this is skipped.
        if (Elemento* p = b.procura(QStringLiteral("ppParcela"))) {
            const QString parcela = texto("MEM_Parcela").trimmed();
            // An instalment of "0" is printed blank.
            p->texto = parcela == QLatin1String("0") ? QString() : parcela;
        }
        break;
    }
    case Tipo::ExcluiTransf: {
        QStringList linhas;
        for (const char* o : {"T12_Obs1", "T12_Obs2"})
            if (preenchido(o)) linhas << texto(o);
        b.elemento(QStringLiteral("ppMemo1")).texto = linhas.join(u'\n');
        // The match on the field name ignores case, and it applies to every element bound to
        // T12_Exclusao.
        for (Elemento& e : b.elementos)
            if (e.campo.compare(QLatin1String("T12_Exclusao"), Qt::CaseInsensitive) == 0)
                e.visivel = mostraExclusao_;
        break;
    }
    case Tipo::Transferencias: {
        // The second observation line only when there is one.
        const bool obs2 = preenchido("T12_Obs2");
        for (Elemento& e : b.elementos)
            if (e.campo == QLatin1String("T12_Obs2")) e.visivel = obs2;
        // Hiding the second observation drops one 4.1 mm line: 17.3 − 4.1 = 13.2 mm.
        b.altura = obs2 ? 17.3 : 13.2;
        break;
    }
    case Tipo::Saldos:
        break;
    }
}

// ---- the seven reports -----------------------------------------------------------------------

TFormT10_BANCOS_Fluxo1::TFormT10_BANCOS_Fluxo1(QWidget* parent) : TModeloBancos(Tipo::Fluxo1, parent) {}
// Each report class only passes its Tipo; all behaviour lives in TModeloBancos.
TFormT10_BANCOS_Fluxo2::TFormT10_BANCOS_Fluxo2(QWidget* parent) : TModeloBancos(Tipo::Fluxo2, parent) {}
TFormT10_BANCOS_Movime::TFormT10_BANCOS_Movime(QWidget* parent) : TModeloBancos(Tipo::Movime, parent) {}
TFormT10_BANCOS_Saldos::TFormT10_BANCOS_Saldos(QWidget* parent) : TModeloBancos(Tipo::Saldos, parent) {}
TFormT10_BANCOS_Transf::TFormT10_BANCOS_Transf(QWidget* parent) : TModeloBancos(Tipo::Transf, parent) {}
TFormT12_EXCLUI_Transf::TFormT12_EXCLUI_Transf(QWidget* parent) : TModeloBancos(Tipo::ExcluiTransf, parent) {}
TFormT12_TRANSF_Relat1::TFormT12_TRANSF_Relat1(QWidget* parent) : TModeloBancos(Tipo::Transferencias, parent)
{
}

// Each of the seven form classes goes through the registration macro from core/FormRegistry.h.
ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Fluxo1);
ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Fluxo2);
ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Movime);
ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Saldos);
ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Transf);
ORV_REGISTRA_FORMULARIO(TFormT12_EXCLUI_Transf);
ORV_REGISTRA_FORMULARIO(TFormT12_TRANSF_Relat1);

} // namespace orv
