// What the clerk types is what is saved, against a real server: bad amounts, dates and numbers in
// the receivable editor are refused with their message and store nothing, good ones are stored as
// typed; typing at once after a save reaches the next record; typed work is not discarded without
// asking; the editor keeps covering its browse; a record created meanwhile is offered at once.
#include "finance_ajuda.h"

#include "finance/T06_ARECEB.Exclui.h"
#include "finance/T06_ARECEB.Inclui.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/Frame.LookupPlaCon.h"
#include "registers/T09_PLACON.Exclui.h"
#include "registers/T09_PLACON.Inclui.h"
#include "server/SIS_FERRAM.Mensag.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/Digitacao.h"

#include <QAbstractSpinBox>

#include <QLineEdit>
#include <QPointer>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

class TstDigitacao : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    qint64 alfa = 0, grupo = 0, vendas = 0, adm = 0;
    const QDate hoje = QDate::currentDate();

    template <class F> std::unique_ptr<F> abre() { return std::unique_ptr<F>(abreCadastro<F>()); }

    // Open receivables of ALFA, as the server has them.
    void abertasDeAlfa(MemTable& t)
    {
        TParametros p;
        p.vTabela = &t;
        p.vFlagTab = 6;
        p.vFiltro = QStringLiteral("ALFA");
        p.vFilial = QStringLiteral("1");
        p.vData1 = hoje.addYears(-1);
        p.vData2 = hoje.addYears(30);
        ConsultaParametros(p);
    }

    TFormT06_ARECEB_Inclui* editorNovo(TFormT06_ARECEB_Exclui* f)
    {
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT06_ARECEB_Inclui*>(f->editorAtual());
        if (!ed) return nullptr;
        ed->campos.frLookupParceiro->setKeyValue(alfa);
        ed->campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(vendas);
        ed->campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(adm);
        return ed;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        alfa = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                              {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                              {"T04_NumFilial", FT::Integer, 1}});
        grupo = GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        vendas = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                {"T09_Plano", FT::String, "VENDAS"},
                                {"T09_Tipo", FT::Integer, 1},
                                {"T09_Obs", FT::String, "Venda de mercadorias", 60},
                                {"T09_NumFilial", FT::Integer, 0},
                                {"T09_NumGrupo", FT::Integer, grupo}});
        adm = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                              {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                              {"T11_NumFilial", FT::Integer, 0}});
        QVERIFY(alfa > 0 && grupo > 0 && vendas > 0 && adm > 0);
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemPlano_Look, DM->MemCCusto_Look, DM->MemGrupo_Look});
    }
    void init() { Mensagens::limpa(); }

    // One table over the three kinds of field of the receivable editor: what is refused gets its
    // message, keeps the focus and stores nothing; what is accepted is stored as typed.
    void camposDoLancamento_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem"); // start of the message; empty: accepted
        QTest::addColumn<QString>("gravado");  // the stored value, as the server answers it

        QTest::newRow("valor com letra O") << "frValor" << "1.2OO,00" << "Valor inválido: \"1.2OO,00\"" << "";
        QTest::newRow("valor de letras") << "frValor" << "abc" << "Valor inválido: \"abc\"" << "";
        QTest::newRow("valor longo demais") << "frValor" << "9999999999999999" << "Valor fora do limite" << "";
        QTest::newRow("três decimais") << "frValor" << "10,005" << "Valor inválido: \"10,005\"" << "";
        QTest::newRow("valor com milhar") << "frValor" << "1.234,56" << "" << "1234.56";
        QTest::newRow("valor sem milhar") << "frValor" << "1234,5" << "" << "1234.5";
        QTest::newRow("valor inteiro") << "frValor" << "1234" << "" << "1234";
        QTest::newRow("vencimento 31/02") << "frVencimento" << "31022027" << "Data inválida: \"31022027\"" << "";
        QTest::newRow("vencimento incompleto") << "frVencimento" << "3102" << "Data inválida: \"3102\"" << "";
        QTest::newRow("vencimento sem barras") << "frVencimento" << "05032027" << "" << "2027-03-05";
        QTest::newRow("vencimento curto") << "frVencimento" << "5/3/2027" << "" << "2027-03-05";
        QTest::newRow("parcelas zero") << "frQtdParcelas" << "0" << "Número inválido: \"0\"" << "";
        QTest::newRow("parcelas demais") << "frQtdParcelas" << "10000" << "Número inválido: \"10000\"" << "";
    }
    void camposDoLancamento()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, gravado);
        auto f = abre<TFormT06_ARECEB_Exclui>();
        auto* ed = editorNovo(f.get());
        QVERIFY(ed);
        static int linha = 0;
        const QString doc = QStringLiteral("DIG%1").arg(++linha);
        digita(ed->campos.frDocumento, doc);
        digita(ed->campos.frValor, "10,00");
        digita(ed->frNome, "Venda");
        QWidget* alvo = campo == "frValor"        ? static_cast<QWidget*>(ed->campos.frValor)
                        : campo == "frVencimento" ? static_cast<QWidget*>(ed->campos.frVencimento->lineEdit())
                                                  : static_cast<QWidget*>(ed->campos.frQtdParcelas);
        alvo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (auto* le = qobject_cast<QLineEdit*>(alvo)) le->selectAll();
        if (auto* sb = qobject_cast<QAbstractSpinBox*>(alvo)) sb->selectAll();
        QTest::keyClicks(alvo, digitado);
        if (campo == "frQtdParcelas")
            QCOMPARE(ed->campos.frQtdParcelas->text(), digitado);
        Mensagens::limpa();
        clica(ed->BotaoOK);
        if (!mensagem.isEmpty()) {
            QCOMPARE(Mensagens::textos().size(), 1);
            QVERIFY2(Mensagens::ultima().startsWith(mensagem), qPrintable(Mensagens::ultima()));
            QCOMPARE(ed->window()->focusWidget(), alvo);
            MemTable t;
            abertasDeAlfa(t);
            QVERIFY(!t.active() || !t.locate("T06_Documento", doc)); // nothing stored
            // Enter does not move on either.
            Mensagens::limpa();
            QTest::keyClick(alvo, Qt::Key_Return);
            QCOMPARE(Mensagens::textos().size(), 1);
            QCOMPARE(ed->window()->focusWidget(), alvo);
            return;
        }
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        MemTable t;
        abertasDeAlfa(t);
        QVERIFY(t.locate("T06_Documento", doc));
        if (campo == "frValor")
            QCOMPARE(t.fieldByName("T06_Valor")->asMoney(), Reais(qPrintable(gravado)));
        else
            QCOMPARE(t.fieldByName("T06_Vencimento")->asDate(), QDate::fromString(gravado, Qt::ISODate));
    }

    // A client's birth date that does not exist is refused, not dropped.
    void dataDeNascimento()
    {
        DBDateEdit d;
        QTest::keyClicks(d.lineEdit(), "31/02/2026");
        QCOMPARE(ErroDigitacao(&d), QString("Data inválida: \"31/02/2026\". Esse dia não existe no calendário."));
    }

    // The success message stays on screen for its time but never takes the keyboard: a name typed
    // at once after a save is the next record's, whole.
    void digitaLogoAposGravar()
    {
        QPointer<TFormMensagem> mensagem;
        TDM::setRespostaAutomatica([&](const MensagemExibida& m) {
            if (m.sucesso) mensagem = TFormMensagem::AbreForm(m.texto, nullptr);
            return mrOk;
        });
        auto f = abre<TFormT09_PLACON_Exclui>();
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT09_PLACON_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "RECEITAS DIVERSAS");
        ed->FrameLookupGrupos->frLookupGrupo->setKeyValue(grupo);
        clica(ed->BotaoOK);
        QVERIFY(mensagem && mensagem->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed->frNome));
        QTest::keyClicks(QApplication::focusWidget(), "Despesas Operacionais");
        QVERIFY(mensagem && mensagem->isVisible());
        QCOMPARE(ed->frNome->text(), QString("DESPESAS OPERACIONAIS"));
        // Esc typed meanwhile reaches the form too: it asks before dropping the typed name.
        Mensagens::instala();
        Mensagens::responde(mrNo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(Mensagens::textos(), QStringList({"Descartar as alterações?"}));
        QVERIFY(f->splitAberto());
        QTRY_VERIFY_WITH_TIMEOUT(!mensagem, 5000); // it still closes by itself
    }

    // Esc, "Retorna" and closing the form ask before typed work is dropped (default "Não");
    // nothing asks when nothing was typed.
    void descartarAlteracoes()
    {
        auto f = abre<TFormT06_ARECEB_Exclui>();
        auto* ed = editorNovo(f.get());
        QVERIFY(ed);
        QTest::keyClick(ed->campos.frValor, Qt::Key_Escape);
        QVERIFY(!f->splitAberto());
        QCOMPARE(Mensagens::textos(), QStringList());

        ed = editorNovo(f.get());
        digita(ed->campos.frValor, "12,34");
        Mensagens::responde(mrNo);
        QTest::keyClick(ed->campos.frValor, Qt::Key_Escape);
        QCOMPARE(Mensagens::textos(), QStringList({"Descartar as alterações?"}));
        QVERIFY(Mensagens::exibidas().last().padraoNao);
        QVERIFY(f->splitAberto());
        QCOMPARE(ed->campos.frValor->text(), QString("12,34"));

        Mensagens::responde(mrNo);
        clica(f->BotaoFecharSplit);
        QVERIFY(f->splitAberto());
        Mensagens::responde(mrNo);
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        QCOMPARE(Mensagens::textos().size(), 3);

        Mensagens::responde(mrYes);
        QTest::keyClick(ed->campos.frValor, Qt::Key_Escape);
        QVERIFY(!f->splitAberto());
    }

    // The editor covers the whole browse after the page was hidden and resized (another tab),
    // and nothing of the browse takes the focus or a click meanwhile.
    void editorCobreONavegador()
    {
        auto f = abre<TFormT06_ARECEB_Exclui>();
        auto* ed = editorNovo(f.get());
        QVERIFY(ed);
        f->hide();
        f->resize(1280, 900);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QCOMPARE(f->SplitView1->geometry(), f->rect());
        QVERIFY(!f->BotaoFechar->isEnabled());
        QVERIFY(!f->frFiltro->isEnabled());
        clica(f->BotaoFecharSplit);
        QVERIFY(f->BotaoFechar->isEnabled());
    }

    // An account created while a receivable editor is open is offered by its chooser at once, and
    // typing its name then Enter chooses it.
    void registroNovoNasListas()
    {
        auto f = abre<TFormT06_ARECEB_Exclui>();
        auto* ed = editorNovo(f.get());
        QVERIFY(ed);
        auto contas = abre<TFormT09_PLACON_Exclui>();
        clica(contas->BotaoInclui);
        auto* nova = qobject_cast<TFormT09_PLACON_Inclui*>(contas->editorAtual());
        QVERIFY(nova);
        digita(nova->frNome, "JUROS RECEBIDOS");
        nova->frTipo->setItemIndex(1);
        nova->FrameLookupGrupos->frLookupGrupo->setKeyValue(grupo);
        clica(nova->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));

        auto* plano = ed->campos.FrameLookupPlaCon->frLookupPlano;
        QCOMPARE(plano->keyValue(), vendas);
        plano->setFocus(Qt::TabFocusReason);
        plano->lineEdit()->selectAll();
        QTest::keyClicks(plano->lineEdit(), "JUROS RECEBIDOS");
        QTest::keyClick(plano->lineEdit(), Qt::Key_Return);
        QCOMPARE(plano->displayText(), QString("JUROS RECEBIDOS"));
        QVERIFY(plano->keyValue() != vendas);
    }
};

QTEST_MAIN(TstDigitacao)
#include "tst_digitacao.moc"
