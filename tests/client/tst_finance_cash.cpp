// Received and paid entries against a real server: the browse by settlement period, the cash
// editors (defaults, interest/discount, the partial question and its open remainder, the rules
// with their focus, the receipt question), the edit of a settled entry with its amounts
// read-only, and deletion.
#include "caixa_ajuda.h"

#include "finance/T06_RECEBI.AVista.h"
#include "finance/T06_RECEBI.Altera.h"
#include "finance/T06_RECEBI.Exclui.h"
#include "finance/T07_PAGAS1.AVista.h"
#include "finance/T07_PAGAS1.Altera.h"
#include "finance/T07_PAGAS1.Exclui.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupPlaCon.h"
#include "reports/T06_ARECEB.Recibo.h"
#include "widgets/DBLookupCombo.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {
// The partial-receipt question, with its \r line breaks. Tests compare whole message lists against
// it, so its text must match exactly.
const QString kParcialReceber =
    "O valor recebido é menor que o valor total.\rConfirma o recebimento parcial ?\r"
    "(A diferença será cadastrada em novo lançamento)";
// The payment wording differs from the receipt wording ("em um novo lançamento"), so the two
// cannot share one constant.
const QString kParcialPagar = "O valor pago é menor que o valor total.\rConfirma o pagamento parcial ?\r"
                              "(A diferença será cadastrada em um novo lançamento)";
// The success text after saving a cash entry. `kReciboAVista` is the receipt offer, which has its
// own wording.
const QString kSucessoAVista = "Inclusão com quitação realizada com sucesso.";
const QString kReciboAVista = "Inclusão com quitação efetuada com sucesso.\rDeseja imprimir um recibo ?";
} // namespace

// Tests received entries (T06) and paid entries (T07) on the same session. Each test opens its own
// browse through `abre`, and the ids in the fields are set once in `initTestCase`.
class TstCaixa : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Ids of the records created in `initTestCase`. `vendas` is a revenue account (type 1) and
    // `aluguel` an expense account (type 0).
    int alfa = 0, fornecedor = 0, vendas = 0, aluguel = 0, adm = 0, banco = 0;
    const QDate hoje = QDate::currentDate();

    // The `unique_ptr` destroys the form at the end of each test, so no editor stays open into the
    // next one.
    template <class F> std::unique_ptr<F> abre() { return std::unique_ptr<F>(abreCadastro<F>()); }

    // A cash entry typed as a user would: value, partner, account (its history comes in), cost
    // centre, bank; the amount settled when given.
    static void preenche(TModeloQuitadas_AVista* ed, const QString& v, int parceiro, int plano, int cc,
                         int bco, const QString& quitado = {})
    {
        // Leaving the value box fills the total and the amount settled. Leaving the account after
        // choosing it copies the account's note into the history.
        digita(ed->campos.frValor, v);
        saiPara(ed->campos.frValor, ed->campos.frDocumento);
        ed->campos.frLookupParceiro->setKeyValue(parceiro);
        ed->campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(plano);
        saiPara(ed->campos.FrameLookupPlaCon->frLookupPlano, ed->campos.frDocumento);
        ed->campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(cc);
        ed->campos.FrameLookupBancos->frLookupBanco->setKeyValue(bco);
        // With no amount given, the settled amount stays as computed from the value, so the entry
        // is fully settled.
        if (!quitado.isEmpty()) digita(ed->campos.frQuitado, quitado);
    }

    // The open entries of branch 1 due in the period (FLAG 6 / 7).
    static std::unique_ptr<MemTable> abertas(int flag, const QString& filtro)
    {
        // Results land in a fresh table owned by the caller.
        auto t = std::make_unique<MemTable>();
        TParametros p;
        p.vTabela = t.get();
        p.vFlagTab = flag;
        p.vFiltro = filtro;
        p.vFilial = QStringLiteral("1");
        // A due-date window from 2001 to a year ahead, wide enough to catch every open entry these
        // tests create.
        p.vData1 = QDate(2001, 1, 1);
        p.vData2 = QDate::currentDate().addYears(1);
        ConsultaParametros(p);
        return t;
    }

