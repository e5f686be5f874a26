// Receivables and payables driven as a user would, against a real server: the insert editor
// (defaults, instalments, remembered choices, branch change), validation order and focus, the
// single settlement (discount, partial question, failures), the batch marks and dialog (date
// limits, exact total, marks cleared by a new search), and the payable differences.
#include "finance_ajuda.h"

#include "core/Acoes.h"
#include "finance/FormModelo.Contas.h"
#include "finance/T06_ARECEB.Altera.h"
#include "finance/T06_ARECEB.Exclui.h"
#include "finance/T06_ARECEB.Inclui.h"
#include "finance/T06_ARECEB.Quita1.h"
#include "finance/T06_ARECEB.Quita2.h"
#include "finance/T07_APAGAR.Exclui.h"
#include "finance/T07_APAGAR.Inclui.h"
#include "finance/T07_APAGAR.Quita1.h"
#include "finance/T07_APAGAR.Quita2.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupPlaCon.h"
#include "widgets/DBLookupCombo.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

class TstFinanceContas : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    int filial2 = 0;
    qint64 alfa = 0, beta = 0, fornecedor = 0, vendas = 0, aluguel = 0, adm = 0, banco = 0;
    const QDate hoje = QDate::currentDate();

    template <class F> std::unique_ptr<F> abre() { return std::unique_ptr<F>(abreCadastro<F>()); }

    static void periodo(TModeloFinanceiro* f, const QDate& de, const QDate& ate)
    {
        f->frData1->setDate(de);
        f->frData2->setDate(ate);
    }

    // Types a receivable into the insert editor and saves it.
    void preencheReceber(TFormT06_ARECEB_Inclui* ed, const QString& valor, qint64 cliente, int parcelas = 1)
    {
        digita(ed->campos.frValor, valor);
        ed->campos.frLookupParceiro->setKeyValue(cliente);
        ed->campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(vendas);
        ed->campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(adm);
        sai(ed->campos.FrameLookupPlaCon->frLookupPlano, ed->frNome);
        ed->campos.frQtdParcelas->setValue(parcelas);
        digita(ed->campos.frDocumento, "nf77");
    }

    // A receivable of 'valor' for client ALFA, created through the server; returns its number.
    qint64 receivel(const char* valor, const QDate& vencimento, int parcelas = 1)
    {
        return GravaLinha(6, {{"T06_NumTitulo", FT::Integer, 0},
                              {"T06_NumFilial", FT::Integer, 1},
                              {"T06_NumCliente", FT::Integer, alfa},
                              {"T06_NumPlano", FT::Integer, vendas},
                              {"T06_NumCC", FT::Integer, adm},
                              {"T06_NumBanco", FT::Integer, 0},
                              {"T06_Emissao", FT::Date, hoje.addDays(-5)},
                              {"T06_Vencimento", FT::Date, vencimento},
                              {"T06_Documento", FT::String, "D1", 10},
                              {"T06_Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                              {"T06_Obs1", FT::String, "TESTE", 60},
                              {"qParcelas", FT::Integer, parcelas},
                              {"qPeriodic", FT::Integer, 1}});
    }

    // The open receivable 'n' as the server has it.
    void ConsultaDadosEntrada(MemTable& t, qint64 n)
    {
        TParametros p;
        p.vTabela = &t;
        p.vFlagTab = 6;
        p.vFiltro = QString::number(n);
        p.vFilial = "1";
        ConsultaParametros(p);
        QCOMPARE(t.recordCount(), 1);
        t.first();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        QVERIFY(filial2 > 1);
        alfa = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                              {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                              {"T04_NumFilial", FT::Integer, 1}});
        beta = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                              {"T04_Cliente", FT::String, "BETA LTDA"},
                              {"T04_NumFilial", FT::Integer, filial2}});
        fornecedor = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, "FORNECEDOR UM"},
                                    {"T05_NumFilial", FT::Integer, 0}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        auto plano = [&](const char* nome, int tipo, const char* obs) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, nome},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_Obs", FT::String, obs, 60},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, grupo}});
        };
        vendas = plano("VENDAS", 1, "Venda de mercadorias");
        aluguel = plano("ALUGUEL", 0, "Aluguel do mes");
        adm = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                              {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                              {"T11_NumFilial", FT::Integer, 0}});
        banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, "BANCO UM"},
                                {"T10_NumFilial", FT::Integer, 1}});
        QVERIFY(alfa > 0 && beta > 0 && fornecedor > 0 && vendas > 0 && aluguel > 0 && adm > 0 && banco > 0);
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemFornec_Look, DM->MemPlano_Look, DM->MemBanco_Look,
                            DM->MemCCusto_Look});
    }
    void init() { Mensagens::limpa(); }

    // Defaults of a new record, 3 instalments of 100,00 split exactly, the choices remembered for
    // the next record of the same branch, and cleared by a branch change.
    void inclusaoEmParcelas()
    {
        auto f = abre<TFormT06_ARECEB_Exclui>();
        QCOMPARE(f->Label1->text(), QString("Informe o no. do lançamento ou as iniciais do cliente"));
        QCOMPARE(f->GroupBox2->title(), QString(" Informe o período de vencimento "));
        QCOMPARE(f->frData1->date(), hoje.addDays(-15));
        QCOMPARE(f->frData2->date(), hoje.addDays(15));
        QVERIFY(f->CheckQuitacao->isHidden());
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_ARECEB_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        QCOMPARE(f->PanelBox->size(), QSize(680, 360));
        QVERIFY(ed->campos.frValor->hasFocus());
        QCOMPARE(ed->campos.frEmissao->date(), hoje);
        QCOMPARE(ed->campos.frVencimento->date(), hoje);
        QCOMPARE(ed->campos.frQtdParcelas->value(), 1);
        QCOMPARE(ed->campos.frPeriodic->value(), 30);
        QCOMPARE(ed->campos.frLookupFilial->keyValue(), qint64(1));
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), qint64(-1));

        // The chart chooser offers only revenue accounts; leaving it puts in the account's history.
        QVERIFY(ed->campos.FrameLookupPlaCon->MemPlano->locate("T09_NumPlano", vendas));
        QVERIFY(!ed->campos.FrameLookupPlaCon->MemPlano->locate("T09_NumPlano", aluguel));
        digita(ed->frNome, "digitado antes");
        preencheReceber(ed, "100,00", alfa, 3);
        QCOMPARE(ed->frNome->text(), QString("Venda de mercadorias"));
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));

        // The next record starts blank but with the same client, account and cost centre.
        QCOMPARE(ed->campos.frValor->value(), Money());
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), alfa);
        QCOMPARE(ed->campos.FrameLookupPlaCon->frLookupPlano->keyValue(), vendas);
        QCOMPARE(ed->campos.FrameLookupCCusto->frLookupCCusto->keyValue(), adm);
        QCOMPARE(ed->vRepeteCliente, int(alfa));
        QCOMPARE(ed->campos.frQtdParcelas->value(), 1);

        // Another branch clears the three and offers that branch's clients.
        ed->campos.frLookupFilial->setKeyValue(filial2);
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.FrameLookupPlaCon->frLookupPlano->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.FrameLookupCCusto->frLookupCCusto->keyValue(), qint64(-1));
        QVERIFY(ed->campos.FrameParceiro->tabela()->locate("T04_NumCliente", beta));
        QVERIFY(!ed->campos.FrameParceiro->tabela()->locate("T04_NumCliente", alfa));
        // A record saved for the other branch is not repeated in the working branch.
        preencheReceber(ed, "50,00", beta);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QCOMPARE(ed->vRepeteFilial, filial2);
        QCOMPARE(ed->campos.frLookupFilial->keyValue(), qint64(1));
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), qint64(-1));
        QCOMPARE(ed->campos.FrameLookupPlaCon->frLookupPlano->keyValue(), qint64(-1));

        // The three instalments, as the list shows them: exact split, labels, 30 days apart.
        clica(f->BotaoFecharSplit);
        periodo(f.get(), hoje, hoje.addDays(90));
        pesquisa(f.get(), "ALFA");
        QVERIFY(f->DBGrid1->isVisible());
        QVERIFY(f->CheckQuitacao->isVisible());
        QCOMPARE(coluna(*f->MemTable1, "T06_Parcela"), QStringList({"001/003", "002/003", "003/003"}));
        QCOMPARE(coluna(*f->MemTable1, "T06_Documento"), QStringList({"NF77", "NF77", "NF77"}));
        const int cTotal = f->MemTable1->fieldIndex("T06_Total");
        QCOMPARE(f->MemTable1->moneyAt(0, cTotal), Reais("33.34"));
        QCOMPARE(f->MemTable1->moneyAt(1, cTotal), Reais("33.33"));
        QCOMPARE(f->MemTable1->moneyAt(2, cTotal), Reais("33.33"));
        QCOMPARE(f->DBGrid1->tableModel()->textAt(0, 7), QString("33,34"));
        const int cVenc = f->MemTable1->fieldIndex("T06_Vencimento");
        QCOMPARE(f->MemTable1->dateAt(2, cVenc), hoje.addDays(60));
    }

    // Enter walks the insert editor in reading order, left group first, and presses OK at the end.
    void ordemDoEnter()
    {
        auto f = abre<TFormT06_ARECEB_Exclui>();
        clica(f->BotaoInclui);
        QStringList ordem;
        for (int i = 0; i < 13; ++i) {
            QWidget* w = QApplication::focusWidget();
            while (w && (w->objectName().isEmpty() || w->objectName() == "edit"))
                w = w->parentWidget();
            ordem << (w ? w->objectName() : "-");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(ordem, QStringList({"frValor", "frEmissao", "frVencimento", "frDocumento", "frLookupFilial",
                                     "frLookupCliente", "frLookupPlano", "frLookupCCusto", "frNome", "frObs2",
                                     "frQtdParcelas", "frPeriodic", "BotaoOK"}));
        QCOMPARE(Mensagens::textos(), QStringList({"O nome do cliente precisa ser informado."}));
        QVERIFY(focoEm("frLookupCliente"));
    }

    void validacao_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem cliente") << "cliente"
                                     << "O nome do cliente precisa ser informado."
                                     << "frLookupCliente";
        QTest::newRow("sem plano") << "plano"
                                   << "O plano de contas precisa ser informado."
                                   << "frLookupPlano";
        QTest::newRow("valor zero") << "valor"
                                    << "O valor precisa ser maior que zero."
                                    << "frValor";
        QTest::newRow("emissao 2000") << "emissao"
                                      << "A data da emissão não pode ser anterior a 01/01/2001."
                                      << "frEmissao";
        QTest::newRow("vencimento antes") << "vencimento"
                                          << "A data do vencimento não pode ser anterior à data de emissão."
                                          << "frVencimento";
        QTest::newRow("sem historico") << "historico"
                                       << "O histórico do lançamento precisa ser informado."
                                       << "frNome";
    }
    // The first failed rule's message, the focus on its control, nothing saved, the input kept.
    void validacao()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        auto f = abre<TFormT06_ARECEB_Exclui>();
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_ARECEB_Inclui*>(f->editorAtual());
        preencheReceber(ed, caso == "valor" ? "0" : "10,00", caso == "cliente" ? -1 : alfa);
        if (caso == "plano") ed->campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(-1);
        if (caso == "emissao") ed->campos.frEmissao->setDate(QDate(2000, 12, 31));
        if (caso == "vencimento") ed->campos.frVencimento->setDate(hoje.addDays(-1));
        if (caso == "historico") digita(ed->frNome, "   ");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({mensagem}));
        QVERIFY2(focoEm(foco),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-"));
        QCOMPARE(ed->MemTable1->state(), TableState::Edit);
        QCOMPARE(ed->campos.frDocumento->text(), QString("NF77"));
    }

    // Single settlement with a discount: total and amount follow value + discount, no question,
    // the receipt question, and the settled entry leaves the list.
    void quitacaoComDesconto()
    {
        const qint64 n = receivel("80.00", hoje.addDays(2));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        QCOMPARE(f->MemTable1->recordCount(), 1);
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        QVERIFY(q);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Quitação"));
        QCOMPARE(f->PanelBox->height(), 470);
        QVERIFY(q->campos.frQuitacao->lineEdit()->hasFocus());
        QCOMPARE(q->campos.frQuitacao->date(), hoje);
        QCOMPARE(q->campos.frEmissaoTexto->text(), hoje.addDays(-5).toString("dd/MM/yyyy"));
        QCOMPARE(q->campos.frTotal->value(), Reais("80"));
        QCOMPARE(q->campos.frQuitado->value(), Reais("80"));
        QVERIFY(!q->campos.frValor->isEnabled());
        QCOMPARE(q->campos.frJuros->toolTip(),
                 QString("Para informar um desconto, insira o sinal de menos (-) antes do valor."));
        // An amount typed before the discount is overwritten when the discount box is left.
        digita(q->campos.frQuitado, "5,00");
        digita(q->campos.frJuros, "-10,50");
        sai(q->campos.frJuros, q->campos.frQuitado);
        QCOMPARE(q->campos.frTotal->value(), Reais("69.50"));
        QCOMPARE(q->campos.frQuitado->value(), Reais("69.50"));
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        Mensagens::responde(mrNo); // no receipt (tst_finance_recibo opens it)
        clica(q->BotaoOK);
        // No partial question; the receipt is offered.
        QCOMPARE(Mensagens::textos(),
                 QStringList({"Quitação efetuada com sucesso.\rDeseja imprimir um recibo ?"}));
        // Without a receipt form in the program, "Sim" says that receipts are not available.
        Mensagens::limpa();
        ImprimeRecibo(f.get(), "TFormSemRecibo", "Deseja imprimir um recibo ?", DadosRecibo());
        QCOMPARE(Mensagens::textos(), QStringList({"Deseja imprimir um recibo ?", MsgReciboIndisponivel()}));
        QVERIFY(!f->splitAberto());
        QVERIFY(!f->MemTable1->locate("T06_NumTitulo", n));

        // On the server: settled with the discount.
        MemTable r;
        TParametros p;
        p.vTabela = &r;
        p.vFlagTab = 56;
        p.vFiltro = QString::number(n);
        p.vFilial = "1";
        ConsultaParametros(p);
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.fieldByName("T06_Juros")->asMoney(), Reais("-10.50"));
        QCOMPARE(r.fieldByName("T06_Total")->asMoney(), Reais("69.50"));
        QCOMPARE(r.fieldByName("T06_Recebido")->asMoney(), Reais("69.50"));
        QCOMPARE(r.fieldByName("T06_NumBanco")->asLargeInt(), banco);
    }

    // Less than the total asks; No goes back to the amount and sends nothing; Yes settles and the
    // remainder appears as a new open entry.
    void quitacaoParcial()
    {
        const qint64 n = receivel("100.00", hoje.addDays(3));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        QVERIFY(q);
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        digita(q->campos.frQuitado, "60,00");
        Mensagens::responde(mrNo);
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({ContaReceber().perguntaParcial}));
        QVERIFY(focoEm("frRecebido"));
        QVERIFY(f->splitAberto());

        Mensagens::limpa();
        Mensagens::responde(mrYes); // partial
        Mensagens::responde(mrNo);  // no receipt
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos().size(), 2);
        QVERIFY(!f->splitAberto());
        // The list was searched again: the remainder of 40,00 with the same instalment label.
        periodo(f.get(), hoje.addDays(-30), hoje.addDays(30));
        pesquisa(f.get(), "ALFA");
        MemTable& t = *f->MemTable1;
        QVERIFY(!t.locate("T06_NumTitulo", n));
        QVERIFY(t.locate("T06_OrigParcial", n));
        QCOMPARE(t.fieldByName("T06_Valor")->asMoney(), Reais("40"));
        QCOMPARE(t.fieldByName("T06_Vencimento")->asDate(), hoje.addDays(3));
    }

    // Failures keep the editor open, with the focus by step; an amount above the total needs no
    // confirmation.
    void quitacaoFalhas()
    {
        const qint64 n = receivel("20.00", hoje);
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        digita(q->campos.frQuitado, "25,00");
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({"A conta bancária precisa ser informada."}));
        QVERIFY(focoEm("frLookupBanco"));
        Mensagens::limpa();
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        q->campos.frQuitacao->setDate(hoje.addDays(-6));
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos(),
                 QStringList({"A data da quitacao não pode ser anterior à data de emissão."}));
        QVERIFY(focoEm("frQuitacao"));
        QVERIFY(f->splitAberto());
        QCOMPARE(f->MemTable1->state(), TableState::Edit);
        QCOMPARE(q->campos.frQuitado->value(), Reais("25"));
        // Return by the button searches again; the entry is still open.
        clica(f->BotaoFecharSplit);
        QVERIFY(f->MemTable1->locate("T06_NumTitulo", n));
        QVERIFY(f->MemTable1->fieldByName("T06_Quitacao")->isNull());
    }

    // Another user settles the entry while this one has it open: the server's message, the focus on
    // the bank (a server error after both validations), nothing settled twice.
    void quitacaoConcorrente()
    {
        const qint64 n = receivel("12.00", hoje.addDays(2));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        // The other user: the same row, settled through the server first.
        MemTable outra;
        outra.setData(*f->MemTable1);
        outra.first();
        outra.edit();
        outra.fieldByName("T06_Quitacao")->setAsDate(hoje);
        outra.fieldByName("T06_NumBanco")->setAsLargeInt(banco);
        outra.fieldByName("T06_Recebido")->setAsMoney(Reais("12"));
        outra.post();
        QVERIFY(GravaDados(outra, 6, "outro usuario", true) > 0);
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos().size(), 1);
        QVERIFY2(Mensagens::ultima().contains("Este lançamento já foi quitado por outro usuário."),
                 qPrintable(Mensagens::ultima()));
        QVERIFY(focoEm("frLookupBanco"));
        QVERIFY(f->splitAberto());
        clica(f->BotaoFecharSplit);
        QVERIFY(f->LblPesq->isVisible()); // no longer open
    }

    // Marks: only the first column marks, the exact total, the dialog's date limits and bank,
    // and a new search clears them.
    void quitacaoMultipla()
    {
        const QDate venc = hoje.addDays(10);
        const qint64 a = receivel("0.10", venc);
        const qint64 b = receivel("0.20", venc);
        const qint64 c = receivel("1234.56", venc);
        auto f = abre<TFormT06_ARECEB_Exclui>();
        periodo(f.get(), venc, venc);
        pesquisa(f.get(), "");
        MemTable& t = *f->MemTable1;
        QCOMPARE(t.recordCount(), 3);
        QVERIFY(f->DBGrid1->isColumnHidden(0));
        // By the keyboard: the box sits among the buttons, before "Fechar"; Space ticks it.
        QApplication::setActiveWindow(f->window());
        f->BotaoFechar->setFocus();
        QTest::keyClick(f->BotaoFechar, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->CheckQuitacao));
        QTest::keyClick(f->CheckQuitacao, Qt::Key_Space);
        QVERIFY(f->CheckQuitacao->isChecked());
        QVERIFY(!f->DBGrid1->isColumnHidden(0));
        QCOMPARE(f->DBGrid1->columnWidth(0) > 0, true);
        clica(f->BotaoConverte);
        QCOMPARE(Mensagens::ultima(),
                 QString("Não existem lançamentos selecionados para realizar a quitação múltipla."));

        t.locate("T06_NumTitulo", a);
        clicaCelula(f->DBGrid1, t.recNo(), 2); // another column: no mark
        QVERIFY(!t.fieldByName("qSelecao")->asBoolean());
        for (qint64 n : {a, b}) {
            t.locate("T06_NumTitulo", n);
            clicaCelula(f->DBGrid1, t.recNo(), 0);
        }
        f->TotalizaSelecao();
        QCOMPARE(f->vQtdSelec, 2);
        QCOMPARE(f->vTotSelec, Reais("0.30"));
        QCOMPARE(f->v1Emissao, hoje.addDays(-5));

        // Dialog: a date past today + 30, then before the emissions, then no bank; then settles.
        QStringList vistos;
        bool aberto = false;
        quandoAbrir("FormT06_ARECEB_Quita2", [&](QDialog* d) {
            aberto = true;
            auto* q = static_cast<TFormT06_ARECEB_Quita2*>(d);
            vistos << q->windowTitle() << q->frQtd->text() << q->frTotal->text();
            QCOMPARE(q->frQuitacao->date(), hoje);
            q->frQuitacao->setDate(hoje.addDays(31));
            q->BotaoOK->click();
            vistos << (focoEm("frQuitacao") ? "foco data" : "sem foco");
            q->frQuitacao->setDate(hoje.addDays(-6));
            q->BotaoOK->click();
            q->frQuitacao->setDate(hoje.addDays(30));
            q->BotaoOK->click();
            vistos << (focoEm("frLookupBanco") ? "foco banco" : "sem foco");
            q->frQuitacao->setDate(hoje);
            q->FrameLookupBancos->frLookupBanco->setKeyValue(banco);
            q->BotaoOK->click();
        });
        clica(f->BotaoConverte);
        QVERIFY(aberto);
        QCOMPARE(vistos, QStringList({"Quitação Múltipla de Contas a Receber", "2", "0,30", "foco data",
                                      "foco banco"}));
        QCOMPARE(Mensagens::textos(),
                 QStringList({"Não existem lançamentos selecionados para realizar a quitação múltipla.",
                              "A data da quitação não pode ser muito superior à data atual.",
                              "A data da quitação não pode ser anterior à emissão das contas selecionadas.",
                              "A conta bancária precisa ser informada.", "Quitação realizada com sucesso."}));
        // Searched again: the two settled ones are gone, the marks and the column too.
        QVERIFY(!f->CheckQuitacao->isChecked());
        QVERIFY(f->DBGrid1->isColumnHidden(0));
        QCOMPARE(coluna(t, "T06_NumTitulo"), QStringList({QString::number(c)}));

        // Marks go with a new search, also when the dialog is cancelled.
        clica(f->CheckQuitacao);
        clicaCelula(f->DBGrid1, 0, 0);
        QVERIFY(t.fieldByName("qSelecao")->asBoolean());
        pesquisa(f.get(), "");
        QVERIFY(!f->CheckQuitacao->isChecked());
        QVERIFY(!t.fieldByName("qSelecao")->asBoolean());
        clica(f->CheckQuitacao);
        clicaCelula(f->DBGrid1, 0, 0);
        quandoAbrir("FormT06_ARECEB_Quita2",
                    [](QDialog* d) { static_cast<TModeloConta_Quita2*>(d)->BotaoFechar->click(); });
        clica(f->BotaoConverte);
        QVERIFY(!f->CheckQuitacao->isChecked());
        QVERIFY(!t.fieldByName("qSelecao")->asBoolean());
        // Space on the grid marks too; unticking clears every mark.
        clica(f->CheckQuitacao);
        t.first();
        QTest::keyClick(f->DBGrid1, Qt::Key_Space);
        QVERIFY(t.fieldByName("qSelecao")->asBoolean());
        clica(f->CheckQuitacao);
        QVERIFY(!t.fieldByName("qSelecao")->asBoolean());
    }

    // Delete asks, removes the row on the server and in the list; the last row searches again.
    void exclusao()
    {
        const qint64 n = receivel("7.00", hoje.addDays(4));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        QCOMPARE(f->MemTable1->recordCount(), 1);
        Mensagens::responde(mrNo);
        clica(f->BotaoExclui);
        QCOMPARE(f->MemTable1->recordCount(), 1);
        clica(f->BotaoExclui);
        // Document, client and value under the question.
        const QString pergunta = "Confirma a exclusão ?\nD1 - ALFA COMERCIO - R$ 7,00";
        QCOMPARE(Mensagens::textos(), QStringList({pergunta, pergunta}));
        QVERIFY(f->LblPesq->isVisible());
        pesquisa(f.get(), QString::number(n));
        QVERIFY(f->LblPesq->isVisible());
    }

    // The buttons follow the user's rights; searching needs edit, delete or settle.
    void direitos()
    {
        Acao("FIN_ContaReceber_Qui")->setEnabled(false);
        auto f = abre<TFormT06_ARECEB_Exclui>();
        QVERIFY(!f->BotaoConverte->isEnabled());
        QVERIFY(f->BotaoFiltrar->isEnabled());
        f.reset();
        Acao("FIN_ContaReceber_Alt")->setEnabled(false);
        Acao("FIN_ContaReceber_Exc")->setEnabled(false);
        f = abre<TFormT06_ARECEB_Exclui>();
        QVERIFY(!f->BotaoFiltrar->isEnabled());
        QVERIFY(f->BotaoInclui->isEnabled());
        HabilitaTodasAcoes();
        f = abre<TFormT06_ARECEB_Exclui>();
        QVERIFY(f->BotaoConverte->isEnabled());
        QVERIFY(f->BotaoFiltrar->isEnabled());
    }

    // A batch whose rows cannot all be marked is not sent.
    void loteNaoEnviadoSemMarcacao()
    {
        TFormT06_ARECEB_Quita2 q;
        q.MemQuitacao->addField("T06_NumTitulo", FT::Integer); // no bank field: marking fails
        q.MemQuitacao->addField("qSelecao", FT::Boolean);
        q.MemQuitacao->open();
        q.MemQuitacao->append();
        q.MemQuitacao->fieldByName("T06_NumTitulo")->setAsInteger(1);
        q.MemQuitacao->fieldByName("qSelecao")->setAsBoolean(true);
        q.MemQuitacao->post();
        q.show();
        q.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        q.BotaoOK->click();
        QCOMPARE(Mensagens::textos().size(), 1);
        QVERIFY(Mensagens::ultima().startsWith("Ocorreu um erro na preparação dos dados para quitação.\r"));
        QCOMPARE(q.result(), int(QDialog::Rejected));
    }

    // Edit: a new history saved; the cursor stays on the entry without a new search; leaving the
    // chart chooser fills only an empty history.
    void alteracao()
    {
        const qint64 n = receivel("15.00", hoje.addDays(1));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), "ALFA");
        QVERIFY(f->MemTable1->locate("T06_NumTitulo", n));
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT06_ARECEB_Altera*>(f->editorAtual());
        QVERIFY(ed);
        QVERIFY(ed->frNome->hasFocus());
        QCOMPARE(ed->campos.frLookupParceiro->keyValue(), alfa);
        sai(ed->campos.FrameLookupPlaCon->frLookupPlano, ed->campos.frObs2);
        QCOMPARE(ed->frNome->text(), QString("TESTE"));
        digita(ed->frNome, "");
        sai(ed->campos.FrameLookupPlaCon->frLookupPlano, ed->campos.frObs2);
        QCOMPARE(ed->frNome->text(), QString("Venda de mercadorias"));
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        QVERIFY(!f->splitAberto());
        QCOMPARE(f->MemTable1->fieldByName("T06_NumTitulo")->asLargeInt(), n);
        QCOMPARE(f->MemTable1->fieldByName("T06_Obs1")->asString(), QString("Venda de mercadorias"));
    }

    // Another user changes the entry between the listing and the save: the server's text shows,
    // the editor stays open with what was typed. Read again, the edit saves, and saves again
    // without a new search (the row counts the version it stored).
    void alteracaoDeOutroUsuario()
    {
        const qint64 n = receivel("20.00", hoje.addDays(2));
        auto f = abre<TFormT06_ARECEB_Exclui>();
        pesquisa(f.get(), QString::number(n));
        QVERIFY(f->MemTable1->locate("T06_NumTitulo", n));
        QCOMPARE(f->MemTable1->fieldByName("T06_Versao")->asInteger(), 0);
        GravaLinha(6, {{"T06_NumTitulo", FT::Integer, n},
                       {"T06_Versao", FT::Integer, 0},
                       {"T06_Obs1", FT::String, "DO OUTRO USUARIO", 60}});
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT06_ARECEB_Altera*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "MEU HISTORICO");
        digita(ed->campos.frDocumento, "NF999");
        clica(ed->BotaoOK);
        QVERIFY2(Mensagens::ultima().contains(
                     "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar."),
                 qPrintable(Mensagens::ultima()));
        QVERIFY(f->splitAberto());
        QCOMPARE(ed->frNome->text(), QString("MEU HISTORICO"));
        QCOMPARE(ed->campos.frDocumento->text(), QString("NF999"));
        MemTable servidor;
        ConsultaDadosEntrada(servidor, n);
        QCOMPARE(servidor.fieldByName("T06_Obs1")->asString(), QString("DO OUTRO USUARIO"));
        QCOMPARE(servidor.fieldByName("T06_Documento")->asString(), QString("D1"));
        clica(f->BotaoFecharSplit);

        pesquisa(f.get(), QString::number(n));
        QVERIFY(f->MemTable1->locate("T06_NumTitulo", n));
        for (const char* historico : {"PRIMEIRA", "SEGUNDA"}) {
            Mensagens::limpa();
            clica(f->BotaoAltera);
            ed = qobject_cast<TFormT06_ARECEB_Altera*>(f->editorAtual());
            QVERIFY(ed);
            digita(ed->frNome, historico);
            clica(ed->BotaoOK);
            QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
            QVERIFY(!f->splitAberto());
        }
        ConsultaDadosEntrada(servidor, n);
        QCOMPARE(servidor.fieldByName("T06_Obs1")->asString(), QString("SEGUNDA"));
        QCOMPARE(servidor.fieldByName("T06_Versao")->asInteger(), 3);
        QCOMPARE(f->MemTable1->fieldByName("T06_Versao")->asInteger(), 3);
    }

    // Payables: supplier, expense accounts, cheque number at settlement and in the batch.
    void contasPagar()
    {
        auto f = abre<TFormT07_APAGAR_Exclui>();
        QCOMPARE(f->Label1->text(), QString("Informe o no. do lançamento ou as iniciais do fornec."));
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT07_APAGAR_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        QCOMPARE(ed->MemTable1->fieldByName("T07_Cheque")->asInteger(), 0);
        QVERIFY(ed->campos.FrameLookupPlaCon->MemPlano->locate("T09_NumPlano", aluguel));
        QVERIFY(!ed->campos.FrameLookupPlaCon->MemPlano->locate("T09_NumPlano", vendas));
        digita(ed->campos.frValor, "300");
        ed->campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(aluguel);
        ed->campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(adm);
        sai(ed->campos.FrameLookupPlaCon->frLookupPlano, ed->frNome);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("O nome do fornecedor precisa ser informado."));
        QVERIFY(focoEm("frLookupFornec"));
        ed->campos.frLookupParceiro->setKeyValue(fornecedor);
        ed->campos.frQtdParcelas->setValue(2);
        ed->campos.frPeriodic->setValue(7);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QCOMPARE(ed->vRepeteFornec, int(fornecedor));
        clica(f->BotaoFecharSplit);

        periodo(f.get(), hoje, hoje.addDays(7));
        pesquisa(f.get(), "FORN");
        MemTable& t = *f->MemTable1;
        QCOMPARE(t.recordCount(), 2);
        // The first instalment settled alone, with a cheque; no message after it.
        t.first();
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT07_APAGAR_Quita1*>(f->editorAtual());
        QVERIFY(q);
        QVERIFY(q->findChild<QWidget*>("frPago"));
        QVERIFY(q->campos.frJuros->toolTip().isEmpty());
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        q->campos.frCheque->setValue(123456);
        clica(q->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({"O nome do fornecedor precisa ser informado.",
                                                   "Inclusão realizada com sucesso."}));
        QCOMPARE(t.recordCount(), 1);
        // The second in a batch with its own cheque.
        clica(f->CheckQuitacao);
        clicaCelula(f->DBGrid1, 0, 0);
        quandoAbrir("FormT07_APAGAR_Quita2", [&](QDialog* d) {
            auto* q2 = static_cast<TFormT07_APAGAR_Quita2*>(d);
            q2->FrameLookupBancos->frLookupBanco->setKeyValue(banco);
            q2->frCheque->setValue(777);
            q2->BotaoOK->click();
        });
        clica(f->BotaoConverte);
        QCOMPARE(Mensagens::ultima(), QString("Quitação realizada com sucesso."));
        QVERIFY(f->LblPesq->isVisible());

        MemTable pagas;
        TParametros p;
        p.vTabela = &pagas;
        p.vFlagTab = 57;
        p.vFiltro = "FORN";
        p.vFilial = "1";
        p.vData1 = hoje.addDays(-1);
        p.vData2 = hoje.addDays(1);
        ConsultaParametros(p);
        QCOMPARE(pagas.recordCount(), 2);
        QStringList cheques = coluna(pagas, "T07_Cheque");
        cheques.sort();
        QCOMPARE(cheques, QStringList({"123456", "777"}));
        QCOMPARE(pagas.fieldByName("T07_Pago")->asMoney(), Reais("150"));
    }
};

QTEST_MAIN(TstFinanceContas)
#include "tst_finance_contas.moc"
