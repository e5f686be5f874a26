// The closing of periods against a real server: the form lists the branches with their dates,
// closes one, asks the reason before reopening; and a clerk's settlement dated in the closed
// period shows the server's refusal.
#include "finance_ajuda.h"

#include "app/T15_FECHAM.Altera.h"
#include "core/FormRegistry.h"
#include "finance/FormModelo.Contas.h"
#include "finance/T06_ARECEB.Exclui.h"
#include "finance/T06_ARECEB.Quita1.h"
#include "registers/Frame.LookupBancos.h"
#include "widgets/DBLookupCombo.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

// Each test runs against the live session in `sessao`. The tests depend on their order:
// `quitacaoNoPeriodoFechado` needs the close to 31/03/2024 made by
// `listaFechaEPedeMotivoParaReabrir`. `historicoEExcecoes` needs the four moves that test recorded
// and the CAIXA user created by the settlement test.
class TstFechamento : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // `entrada` is the March 2024 receivable recorded in `initTestCase` and settled in
    // `quitacaoNoPeriodoFechado`. `banco` is the bank chosen for that settlement.
    qint64 entrada = 0, banco = 0;

    // The grid's row of branch 'filial' (-1 when not listed).
    static int linhaDa(TFormT15_FECHAM_Altera& f, int filial)
    {
        // Compares column 0 of each row as an integer and returns the first row that matches, so
        // branch 0, 1 and 2 can each be found by number.
        for (int i = 0; i < f.GridFiliais->rowCount(); ++i)
            if (f.GridFiliais->item(i, 0)->text().toInt() == filial) return i;
        return -1;
    }

    // Mirrors what the administrator does: select the branch's row, set the closing date, type the
    // reason, then press save. The reason defaults to empty, which is enough for a forward close.
    static void fecha(TFormT15_FECHAM_Altera& f, int filial, const QDate& dia, const QString& motivo = {})
    {
        f.GridFiliais->selectRow(linhaDa(f, filial));
        f.frData->setDate(dia);
        f.frMotivo->setText(motivo);
        clica(f.BotaoGravar);
    }

    static QString fechadoAte(TFormT15_FECHAM_Altera& f, int filial)
    {
        // Column 2 is the "closed until" text: "(aberto)" for a branch never closed, otherwise the
        // date as dd/MM/yyyy.
        return f.GridFiliais->item(linhaDa(f, filial), 2)->text();
    }

