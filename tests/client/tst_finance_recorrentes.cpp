// Recurring entries driven as a clerk would, against a real server: the editor's preview follows
// the rule as it is typed (month ends, weekends moved, a rule that cannot be used), a monthly rent
// started months ago is saved and its missed months wait below, each decided with its key (create,
// skip with a reason, postpone to a date), and a user without the right finds the entry disabled.
#include "finance_ajuda.h"

#include "app/Main.h"
#include "app/MainFrame.h"
#include "core/Acoes.h"
#include "finance/T19_RECORR.Lancam.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupPlaCon.h"
#include "widgets/DBControls.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

class TstRecorrentes : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    qint64 cliente = 0, receita = 0, cc = 0;

    std::unique_ptr<TFormT19_RECORR_Lancam> abre()
    {
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemPlano_Look, DM->MemCCusto_Look});
        auto f = std::make_unique<TFormT19_RECORR_Lancam>();
        f->resize(1100, 800);
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) qWarning("janela não exibida");
        return f;
    }

    static QStringList previa(TFormT19_RECORR_Lancam* f)
    {
        QStringList l;
        for (int i = 0; i < f->ListaPrevia->count(); ++i)
            l << f->ListaPrevia->item(i)->text();
        return l;
    }

    // The due dates the preview shows (the first date of each line).
    static QList<QDate> datasPrevia(TFormT19_RECORR_Lancam* f)
    {
        QList<QDate> l;
        for (const QString& t : previa(f))
            l << QDate::fromString(t.left(10), "dd/MM/yyyy");
        return l;
    }

    // The editor filled as the clerk types it: a monthly rent on 'dia' from 'inicio'.
    void preenche(TFormT19_RECORR_Lancam* f, int dia, const QDate& inicio)
    {
        f->ComboTipo->setCurrentIndex(0);
        f->Frame_LookupClient->frLookupCliente->setKeyValue(cliente);
        f->Frame_LookupPlaCon->frLookupPlano->setKeyValue(receita);
        f->Frame_LookupCCusto->frLookupCCusto->setKeyValue(cc);
        f->frDocumento->setText("ALUG");
        f->frValor->setValue(Reais("2500.00"));
        f->frHistorico->setText("ALUGUEL LOJA 2");
        f->ComboFrequencia->setCurrentIndex(0);
        f->frDia->setValue(dia);
        f->frInicio->setDate(inicio);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                 {"T04_Cliente", FT::String, "INQUILINO DA LOJA"},
                                 {"T04_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "IMOVEIS"}});
        receita = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                 {"T09_Plano", FT::String, "ALUGUEIS"},
                                 {"T09_Tipo", FT::Integer, 1},
                                 {"T09_Obs", FT::String, "Aluguel", 60},
                                 {"T09_NumFilial", FT::Integer, 0},
                                 {"T09_NumGrupo", FT::Integer, grupo}});
        cc = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                             {"T11_CentroCusto", FT::String, "LOJAS"},
                             {"T11_NumFilial", FT::Integer, 0}});
        QVERIFY(cliente > 0 && receita > 0 && cc > 0);
        DM->vNumFilial = 1;
    }
    void init() { Mensagens::limpa(); }
    void cleanup()
    {
        TFormT19_RECORR_Lancam::setMotivoAutomatico(std::nullopt);
        TFormT19_RECORR_Lancam::setDataAutomatica(std::nullopt);
    }

    // The next due dates follow the rule as it is typed.
    void previaAcompanhaARegra()
    {
        auto f = abre();
        preenche(f.get(), 31, QDate::currentDate());
        QList<QDate> datas = datasPrevia(f.get());
        QCOMPARE(datas.size(), 12);
        for (const QDate& d : datas) // day 31: the last day of every month, February included
            QCOMPARE(d.day(), d.daysInMonth());
        QVERIFY(datas.first() >= QDate::currentDate());

        f->CheckFimDeSemana->setChecked(true);
        datas = datasPrevia(f.get());
        for (const QDate& d : datas)
            QVERIFY2(d.dayOfWeek() <= 5, qPrintable(d.toString()));
        // A moved date (a month's end on a weekend lands early in the next) says where it fell.
        for (const QString& t : previa(f.get()))
            QCOMPARE(t.contains(QRegularExpression("\\(dia (28|29|30|31): (sábado|domingo)\\)$")),
                     QDate::fromString(t.left(10), "dd/MM/yyyy").day() <= 3);

        f->ComboFrequencia->setCurrentIndex(2); // weekly
        f->ComboDiaSemana->setCurrentIndex(2);  // Wednesday
        datas = datasPrevia(f.get());
        QCOMPARE(datas.size(), 12);
        for (int i = 0; i < datas.size(); ++i) {
            QCOMPARE(datas[i].dayOfWeek(), 3);
            if (i) QCOMPARE(datas[i - 1].daysTo(datas[i]), qint64(7));
        }
        QVERIFY(previa(f.get()).first().contains("quarta-feira"));

        f->ComboFrequencia->setCurrentIndex(3); // yearly
        f->frDia->setValue(30);
        f->ComboMes->setCurrentIndex(1); // February
        QCOMPARE(previa(f.get()), QStringList{"O dia informado não existe nesse mês."});
        f->ComboTermino->setCurrentIndex(2);
        QVERIFY(f->frQuantidade->isVisible());
        QVERIFY(!f->frFim->isVisible());
    }

    // A rent started three months ago: this month's is created, the three before wait below and
    // are decided with the keys of the list.
    void gravaEDecide()
    {
        auto f = abre();
        const QDate hoje = QDate::currentDate();
        preenche(f.get(), hoje.day(), QDate(hoje.addMonths(-3).year(), hoje.addMonths(-3).month(), 1));
        // The start in the past is told before saving.
        QVERIFY2(previa(f.get()).first().startsWith("3 vencimentos antes de hoje"),
                 qPrintable(previa(f.get()).first()));
        clica(f->BotaoGravar);
        QCOMPARE(Mensagens::ultima(),
                 QString("Lançamento recorrente incluído. 3 ocorrências anteriores aguardam a sua "
                         "decisão na lista abaixo."));
        QCOMPARE(f->MemModelos->recordCount(), 1);
        QCOMPARE(f->MemModelos->fieldByName("qFrequencia")->asString(),
                 QString("Mensal, todo dia %1").arg(hoje.day()));
        QCOMPARE(f->MemModelos->fieldByName("qPendentes")->asInteger(), 3);
        QVERIFY(f->modeloAtual() > 0);
        QCOMPARE(f->MemPendentes->recordCount(), 3);
        QCOMPARE(f->LabelPendentes->text(), QString("3 ocorrências aguardam a sua decisão."));
        QCOMPARE(coluna(*f->MemPendentes, "T19_Obs1"),
                 (QStringList{"ALUGUEL LOJA 2", "ALUGUEL LOJA 2", "ALUGUEL LOJA 2"}));

        auto* grid = f->GridPendentes;
        QVERIFY(grid->hasFocus()); // what waits is the next thing to do
        // Skip the oldest with a reason; cancelled (no reason) sends nothing.
        TFormT19_RECORR_Lancam::setMotivoAutomatico(QString());
        QTest::keyClick(grid, Qt::Key_P);
        QCOMPARE(f->MemPendentes->recordCount(), 3);
        TFormT19_RECORR_Lancam::setMotivoAutomatico(QString("Loja fechada para reforma"));
        QTest::keyClick(grid, Qt::Key_P);
        QCOMPARE(f->MemPendentes->recordCount(), 2);
        // Postpone the next one a month; create the last.
        TFormT19_RECORR_Lancam::setDataAutomatica(hoje.addMonths(1));
        QTest::keyClick(grid, Qt::Key_A);
        QCOMPARE(f->MemPendentes->recordCount(), 1);
        QTest::keyClick(grid, Qt::Key_C);
        QCOMPARE(f->MemPendentes->recordCount(), 0);
        QCOMPARE(f->LabelPendentes->text(), QString("Nenhuma ocorrência aguarda decisão."));
        QVERIFY(!f->BotaoCriar->isEnabled());
        QVERIFY(Mensagens::ultima().contains("Lançamento criado."));

        // The receivables of the branch: this month's and the one created, nothing else.
        MemTable abertos;
        TParametros p;
        p.vTabela = &abertos;
        p.vFlagTab = 6;
        p.vFiltro = "INQUILINO";
        p.vData1 = hoje.addMonths(-4);
        p.vData2 = hoje.addMonths(2);
        p.vFilial = "1";
        ConsultaParametros(p);
        QCOMPARE(abertos.recordCount(), 2);
        for (abertos.first(); !abertos.eof(); abertos.next())
            QCOMPARE(abertos.fieldByName("T06_Valor")->asMoney(), Reais("2500.00"));

        // What became of each occurrence, in its own window.
        QStringList situacoes;
        quandoAbrir("DialogoOcorrencias", [&situacoes](QDialog* d) {
            auto* g = d->findChild<DBGrid*>("GridOcorrencias");
            for (int r = 0; r < g->model()->rowCount(); ++r)
                situacoes << g->model()->index(r, 2).data().toString() + " | " +
                                 g->model()->index(r, 3).data().toString().section(" nº", 0, 0);
            d->accept();
        });
        clica(f->BotaoOcorrencias);
        QCOMPARE(situacoes, (QStringList{"Pulada | Loja fechada para reforma (ADMIN)",
                                         "Adiada | Será criada em " +
                                             hoje.addMonths(1).toString("dd/MM/yyyy") + " (ADMIN)",
                                         "Criada | Lançamento", "Criada | Lançamento"}));

        // The template chosen again fills the editor; an edit says the created entries stay.
        QVERIFY(f->MemModelos->locate("T19_NumRecorr", f->modeloAtual()));
        f->frValor->setValue(Reais("2600.00"));
        clica(f->BotaoGravar);
        QCOMPARE(Mensagens::ultima(),
                 QString("Lançamento recorrente alterado. Os lançamentos já criados não mudam."));
        QCOMPARE(f->MemModelos->fieldByName("T19_Valor")->asMoney(), Reais("2600.00"));
        ConsultaParametros(p);
        for (abertos.first(); !abertos.eof(); abertos.next())
            QCOMPARE(abertos.fieldByName("T06_Valor")->asMoney(), Reais("2500.00"));
    }

    // A refusal of the server is shown as it comes, and the editor keeps what was typed.
    void recusaDoServidor()
    {
        auto f = abre();
        // The editor opens on the template saved before; Novo starts another.
        QVERIFY(f->modeloAtual() > 0);
        QCOMPARE(f->frHistorico->text(), QString("ALUGUEL LOJA 2"));
        clica(f->BotaoNovo);
        QCOMPARE(f->modeloAtual(), qint64(0));
        QVERIFY(f->frHistorico->text().isEmpty());
        preenche(f.get(), 10, QDate::currentDate());
        QTest::keyClicks(f->frHistorico, "X");
        QVERIFY(f->alterado());
        f->frHistorico->clear();
        clica(f->BotaoGravar);
        QVERIFY2(Mensagens::ultima().contains("O histórico do lançamento precisa ser informado."),
                 qPrintable(Mensagens::ultima()));
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
        QCOMPARE(f->frDocumento->text(), QString("ALUG"));
        QCOMPARE(f->modeloAtual(), qint64(0));
        // Leaving typed work asks first; "Não" keeps the form and what was typed.
        Mensagens::responde(mrNo);
        clica(f->BotaoFechar);
        QCOMPARE(Mensagens::ultima(), QString("Descartar as alterações?"));
        QVERIFY(f->isVisible());
        QCOMPARE(f->frDocumento->text(), QString("ALUG"));
        Mensagens::responde(mrNo);
        clica(f->BotaoNovo);
        QCOMPARE(f->frDocumento->text(), QString("ALUG"));
        Mensagens::responde(mrYes);
        clica(f->BotaoNovo);
        QVERIFY(f->frDocumento->text().isEmpty());
        QVERIFY(!f->alterado());
        // Nothing typed: nothing asked.
        Mensagens::limpa();
        clica(f->BotaoFechar);
        QVERIFY(Mensagens::textos().isEmpty());
        f.release(); // closed: it deletes itself
    }

    // After the branch is chosen the main window tells what waits and opens the form on "Sim".
    void avisoAoEscolherAFilial()
    {
        const QDate inicio = QDate::currentDate().addMonths(-2);
        QVERIFY(GravaLinha(75, {{"T19_NumRecorr", FT::Integer, 0},
                                {"T19_Tipo", FT::String, "R", 1},
                                {"T19_NumFilial", FT::Integer, 1},
                                {"T19_NumParceiro", FT::Integer, cliente},
                                {"T19_NumPlano", FT::Integer, receita},
                                {"T19_NumCC", FT::Integer, cc},
                                {"T19_Valor", FT::Money, QVariant::fromValue(Reais("90.00"))},
                                {"T19_Obs1", FT::String, "CONDOMINIO", 60},
                                {"T19_Frequencia", FT::String, "M", 1},
                                {"T19_Dia", FT::Integer, inicio.day()},
                                {"T19_Inicio", FT::Date, inicio}}) > 0);
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().executaFormShow = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisRecorrentes-%1").arg(QCoreApplication::applicationPid());
        TFormMain janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        Mensagens::responde(mrNo);
        janela.AvisaRecorrentes();
        QCOMPARE(Mensagens::ultima(),
                 QString("2 lançamentos recorrentes aguardam a sua decisão (criar, pular ou "
                         "adiar). Abrir Lançamentos Recorrentes agora?"));
        QVERIFY(!janela.FrameMenu1->PageControl1->findChild<TFormT19_RECORR_Lancam*>());
        Mensagens::responde(mrYes);
        janela.AvisaRecorrentes();
        QTRY_VERIFY(janela.FrameMenu1->PageControl1->findChild<TFormT19_RECORR_Lancam*>());
        auto* f = janela.FrameMenu1->PageControl1->findChild<TFormT19_RECORR_Lancam*>();
        QCOMPARE(f->MemPendentes->recordCount(), 2);
    }

    void semDireito()
    {
        QAction* a = Acao("FIN_Recorrentes");
        QVERIFY(a);
        QCOMPARE(a->text(), QString("Lançamentos Recorrentes"));
        QCOMPARE(a->property("Category").toString(), QString("02 Financeiro"));

        const int maria = criaUsuario("MARIA", "M1");
        QVERIFY(maria > 1);
        QVERIFY(defineAcessos(maria, {"Lançamentos Recorrentes"}));
        QVERIFY(sessao.entra("MARIA", "M1"));
        ConsultaDados(*DM->MemAcesso, 2, QString::number(DM->vNumUsuario), false, "teste");
        QCOMPARE(AplicaAcessos(*DM->MemAcesso), QStringList{"FIN_Recorrentes"});
        {
            TFrameMenu menu;
            menu.resize(1000, 700);
            menu.show();
            QPushButton* entrada = menu.entrada("Recorrentes");
            QVERIFY(entrada);
            QVERIFY(!entrada->isEnabled());
        }
        auto f = abre();
        QVERIFY2(Mensagens::ultima().contains("Acesso negado: Lançamentos Recorrentes"),
                 qPrintable(Mensagens::ultima()));

        HabilitaTodasAcoes();
        QVERIFY(sessao.entra("ADMIN", "ADMIN"));
        TFrameMenu menu;
        menu.show();
        QVERIFY(menu.entrada("Recorrentes")->isEnabled());
        menu.entrada("Recorrentes")->click();
        QTRY_VERIFY(menu.PageControl1->currentWidget()->findChild<TFormT19_RECORR_Lancam*>());
    }
};

QTEST_MAIN(TstRecorrentes)
#include "tst_finance_recorrentes.moc"
