/*
 * Holds the bank-account and settlement-period filters shared by the cheque reports, plus the
 * report of cheques issued in a period. TModeloCheques puts the account lookup frame and a date
 * period in the filter area and seeds them when the form is shown. It also turns the chosen
 * account into its number, its display text and its branch name. TFormT07_APAGAR_Cheque lays out a
 * page header, one detail line per cheque and a summed total. Its Validacao checks the filters,
 * sends them as a JSON body to the server query and loads the rows; the band callbacks then fill
 * the header texts and the per-cheque memo during printing.
 */
#include "reports/T07_APAGAR.Cheque.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupBancos.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orv {

using namespace rel;

TModeloCheques::TModeloCheques(QWidget* parent) : TModeloRelatorio(parent)
{
    GroupBox3 = new QGroupBox(QStringLiteral(" Conta Bancária "));
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    FrameLookupBancos = new TFrame_LookupBancos(GroupBox3);
    // The group box caption already labels the account, so the frame's own title is hidden.
    FrameLookupBancos->titulo()->hide();
    auto* lb = new QHBoxLayout(GroupBox3);
    lb->addWidget(FrameLookupBancos);
    adicionaFiltro(GroupBox3);

    // adicionaPeriodo fills frData1 and frData2, which Validacao and the header callback read
    // later.
    GroupBox1 = adicionaPeriodo(QStringLiteral("GroupBox1"), QStringLiteral(" Com quitação em "), frData1, frData2);
    resize(560, 340);
}

void TModeloCheques::FormShow()
{
    FrameLookupBancos->AtivaFiltro(QString(), QStringLiteral("Relat"));
    // A key of -1 starts with no account chosen. filialDoBanco then returns "" because the key is
    // negative, and Validacao asks the user for an account.
    FrameLookupBancos->frLookupBanco->setKeyValue(-1);
    // Default period is the last fifteen days through today; shown on the 20th, it runs from the
    // 5th to the 20th.
    frData1->setDate(QDate::currentDate().addDays(-15));
    frData2->setDate(QDate::currentDate());
}

QString TModeloCheques::textoBanco() const
{
    // An empty combo text counts as no account even if a key is set, so BANCO goes to the server
    // as "".
    if (FrameLookupBancos->frLookupBanco->displayText().isEmpty()) return {};
    return QString::number(FrameLookupBancos->frLookupBanco->keyValue());
}

QString TModeloCheques::nomeBanco() const
{
    return FrameLookupBancos->frLookupBanco->displayText();
}

QString TModeloCheques::filialDoBanco() const
{
    // The branch name is found one of two ways. It is read straight from the bank table when that
    // table has a T00_Filial column. Otherwise the table's T10_NumFilial is resolved through the
    // data module's branch table. Every missing piece along the way yields "".
    const qint64 banco = FrameLookupBancos->frLookupBanco->keyValue();
    const MemTable* t = FrameLookupBancos->MemBanco;
    if (!t || !t->active() || banco < 0) return {};
    if (t->fieldIndex(QStringLiteral("T00_Filial")) >= 0)
        return t->lookup(QStringLiteral("T10_NumBanco"), banco, QStringLiteral("T00_Filial")).toString();
    const QVariant filial = t->lookup(QStringLiteral("T10_NumBanco"), banco, QStringLiteral("T10_NumFilial"));
    if (!filial.isValid() || !DM || !DM->MemFilial_Look) return {};
    return DM->MemFilial_Look->lookup(QStringLiteral("T00_NumFilial"), filial, QStringLiteral("T00_Filial"))
        .toString();
}