private slots:
    // Records a client, a supplier, one group, a revenue and an expense account, a cost centre and
    // a bank. It then waits for their lookup tables.
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        alfa = gravaRegistro(4, {{"T04_NumCliente", FT::Integer, 0},
                                 {"T04_Cliente", FT::String, "ALFA COMERCIO", 50},
                                 {"T04_NumFilial", FT::Integer, 1}});
        fornecedor = gravaRegistro(5, {{"T05_NumFornec", FT::Integer, 0},
                                       {"T05_Fornecedor", FT::String, "FORNECEDOR UM", 50},
                                       {"T05_NumFilial", FT::Integer, 0}});
        const int grupo = gravaRegistro(
            8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL", 40}});
        // Both accounts share the group and branch 0; only the name, the type and the note differ.
        auto plano = [&](const char* nome, int tipo, const char* obs) {
            return gravaRegistro(9, {{"T09_NumPlano", FT::Integer, 0},
                                     {"T09_Plano", FT::String, nome, 30},
                                     {"T09_Tipo", FT::Integer, tipo},
                                     {"T09_Obs", FT::String, obs, 60},
                                     {"T09_NumFilial", FT::Integer, 0},
                                     {"T09_NumGrupo", FT::Integer, grupo}});
        };
        vendas = plano("VENDAS", 1, "Venda de mercadorias");
        aluguel = plano("ALUGUEL", 0, "Aluguel do mes");
        adm = gravaRegistro(11, {{"T11_NumCC", FT::Integer, 0},
                                 {"T11_CentroCusto", FT::String, "ADMINISTRACAO", 40},
                                 {"T11_NumFilial", FT::Integer, 0}});
        banco = gravaRegistro(10, {{"T10_NumBanco", FT::Integer, 0},
                                   {"T10_Banco", FT::String, "BANCO UM", 30},
                                   {"T10_NumFilial", FT::Integer, 1}});
        QVERIFY(alfa > 0 && fornecedor > 0 && vendas > 0 && aluguel > 0 && adm > 0 && banco > 0);
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemFornec_Look, DM->MemPlano_Look, DM->MemBanco_Look,
                            DM->MemCCusto_Look});
    }
    // Clears recorded messages so each test checks only its own.
    void init() { Mensagens::limpa(); }

    // A new cash receipt: today's dates, "001/001", amounts 0,00; the value and a discount make
    // the total and the amount received when their boxes are left.
    void avistaPadroes()
    {
        // Browse defaults: a settlement period of the last 30 days, and no conversion button on
        // received entries.
        auto f = abre<TFormT06_RECEBI_Exclui>();
        QCOMPARE(f->Label1->text(), QString("Informe o no. do lançamento ou as iniciais do cliente"));
        QCOMPARE(f->GroupBox2->title(), QString(" Informe o período de quitação "));
        QCOMPARE(f->frData1->date(), hoje.addDays(-30));
        QCOMPARE(f->frData2->date(), hoje);
        QCOMPARE(f->BotaoImprime->toolTip(), QString("Imprime a relação das contas recebidas."));
        QVERIFY(f->BotaoConverte->isHidden());
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_RECEBI_AVista*>(f->editorAtual());
        QVERIFY(ed);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Inclusão - À Vista"));
        QCOMPARE(f->PanelBox->size(), QSize(680, 470));
        QCOMPARE(ed->objectName(), QString("FormT06_RECEBI_AVista"));
        QCOMPARE(ed->campos.frEmissao->date(), hoje);
        QCOMPARE(ed->campos.frVencimento->date(), hoje);
        QCOMPARE(ed->campos.frQuitacao->date(), hoje);
        QCOMPARE(ed->campos.frParcela->text(), QString("001/001"));
        QCOMPARE(ed->campos.frTotal->text(), QString("0,00"));
        // The settled-amount box is named "frRecebido" in the receipt editor and "frPago" in the
        // payment editor; `focoEm` looks the box up by that name.
        QCOMPARE(ed->campos.frQuitado->objectName(), QString("frRecebido"));
        QCOMPARE(ed->campos.frQuitado->text(), QString("0,00"));
        // Branch defaults to 1. Partner and bank start at -1, meaning none chosen.
        QCOMPARE(ed->campos.frLookupFilial->keyValue(), qint64(1));
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.FrameLookupBancos->frLookupBanco->keyValue(), qint64(-1));
        QVERIFY(ed->campos.frValor->hasFocus());
        // A cash entry has no installment count.
        QVERIFY(!ed->findChild<QWidget*>("frQtdParcelas"));
        QCOMPARE(ed->campos.frJuros->toolTip(),
                 QString("Para informar um desconto, insira o sinal de menos (-) antes do valor."));

        // The amount is selected on a new record: typing replaces "0,00".
        QTest::keyClicks(ed->campos.frValor, "150");
        // Worked example: a value of 150 gives a total and settled amount of 150,00. A discount of
        // -10,50 brings both to 139,50.
        saiPara(ed->campos.frValor, ed->campos.frJuros);
        QCOMPARE(ed->campos.frTotal->text(), QString("150,00"));
        QCOMPARE(ed->campos.frQuitado->text(), QString("150,00"));
        digita(ed->campos.frJuros, "-10,50");
        saiPara(ed->campos.frJuros, ed->campos.frQuitado);
        QCOMPARE(ed->campos.frTotal->text(), QString("139,50"));
        QCOMPARE(ed->campos.frQuitado->text(), QString("139,50"));
        // Leaving the value again recomputes both from value + discount.
        digita(ed->campos.frValor, "200");
        // A value of 200 with the discount of -10,50 still in place gives 189,50.
        saiPara(ed->campos.frValor, ed->campos.frDocumento);
        QCOMPARE(ed->campos.frQuitado->text(), QString("189,50"));
    }

    // Less received than the total: No returns to the amount and sends nothing; Yes records the
    // entry settled and the difference as a new open entry, then offers the receipt.
    void avistaParcialDeixaResto()
    {
        auto f = abre<TFormT06_RECEBI_Exclui>();
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_RECEBI_AVista*>(f->editorAtual());
        // A value of 200 with 120 received makes the settlement partial.
        preenche(ed, "200", alfa, vendas, adm, banco, "120");
        QCOMPARE(ed->frNome->text(), QString("Venda de mercadorias"));
        digita(ed->campos.frDocumento, "nf10");
        // No to the partial question sends nothing and returns the focus to the received amount.
        Mensagens::responde(mrNo);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({kParcialReceber}));
        QVERIFY(focoEm("frRecebido"));

        // The receipt opens prefilled from the entry (the form is linked in through its class).
        QVERIFY(TFormT06_ARECEB_Recibo::staticMetaObject.className());
        QStringList recibo;
        // Captures the receipt's name, value, reference, note and date, then rejects the dialog so
        // the save finishes.
        quandoAbrir("FormT06_ARECEB_Recibo", [&](QDialog* d) {
            for (const char* nome : {"frNome", "frValor", "frReferente", "frObs1"})
                recibo << d->findChild<QLineEdit*>(nome)->text();
            recibo << d->findChild<DBDateEdit*>("frData")->date().toString("dd/MM/yyyy");
            d->reject();
        });
        Mensagens::limpa();
        // Answers are consumed in order: partial Yes, success Ok, receipt Yes.
        Mensagens::responde(mrYes); // partial
        Mensagens::responde(mrOk);  // success
        Mensagens::responde(mrYes); // receipt
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({kParcialReceber, kSucessoAVista, kReciboAVista}));
        // The document typed as "nf10" reaches the receipt in upper case.
        QCOMPARE(recibo, QStringList({"ALFA COMERCIO", "120,00", "Venda de mercadorias", "Documento NF10",
                                      hoje.toString("dd/MM/yyyy")}));
        // A fresh record, nothing remembered.
        QCOMPARE(ed->campos.frValor->text(), QString("0,00"));
        // After the save the editor starts a fresh record for the next entry.
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.FrameLookupBancos->frLookupBanco->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.frParcela->text(), QString("001/001"));

        // "NF10" is neither a number nor a client's initials, so the search shows the not-found
        // label.
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "NF10");
        QVERIFY(f->LblPesq->isVisible()); // the filter is a number or a client's initials
        pesquisa(f.get(), "ALFA");
        // Only the settled part appears among received entries: 120,00 received out of a total of
        // 200.
        QCOMPARE(f->MemTable1->recordCount(), 1);
        const int numero = f->MemTable1->fieldByName("T06_NumTitulo")->asInteger();
        QCOMPARE(f->MemTable1->fieldByName("T06_Recebido")->displayText(), QString("120,00"));
        QCOMPARE(f->MemTable1->fieldByName("T06_Total")->asMoney(), valor("200"));
        QCOMPARE(f->MemTable1->fieldByName("T06_Quitacao")->asDate(), hoje);
        QCOMPARE(f->MemTable1->fieldByName("T06_NumBanco")->asInteger(), banco);
        QCOMPARE(f->MemTable1->fieldByName("T06_Documento")->asString(), QString("NF10"));
        // The open remainder is 200 − 120 = 80. `T06_OrigParcial` points back to the settled
        // entry's number.
        auto resto = abertas(6, "ALFA");
        QCOMPARE(resto->recordCount(), 1);
        QCOMPARE(resto->fieldByName("T06_Valor")->asMoney(), valor("80"));
        QCOMPARE(resto->fieldByName("T06_OrigParcial")->asInteger(), numero);
    }

    // The settlement rules after the entry's, each with its control.
    void avistaRegras_data()
    {
        // An empty `quitado` keeps the computed amount (100), so the partial question does not
        // come. "0" triggers the zero rule.
        QTest::addColumn<QString>("quitado");
        QTest::addColumn<int>("diasQuitacao");
        QTest::addColumn<bool>("semBanco");
        QTest::addColumn<bool>("semCliente");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("recebido zero")
            << "0" << 0 << false << false << "O valor recebido precisa ser maior que zero."
            << "frRecebido";
        // -1 days puts the settlement a day before the emission, which is today.
        QTest::newRow("quitação antes da emissão")
            << "" << -1 << false << false << "A data da quitacao não pode ser anterior à data de emissão."
            << "frQuitacao";
        // The focus names are the frames' object names, "Frame_LookupBancos" and
        // "Frame_LookupClient".
        QTest::newRow("sem banco") << "" << 0 << true << false << "A conta bancária precisa ser informada."
                                   << "Frame_LookupBancos";
        QTest::newRow("sem cliente") << "" << 0 << false << true << "O nome do cliente precisa ser informado."
                                     << "Frame_LookupClient";
    }
    void avistaRegras()
    {
        QFETCH(QString, quitado);
        QFETCH(int, diasQuitacao);
        QFETCH(bool, semBanco);
        QFETCH(bool, semCliente);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        auto f = abre<TFormT06_RECEBI_Exclui>();
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_RECEBI_AVista*>(f->editorAtual());
        preenche(ed, "100", semCliente ? -1 : alfa, vendas, adm, semBanco ? -1 : banco, quitado);
        ed->campos.frQuitacao->setDate(hoje.addDays(diasQuitacao));
        // Yes is queued in case the partial question comes first, so the save reaches the failing
        // rule.
        Mensagens::responde(mrYes); // the partial question, when it comes
        clica(ed->BotaoOK);
        // The failing rule's message is the last one, and no success text appears.
        QCOMPARE(Mensagens::ultima(), mensagem);
        QVERIFY(!Mensagens::textos().contains(kSucessoAVista));
        QVERIFY2(focoEm(foco),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-"));
        // What was typed stays, ready to be corrected.
        QCOMPARE(ed->MemTable1->state(), TableState::Edit);
        QCOMPARE(ed->campos.frValor->text(), QString("100,00"));
    }

    // The amounts of a settled entry cannot be changed; its history and bank can, and the receipt
    // is offered. Deleting it takes it out of the list of received entries.
    void alteraEExclui()
    {
        auto f = abre<TFormT06_RECEBI_Exclui>();
        clica(f->BotaoInclui);
        auto* av = qobject_cast<TFormT06_RECEBI_AVista*>(f->editorAtual());
        // No settled amount given, so 55,25 is settled in full.
        preenche(av, "55,25", alfa, vendas, adm, banco);
        digita(av->frNome, "Venda balcao");
        Mensagens::responde(mrOk); // success
        Mensagens::responde(mrNo); // no receipt
        clica(av->BotaoOK);
        // Two messages: the success text, then the receipt offer, answered No.
        QCOMPARE(Mensagens::textos(), QStringList({kSucessoAVista, kReciboAVista}));
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "ALFA");
        QVERIFY(f->MemTable1->locate("T06_Obs1", "Venda balcao"));
        const int numero = f->MemTable1->fieldByName("T06_NumTitulo")->asInteger();
        // The row count is kept to show later that the edit adds no row.
        const int linhas = f->MemTable1->recordCount();

        Mensagens::limpa();
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT06_RECEBI_Altera*>(f->editorAtual());
        QVERIFY(ed);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Alteração"));
        QCOMPARE(f->PanelBox->size(), QSize(680, 470));
        QVERIFY(focoEm("frNome"));
        // Value, interest, total, settled amount and branch are all disabled on a settled entry.
        for (QWidget* w :
             {static_cast<QWidget*>(ed->campos.frValor), static_cast<QWidget*>(ed->campos.frJuros),
              static_cast<QWidget*>(ed->campos.frTotal), static_cast<QWidget*>(ed->campos.frQuitado),
              static_cast<QWidget*>(ed->campos.frLookupFilial)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(ed->campos.frTotal->text(), QString("55,25"));
        QCOMPARE(ed->campos.frQuitado->text(), QString("55,25"));
        // The emission date is shown as text, not as an editable date.
        QCOMPARE(ed->campos.frEmissaoTexto->text(), hoje.toString("dd/MM/yyyy"));
        QCOMPARE(ed->campos.FrameLookupBancos->frLookupBanco->keyValue(), qint64(banco));
        QVERIFY(ed->campos.frQuitacao->isEnabled());

        // A failing rule (no bank) keeps the editor open on the bank.
        ed->campos.FrameLookupBancos->frLookupBanco->setKeyValue(-1);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("A conta bancária precisa ser informada."));
        QVERIFY(focoEm("Frame_LookupBancos"));
        QVERIFY(f->splitAberto());

        Mensagens::limpa();
        ed->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        digita(ed->frNome, "Venda balcao corrigida");
        // Even an amount slipped into the row stays as settled on the server.
        f->MemTable1->fieldByName("T06_Recebido")->setAsMoney(valor("1"));
        Mensagens::responde(mrOk);
        Mensagens::responde(mrNo);
        clica(ed->BotaoOK);
        // The edit has its own wording for both the success text and the receipt question.
        QCOMPARE(Mensagens::textos(),
                 QStringList({"Alteração realizada com sucesso.", "Deseja imprimir o recibo ?"}));
        QVERIFY(!f->splitAberto());
        // Same row count and number: the edit updated the entry in place.
        QCOMPARE(f->MemTable1->recordCount(), linhas);
        QCOMPARE(f->MemTable1->fieldByName("T06_NumTitulo")->asInteger(), numero);
        QCOMPARE(f->MemTable1->fieldByName("T06_Obs1")->asString(), QString("Venda balcao corrigida"));
        // Searching by number re-reads the entry from the server.
        pesquisa(f.get(), QString::number(numero));
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QCOMPARE(f->MemTable1->fieldByName("T06_Obs1")->asString(), QString("Venda balcao corrigida"));
        QCOMPARE(f->MemTable1->fieldByName("T06_Recebido")->asMoney(), valor("55.25"));
        QCOMPARE(f->MemTable1->fieldByName("T06_Total")->asMoney(), valor("55.25"));

        Mensagens::limpa();
        // Yes confirms the deletion. The question starts with "Confirma a exclusão ?" and a line
        // break, and ends with the client and the amount.
        Mensagens::responde(mrYes);
        clica(f->BotaoExclui);
        QCOMPARE(Mensagens::textos().size(), 1);
        QVERIFY2(Mensagens::textos().first().startsWith("Confirma a exclusão ?\n") &&
                     Mensagens::textos().first().endsWith("ALFA COMERCIO - R$ 55,25"),
                 qPrintable(Mensagens::textos().first()));
        // The search by number had a single row. Once it is gone, the browse searches again and
        // shows the not-found label.
        QVERIFY(f->LblPesq->isVisible()); // the last row went: searched again, nothing found
        pesquisa(f.get(), "ALFA");
        QVERIFY(!f->MemTable1->locate("T06_NumTitulo", numero));
    }

    // Paid entries: the supplier, the cheque, the payment question, no receipt.
    void pagamentoComCheque()
    {
        // The payables browse uses a window of 15 days either side of today, and column 1 is
        // headed "Fornecedor".
        auto f = abre<TFormT07_PAGAS1_Exclui>();
        QCOMPARE(f->Label1->text(), QString("Informe o no. do lançamento ou as iniciais do fornec."));
        QCOMPARE(f->frData1->date(), hoje.addDays(-15));
        QCOMPARE(f->frData2->date(), hoje.addDays(15));
        QCOMPARE(f->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QString("Fornecedor"));
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT07_PAGAS1_AVista*>(f->editorAtual());
        QVERIFY(ed);
        // The payment editor names its settled box "frPago", has no discount tip, and starts the
        // cheque at 0.
        QCOMPARE(ed->campos.frQuitado->objectName(), QString("frPago"));
        QVERIFY(ed->campos.frJuros->toolTip().isEmpty());
        QCOMPARE(ed->campos.frCheque->value(), 0);
        // Only expense accounts.
        QVERIFY(!ed->campos.FrameLookupPlaCon->MemPlano->locate("T09_NumPlano", vendas));
        // A value of 300 with 250 paid makes the payment partial, leaving 50 open.
        preenche(ed, "300", fornecedor, aluguel, adm, banco, "250");
        QCOMPARE(ed->frNome->text(), QString("Aluguel do mes"));
        ed->campos.frCheque->setValue(4711);
        // Yes to the partial question. Only the partial question and the success text follow, with
        // no receipt offer.
        Mensagens::responde(mrYes);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({kParcialPagar, kSucessoAVista}));
        // The cheque number goes back to 0 for the next record.
        QCOMPARE(ed->campos.frCheque->value(), 0);

        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "FORN");
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QCOMPARE(f->MemTable1->fieldByName("T07_Pago")->displayText(), QString("250,00"));
        QCOMPARE(f->MemTable1->fieldByName("T07_Cheque")->asInteger(), 4711);
        QCOMPARE(abertas(7, "FORN")->fieldByName("T07_Valor")->asMoney(), valor("50"));

        Mensagens::limpa();
        clica(f->BotaoAltera);
        auto* alt = qobject_cast<TFormT07_PAGAS1_Altera*>(f->editorAtual());
        QVERIFY(alt);
        // In the edit of a paid entry the paid amount is locked and the cheque stays editable. The
        // save shows only "Quitação realizada com sucesso.".
        QVERIFY(!alt->campos.frQuitado->isEnabled());
        QVERIFY(alt->campos.frCheque->isEnabled());
        alt->campos.frCheque->setValue(4712);
        clica(alt->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({"Quitação realizada com sucesso."}));
        QVERIFY(!f->splitAberto());
        pesquisa(f.get(), "FORN");
        QCOMPARE(f->MemTable1->fieldByName("T07_Cheque")->asInteger(), 4712);
        QCOMPARE(f->MemTable1->fieldByName("T07_Pago")->asMoney(), valor("250"));
    }
};

QTEST_MAIN(TstCaixa)
#include "tst_finance_cash.moc"