private slots:
    // Runs once before all tests. It adds a second branch and records one client, group, account,
    // cost centre, bank and a receivable dated March 2024, then loads the lookup tables.
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        QVERIFY(formularioRegistrado(QStringLiteral("TFormT15_FECHAM_Altera")));
        // The new branch must get a number above 1, so branches 0, 1 and 2 all appear in the grid.
        QVERIFY(sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS")) > 1);
        const qint64 cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                              {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                                              {"T04_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        const qint64 plano = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                            {"T09_Plano", FT::String, "VENDAS"},
                                            {"T09_Tipo", FT::Integer, 1},
                                            {"T09_NumFilial", FT::Integer, 0},
                                            {"T09_NumGrupo", FT::Integer, grupo}});
        const qint64 cc = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                          {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                                          {"T11_NumFilial", FT::Integer, 0}});
        banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, "BANCO UM"},
                                {"T10_NumFilial", FT::Integer, 1}});
        // Issued in March, before anything was closed.
        entrada = GravaLinha(6, {{"T06_NumTitulo", FT::Integer, 0},
                                 {"T06_NumFilial", FT::Integer, 1},
                                 {"T06_NumCliente", FT::Integer, cliente},
                                 {"T06_NumPlano", FT::Integer, plano},
                                 {"T06_NumCC", FT::Integer, cc},
                                 {"T06_Emissao", FT::Date, QDate(2024, 3, 1)},
                                 {"T06_Vencimento", FT::Date, QDate(2024, 3, 10)},
                                 {"T06_Valor", FT::Money, QVariant::fromValue(Reais("100"))},
                                 {"T06_Obs1", FT::String, "VENDA", 60}});
        // A positive number from each `GravaLinha` shows that every record was stored before any
        // test relies on it.
        QVERIFY(cliente > 0 && plano > 0 && cc > 0 && banco > 0 && entrada > 0);
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        // Waits for the lookup tables the settlement editor uses, so its choosers are filled when
        // the test sets their keys.
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemPlano_Look, DM->MemBanco_Look, DM->MemCCusto_Look});
    }
    // Clears recorded messages before every test, so each test compares only the messages it
    // caused.
    void init() { Mensagens::limpa(); }

    // Lists the branches, closes branch 1 forward twice, is refused a backward move without a
    // reason, and then goes back with one.
    void listaFechaEPedeMotivoParaReabrir()
    {
        TFormT15_FECHAM_Altera f;
        f.Carrega();
        QVERIFY(linhaDa(f, 0) >= 0 && linhaDa(f, 1) >= 0 && linhaDa(f, 2) >= 0);
        QCOMPARE(f.GridFiliais->item(linhaDa(f, 1), 1)->text(), QStringLiteral("Matriz"));
        QCOMPARE(fechadoAte(f, 1), QStringLiteral("(aberto)"));

        // Two forward closes, 29/02 then 31/03. Neither asks for a reason, so both produce only
        // the success text.
        fecha(f, 1, QDate(2024, 2, 29));
        fecha(f, 1, QDate(2024, 3, 31)); // forward: no reason asked
        QCOMPARE(Mensagens::textos(), QStringList({"Fechamento gravado com sucesso.", "Fechamento gravado com sucesso."}));
        QCOMPARE(fechadoAte(f, 1), QStringLiteral("31/03/2024"));
        QCOMPARE(fechadoAte(f, 2), QStringLiteral("(aberto)"));

        Mensagens::limpa();
        // Moving back from 31/03 to 15/03 with an empty reason is refused, and the branch stays
        // closed until 31/03.
        fecha(f, 1, QDate(2024, 3, 15));
        QCOMPARE(Mensagens::textos(), QStringList({"Para reabrir um período é necessário informar o motivo."}));
        QCOMPARE(fechadoAte(f, 1), QStringLiteral("31/03/2024"));

        // Back with a reason, then forward again: the history keeps both.
        Mensagens::limpa();
        fecha(f, 1, QDate(2024, 3, 15), QStringLiteral("Nota de março lançada com atraso"));
        QCOMPARE(fechadoAte(f, 1), QStringLiteral("15/03/2024"));
        fecha(f, 1, QDate(2024, 3, 31));
        QCOMPARE(fechadoAte(f, 1), QStringLiteral("31/03/2024"));
        // History query (flag 74) for branch 1. It expects 4 rows, one per accepted move: 29/02,
        // 31/03, 15/03 and 31/03 again. The refused attempt leaves no row.
        MemTable h;
        TParametros p;
        p.vTabela = &h;
        p.vFlagTab = 74;
        p.vFilial = QStringLiteral("1");
        ConsultaParametros(p);
        QCOMPARE(h.recordCount(), 4);
    }

    // Runs after the close above: a clerk's settlement dated in March is refused with the server's
    // text; in April it goes through.
    void quitacaoNoPeriodoFechado()
    {
        // Logs in as a newly created clerk, so the closed-period check is exercised for a user
        // other than the administrator.
        QVERIFY(criaUsuario(QStringLiteral("CAIXA"), QStringLiteral("SENHA1")) > 1);
        QVERIFY(sessao.entra(QStringLiteral("CAIXA"), QStringLiteral("SENHA1")));
        auto f = std::unique_ptr<TFormT06_ARECEB_Exclui>(abreCadastro<TFormT06_ARECEB_Exclui>());
        // Finds the receivable by its number; `BotaoConverte` then opens the settlement editor on
        // it.
        pesquisa(f.get(), QString::number(entrada));
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        QVERIFY(q);
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        // 20/03/2024 falls inside the period closed until 31/03/2024 for branch 1 (Matriz).
        q->campos.frQuitacao->setDate(QDate(2024, 3, 20));
        // Queues No for the receipt question in case it is asked, so no answer is left unconsumed.
        Mensagens::responde(mrNo); // no receipt
        clica(q->BotaoOK);
        // On failure, every recorded message is printed, joined by " | ".
        QVERIFY2(Mensagens::ultima().contains("O período até 31/03/2024 está fechado para a filial Matriz."),
                 qPrintable(Mensagens::textos().join(" | ")));
        // The refused settlement keeps the editor open for correction.
        QVERIFY(f->splitAberto());

        Mensagens::limpa();
        // 02/04/2024 is after the closed period, so the save goes through and the editor closes.
        q->campos.frQuitacao->setDate(QDate(2024, 4, 2));
        Mensagens::responde(mrNo);
        clica(q->BotaoOK);
        QVERIFY(!f->splitAberto());
        // Restores the ADMIN session, which `historicoEExcecoes` needs to grant and end
        // exceptions.
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    }

    // The history lists every move, newest first; an exception granted shows in force until the
    // administrator ends it.
    void historicoEExcecoes()
    {
        TFormT15_FECHAM_Altera f;
        f.Carrega();
        // Holds at least the four moves recorded by the close test.
        QVERIFY(f.GridHistorico->rowCount() >= 4);
        // Row 0 is the newest move, the one from 15/03 back to 31/03. Column 3 holds the previous
        // date and column 4 the new one. Row 1 is the reopening, carrying its reason and the ADMIN
        // user.
        QCOMPARE(f.GridHistorico->item(0, 4)->text(), QStringLiteral("31/03/2024"));
        QCOMPARE(f.GridHistorico->item(0, 3)->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(f.GridHistorico->item(1, 5)->text(), QStringLiteral("Nota de março lançada com atraso"));
        QCOMPARE(f.GridHistorico->item(1, 1)->text(), QStringLiteral("ADMIN"));

        // Grants the CAIXA user a two-hour exception on branch 1.
        f.GridFiliais->selectRow(linhaDa(f, 1));
        f.frUsuario->setCurrentIndex(f.frUsuario->findText(QStringLiteral("CAIXA")));
        f.frHoras->setValue(2);
        f.frMotivoExcecao->setText(QStringLiteral("Nota 123 de março"));
        // Worked bound: now + 7200 − 60 s. The listed end, shown only to the minute, must lie
        // within 180 s after this, which allows for the dropped seconds and the time the grant
        // takes.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(2 * 3600 - 60);
        clica(f.BotaoExcecao);
        QCOMPARE(f.GridExcecoes->rowCount(), 1);
        QCOMPARE(f.GridExcecoes->item(0, 0)->text(), QStringLiteral("CAIXA"));
        QCOMPARE(f.GridExcecoes->item(0, 3)->text(), QStringLiteral("Em vigor"));
        const QDateTime ate = QDateTime::fromString(f.GridExcecoes->item(0, 2)->text(), QStringLiteral("dd/MM/yyyy HH:mm"));
        QVERIFY2(ate >= antes && ate <= antes.addSecs(180), qPrintable(f.GridExcecoes->item(0, 2)->text()));

        // Ending is disabled until an exception row is selected.
        QVERIFY(!f.BotaoEncerrar->isEnabled());
        f.GridExcecoes->selectRow(0);
        QVERIFY(f.BotaoEncerrar->isEnabled());
        Mensagens::limpa();
        // Yes answers the confirmation that names the user and the branch; afterwards the
        // exception grid is empty.
        Mensagens::responde(mrYes);
        clica(f.BotaoEncerrar);
        QCOMPARE(Mensagens::textos().value(0), QStringLiteral("Encerrar agora a exceção de CAIXA na filial Matriz?"));
        QCOMPARE(f.GridExcecoes->rowCount(), 0);
    }
};

QTEST_MAIN(TstFechamento)
#include "tst_fechamento.moc"