TFormT07_APAGAR_Cheque::TFormT07_APAGAR_Cheque(QWidget* parent) : TModeloCheques(parent)
{
    setObjectName(QStringLiteral("FormT07_APAGAR_Cheque"));
    setWindowTitle(QStringLiteral("Cheques Emitidos"));

    // Page header: branch line, bold account name centred over 186, then fixed-width column titles
    // and dashes aligned with the detail fields below; height 27 leaves room for all four rows.
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.adiciona(Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9)));
    cab.adiciona(
        Texto(QStringLiteral("ppContaBanco"), 0, 14.8, QString(), Fonte().bold(), 186, Alinhamento::Centro));
    cab.adiciona(Texto(
        QString(), 0, 19.3,
        QStringLiteral(
            " Cheque      Data                     Histórico                   Parcela          Valor")));
    cab.adiciona(Texto(
        QString(), 0, 22.8,
        QStringLiteral(
            "--------- ---------- -------------------------------------------- ------- --------------")));
    cab.altura = 27;

    // One 4.6-high line per cheque: number, date, a memo for payee and history, parcel and the
    // debit as a positive amount.
    Banda& d = ppReport1.detalhe;
    d.altura = 4.6;
    d.adiciona(Campo(QStringLiteral("MEM_Cheque"), 0, 0.3, 19, Fonte(), QStringLiteral("###,###"),
                     Alinhamento::Direita, true));
    d.adiciona(Campo(QStringLiteral("MEM_Data"), 21.2, 0.3, 22, Fonte(), QStringLiteral("dd/mm/yyyy")));
    d.adiciona(Memo(QStringLiteral("ppMemo1"), 44.5, 0.3, 93, 4.2, Fonte()));
    d.adiciona(Campo(QStringLiteral("MEM_Parcela"), 139.7, 0.3, 15));
    d.adiciona(Campo(QStringLiteral("ABS_Debito"), 156.6, 0.3, 29.4, Fonte(),
                     QStringLiteral("###,###,##0.00"), Alinhamento::Direita, true));
    // The memo text depends on each row, so it is built per row by
    // ppReport1DetailBand1BeforePrint.
    d.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1DetailBand1BeforePrint(b, c); };

    // The ppDBCalc1 sum of ABS_Debito is printed in the summary band, right under a rule drawn at
    // the value column.
    ppReport1.variaveis.push_back(
        {QStringLiteral("ppDBCalc1"), TipoVariavel::Soma, QStringLiteral("ABS_Debito")});
    Banda& r = ppReport1.resumo;
    r.altura = 8;
    r.adiciona(Linha(156.6, 0.8, 29.4, 0.75));
    r.adiciona(ValorVariavel(QStringLiteral("ppDBCalc1"), 140, 1.8, 46, Fonte().bold(),
                             QStringLiteral("###,###,##0.00")));
}

bool TFormT07_APAGAR_Cheque::Validacao()
{
    // The body is built before the checks and sent only if they pass; dates go as dd/MM/yyyy text.
    const QString corpo = QStringLiteral("{\"BANCO\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\"}")
                              .arg(textoBanco(), frData1->date().toString(QStringLiteral("dd/MM/yyyy")),
                                   frData2->date().toString(QStringLiteral("dd/MM/yyyy")));
    // The account is checked first, so a missing account is reported before any period error.
    if (nomeBanco().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar a conta bancária desejada."));
        return false;
    }
    if (!DM->ValidaPeriodo1(this, QStringLiteral("frData1"), QStringLiteral("frData2"))) return false;
    // The loader runs the server query for this form into RelMemTable. The message is shown when
    // nothing comes back, and the rows are indexed by MEM_Cheque.
    return CarregaRelatorio(
        [&] { ConsultaRelatorio(*RelMemTable, corpo, QStringLiteral("FormT07_APAGAR_Cheque")); },
        QStringLiteral("Não existem cheques emitidos no período informado."), QStringLiteral("MEM_Cheque:N"));
}

void TFormT07_APAGAR_Cheque::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    // The base header is filled first; ppRelator is then overwritten with the period title, which
    // also becomes the print job's document name.
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    b.elemento(QStringLiteral("ppRelator")).texto =
        QStringLiteral("Relação dos cheques emitidos no período de ") +
        frData1->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
        frData2->date().toString(QStringLiteral("dd/MM/yyyy"));
    ppReport1.nomeDocumento = b.elemento(QStringLiteral("ppRelator")).texto;
    b.elemento(QStringLiteral("ppFilial")).texto = QStringLiteral("Filial/Empresa: ") + filialDoBanco();
    b.elemento(QStringLiteral("ppContaBanco")).texto = nomeBanco();
}

void TFormT07_APAGAR_Cheque::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto& c)
{
    // Memo lines: payee with bank when there is a payee, the plan when present, and always both
    // history lines. With no payee, plan "Fuel" and histories "A" and "" the memo is "Fuel", "A"
    // and " ", three lines.
    QStringList linhas;
    const QString nome = c.texto(QStringLiteral("MEM_Nome"));
    if (!nome.isEmpty()) linhas << nome + u' ' + c.texto(QStringLiteral("MEM_Banco"));
    const QString plano = c.texto(QStringLiteral("MEM_Plano"));
    if (!plano.isEmpty()) linhas << plano;
    linhas << c.texto(QStringLiteral("MEM_Historico1")) << c.texto(QStringLiteral("MEM_Historico2"));
    // Empty history lines keep their place: the memo is as tall as its lines.
    for (QString& l : linhas)
        if (l.isEmpty()) l = QStringLiteral(" ");
    b.elemento(QStringLiteral("ppMemo1")).texto = linhas.join(u'\n');
}

// Registers the form so it can be created by name.
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Cheque);

} // namespace orv
