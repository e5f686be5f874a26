// Bank transfers against a real server: the period check, the editors' defaults and rules with
// their focus, the account names kept in the list after an edit, and deletion.
#include "caixa_ajuda.h"

#include "finance/T12_TRANSF.Altera.h"
#include "finance/T12_TRANSF.Exclui.h"
#include "finance/T12_TRANSF.Inclui.h"
#include "registers/Frame.LookupBancos.h"
#include "widgets/DBLookupCombo.h"

#include <QGroupBox>

using namespace orv;
using namespace orv::teste;

// Each slot opens its own form, but the accounts made in initTestCase are shared by every slot.
// Rows saved on the server stay there, so later slots find the transfers that earlier ones added.
// Qt Test runs the slots in the order they are declared.
class TstTransferencias : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Server numbers of the accounts made in initTestCase, 0 until it runs. poupanca belongs to
    // branch 0 and outraFilial to the second branch. inativo is made with the extra flag set: the
    // inclusion list must leave it out and the edit list must offer it.
    int caixa = 0, banco = 0, poupanca = 0, outraFilial = 0, inativo = 0;

    // The unique_ptr destroys the form when the slot returns, including when a failed QCOMPARE
    // returns early.
    std::unique_ptr<TFormT12_TRANSF_Exclui> abre()
    {
        // abreCadastro hands over a raw pointer, and ownership passes to the unique_ptr here.
        return std::unique_ptr<TFormT12_TRANSF_Exclui>(abreCadastro<TFormT12_TRANSF_Exclui>());
    }

    // Returns null if the click opened some editor other than the inclusion one. novaTransferencia
    // checks for that; the other slots use the result directly.
    TFormT12_TRANSF_Inclui* inclusao(TFormT12_TRANSF_Exclui* f)
    {
        clica(f->BotaoInclui);
        return qobject_cast<TFormT12_TRANSF_Inclui*>(f->editorAtual());
    }

    // An account is chosen by its key, and -1 leaves that chooser empty. The value and description
    // are typed as text, so the value goes through the field's own parsing, as with "1.234,56"
    // (dot for thousands, comma for decimals).
    static void preenche(TFormT12_TRANSF_Inclui* ed, int deb, int cre, const QString& valor,
                         const QString& desc)
    {
        ed->Frame_LookupBancosDEB->frLookupBanco->setKeyValue(deb);
        ed->Frame_LookupBancosCRE->frLookupBanco->setKeyValue(cre);
        digita(ed->frTotal, valor);
        digita(ed->frNome, desc);
    }

    // Both dates are set before the search runs, so the period check sees the pair together.
    void pesquisaPeriodo(TFormT12_TRANSF_Exclui* f, const QDate& d1, const QDate& d2, const QString& filtro)
    {
        f->frData1->setDate(d1);
        f->frData2->setDate(d2);
        pesquisa(f, filtro);
    }

private slots:
    void initTestCase()
    {
        // The session must be up before the server can be asked for a branch or accounts;
        // sessao.erro explains a failure.
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // The second branch has to exist before its account can be made in it.
        const int filial2 = sessao.servidor.adicionaFilial("FILIAL DOIS");
        QVERIFY(filial2 > 0);
        caixa = criaBanco("CAIXA GERAL", 1);
        banco = criaBanco("BANCO DO POVO", 1);
        poupanca = criaBanco("POUPANCA", 0);
        outraFilial = criaBanco("BANCO FILIAL DOIS", filial2);
        inativo = criaBanco("BANCO ANTIGO", 1, true);
        QVERIFY(caixa > 0 && banco > 0 && poupanca > 0 && outraFilial > 0 && inativo > 0);
        // Branch 1 becomes the working branch before the lookup tables load. The wait makes the
        // bank lookup table ready before any editor opens.
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemBanco_Look});
    }
    // Recorded messages are cleared so each slot, and each data row, checks only its own.
    void init() { Mensagens::limpa(); }

    void abertura()
    {
        auto f = abre();
        // The default search window is the 30 days ending today.
        QCOMPARE(f->frData1->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(f->frData2->date(), QDate::currentDate());
        QVERIFY(focoEm("frData1"));
        QCOMPARE(f->GroupBox2->title(), QString(" Informe o período "));
        QCOMPARE(f->Label1->text(), QString("e o no. da transferência ou as iniciais do banco"));
        QVERIFY(f->BotaoImprime->isVisible());
        QCOMPARE(f->BotaoImprime->toolTip(), QString("Imprime a relação das transferências bancárias."));
        QCOMPARE(f->PanelBox->size(), QSize(510, 330));
    }

    // A bad period is told and nothing is queried; a good one with nothing found shows the label.
    void periodo_data()
    {
        // dias is added to a fixed start date. An empty message means the search must run and find
        // nothing.
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("limite");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("fim antes do início")
            << -1 << true << "A data final tem que ser igual ou posterior à inicial.";
        // 370 days are refused and 369 pass with the limit on. For example, 2001-01-01 plus 369
        // days is 2002-01-05 and is accepted, while 2002-01-06 is not.
        QTest::newRow("370 dias com limite")
            << 370 << true << "O intervalo entre as datas não pode ser superior a 1 ano.";
        QTest::newRow("369 dias com limite") << 369 << true << "";
        // With the one-year limit off, the same 370 days pass.
        QTest::newRow("370 dias sem limite") << 370 << false << "";
    }
    void periodo()
    {
        QFETCH(int, dias);
        QFETCH(bool, limite);
        QFETCH(QString, mensagem);
        // The flag is read when the search runs, so it must be set before the form is used.
        DM->vLimite1ano = limite;
        auto f = abre();
        // A fixed start in the past keeps the result from depending on today's date.
        const QDate inicio(2001, 1, 1);
        pesquisaPeriodo(f.get(), inicio, inicio.addDays(dias), "");
        // The limit is restored before any check, because a failing QCOMPARE returns at once and
        // would leave it off for the rows and slots that follow.
        DM->vLimite1ano = true;
        if (mensagem.isEmpty()) {
            QCOMPARE(Mensagens::textos(), QStringList());
            QVERIFY(f->LblPesq->isVisible());
        } else {
            QCOMPARE(Mensagens::textos(), QStringList({mensagem}));
            // After a refused period the query never runs, so the list table stays inactive.
            QVERIFY(!f->MemTable1->active());
            QVERIFY(!f->LblPesq->isVisible());
            // An end date before the start focuses the end date; a range that is too long focuses
            // the start date.
            QVERIFY(focoEm(dias < 0 ? "frData2" : "frData1"));
        }
    }

    void novaTransferencia()
    {
        auto f = abre();
        auto* ed = inclusao(f.get());
        QVERIFY(ed);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Inclusão"));
        QCOMPARE(ed->frData->date(), QDate::currentDate());
        QCOMPARE(ed->frCheque->value(), 0);
        // A key value of -1 means no account is chosen.
        QCOMPARE(ed->Frame_LookupBancosDEB->frLookupBanco->keyValue(), qint64(-1));
        QVERIFY(focoEm("frData"));
        QCOMPARE(ed->Frame_LookupBancosDEB->titulo()->text(), QString("Conta Bancária - Débito"));
        QCOMPARE(ed->Frame_LookupBancosCRE->titulo()->text(), QString("Conta Bancária - Crédito"));
        QCOMPARE(ed->Label3->text(), QString("Descrição da Tranferência"));
        // Active accounts of every branch; never a deactivated one.
        MemTable* lista = ed->Frame_LookupBancosDEB->MemBanco;
        // The list offers accounts of branch 0 and of the second branch even though the working
        // branch is 1.
        for (int b : {caixa, banco, poupanca, outraFilial})
            QVERIFY(lista->lookup("T10_NumBanco", b, "T10_Banco").isValid());
        QVERIFY(!lista->lookup("T10_NumBanco", inativo, "T10_Banco").isValid());

        preenche(ed, caixa, banco, "1.234,56", "Deposito do caixa");
        // Selecting the cheque text first makes the typed "123" replace the default 0 rather than
        // be added to it.
        ed->frCheque->setFocus();
        ed->frCheque->selectAll();
        QTest::keyClicks(ed->frCheque, "123");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        // A fresh transfer: today, no cheque, both accounts empty; the list is untouched.
        QCOMPARE(ed->MemTable1->fieldByName("T12_NumTransf")->asInteger(), 0);
        QCOMPARE(ed->frData->date(), QDate::currentDate());
        QCOMPARE(ed->frCheque->value(), 0);
        QCOMPARE(ed->Frame_LookupBancosDEB->frLookupBanco->keyValue(), qint64(-1));
        QCOMPARE(ed->Frame_LookupBancosCRE->frLookupBanco->keyValue(), qint64(-1));
        QCOMPARE(ed->frNome->text(), QString());
        QVERIFY(!f->MemTable1->active());

        // The editor split must be closed before the list can be searched.
        clica(f->BotaoFecharSplit);
        // "CAIXA" matches the start of the debit account's name.
        pesquisa(f.get(), "CAIXA");
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QCOMPARE(f->MemTable1->fieldByName("BancoDeb")->asString(), QString("CAIXA GERAL"));
        QCOMPARE(f->MemTable1->fieldByName("BancoCre")->asString(), QString("BANCO DO POVO"));
        // displayText gives the amount back in the same format it was typed.
        QCOMPARE(f->MemTable1->fieldByName("T12_Total")->displayText(), QString("1.234,56"));
        QCOMPARE(f->MemTable1->fieldByName("T12_Cheque")->asInteger(), 123);
        QCOMPARE(f->MemTable1->fieldByName("T12_Obs1")->asString(), QString("Deposito do caixa"));
        QVERIFY(f->DBGrid1->isVisible());
        // The credited account's initials and the number find it too.
        const QString numero = f->MemTable1->fieldByName("T12_NumTransf")->asString();
        pesquisa(f.get(), "BANCO DO");
        // Each search expects exactly one row because this is the first slot that saves a
        // transfer; later slots add more transfers with these accounts.
        QCOMPARE(coluna(*f->MemTable1, "T12_NumTransf"), QStringList({numero}));
        pesquisa(f.get(), numero);
        QCOMPARE(coluna(*f->MemTable1, "T12_NumTransf"), QStringList({numero}));
    }

    // The rules in their order, each with the control it focuses.
    void regras_data()
    {
        QTest::addColumn<bool>("semData");
        QTest::addColumn<int>("deb"); // 0: none, 1: cash box, 2: bank
        QTest::addColumn<int>("cre");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // Each row breaks exactly one rule and meets the others. The order of the rows is the
        // order of the checks: date, debit, equal accounts, credit, value, description.
        QTest::newRow("sem data") << true << 1 << 2 << "10"
                                  << "x"
                                  << "A data precisa ser informada."
                                  << "frData";
        QTest::newRow("sem débito") << false << 0 << 2 << "10"
                                    << "x"
                                    << "A conta bancária precisa ser informada."
                                    << "Frame_LookupBancosDEB";
        // Equal accounts are refused before the credit account is checked for being empty, and
        // focus goes to the debit chooser, not the credit one.
        QTest::newRow("débito = crédito") << false << 1 << 1 << "10"
                                          << "x"
                                          << "A conta bancária de débito não pode ser igual à de crédito."
                                          << "Frame_LookupBancosDEB";
        QTest::newRow("sem crédito") << false << 1 << 0 << "10"
                                     << "x"
                                     << "A conta bancária precisa ser informada."
                                     << "Frame_LookupBancosCRE";
        QTest::newRow("valor zero") << false << 1 << 2 << "0,00"
                                    << "x"
                                    << "O valor precisa ser informado."
                                    << "frTotal";
        // A negative value gets the same message as zero.
        QTest::newRow("valor negativo") << false << 1 << 2 << "-5"
                                        << "x"
                                        << "O valor precisa ser informado."
                                        << "frTotal";
        // A description of blanks only counts as missing.
        QTest::newRow("sem descrição") << false << 1 << 2 << "10"
                                       << "   "
                                       << "A descrição da transferência precisa ser informada."
                                       << "frNome";
    }
    void regras()
    {
        QFETCH(bool, semData);
        QFETCH(int, deb);
        QFETCH(int, cre);
        QFETCH(QString, valor);
        QFETCH(QString, desc);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        auto f = abre();
        auto* ed = inclusao(f.get());
        // Maps the deb and cre columns: 0 gives -1 (no account), 1 gives caixa, 2 gives banco.
        const int contas[] = {-1, caixa, banco};
        preenche(ed, contas[deb], contas[cre], valor, desc);
        // The date is emptied after the rest is filled, by typing an empty text into its line
        // edit.
        if (semData) digita(ed->frData->lineEdit(), "");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::textos(), QStringList({mensagem}));
        // On failure the report names the widget that has focus, or "-" when there is none.
        QVERIFY2(focoEm(foco),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-"));
        // The typed values stay, ready to be corrected.
        QCOMPARE(ed->MemTable1->state(), TableState::Edit);
        QCOMPARE(ed->frNome->text(), desc);
    }

    void valorAcimaDoLimite()
    {
        auto f = abre();
        auto* ed = inclusao(f.get());
        // 1000000000 is above the 999.999.999,00 ceiling given in the message.
        preenche(ed, caixa, banco, "1000000000", "Grande");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("O valor não pode ser superior a 999.999.999,00."));
        QVERIFY(focoEm("frTotal"));
        // Checking that the success text is absent, not only that the last message is the error,
        // also catches a save followed by a warning.
        QVERIFY(!Mensagens::textos().contains("Inclusão realizada com sucesso."));
        // The rejected value is kept as typed; it is not cut down to the limit.
        QCOMPARE(ed->frTotal->value(), Money::fromInt(1000000000));
    }

    // Other accounts chosen in the edit editor show in the list at once; the cursor stays.
    void alteraMostraNovasContas()
    {
        auto f = abre();
        auto* ed = inclusao(f.get());
        // Two rows go in so the list holds more than one. The edit must then keep the cursor on
        // the chosen row, not on the first one.
        for (const char* d : {"Primeira", "Segunda"}) {
            preenche(ed, caixa, banco, "50", d);
            clica(ed->BotaoOK);
            QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        }
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "CAIXA");
        // locate moves the list cursor to the row to be edited.
        QVERIFY(f->MemTable1->locate("T12_Obs1", "Segunda"));
        const int numero = f->MemTable1->fieldByName("T12_NumTransf")->asInteger();
        const int linhas = f->MemTable1->recordCount();
        clica(f->BotaoAltera);
        auto* alt = qobject_cast<TFormT12_TRANSF_Altera*>(f->editorAtual());
        QVERIFY(alt);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Alteração"));
        QCOMPARE(alt->vNumero, QString::number(numero));
        QCOMPARE(alt->frNumero->value(), numero);
        // The transfer number is shown but cannot be changed.
        QVERIFY(!alt->frNumero->isEnabled());
        QVERIFY(focoEm("frData"));
        // While the editor is open, the list table holds only the row being edited. After saving
        // it goes back to the count taken before the edit.
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QCOMPARE(alt->Frame_LookupBancosDEB->frLookupBanco->keyValue(), qint64(caixa));
        // The edit offers every account, the deactivated ones too.
        QVERIFY(alt->Frame_LookupBancosDEB->MemBanco->lookup("T10_NumBanco", inativo, "T10_Banco").isValid());

        // The credit account is set to the debit one to trigger the refusal. The split stays open
        // with the values kept.
        alt->Frame_LookupBancosCRE->frLookupBanco->setKeyValue(caixa);
        clica(alt->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("A conta bancária de débito não pode ser igual à de crédito."));
        QVERIFY(focoEm("Frame_LookupBancosDEB"));
        QVERIFY(f->splitAberto());

        // Both new accounts are outside the working branch: poupanca is in branch 0 and
        // outraFilial in the second branch. Their names must still appear in the list row without
        // a new search.
        alt->Frame_LookupBancosDEB->frLookupBanco->setKeyValue(poupanca);
        alt->Frame_LookupBancosCRE->frLookupBanco->setKeyValue(outraFilial);
        digita(alt->frTotal, "75,10");
        clica(alt->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        QVERIFY(!f->splitAberto());
        // Same row count and same transfer number: the cursor stayed on the edited row.
        QCOMPARE(f->MemTable1->recordCount(), linhas);
        QCOMPARE(f->MemTable1->fieldByName("T12_NumTransf")->asInteger(), numero);
        QCOMPARE(f->MemTable1->fieldByName("BancoDeb")->asString(), QString("POUPANCA"));
        QCOMPARE(f->MemTable1->fieldByName("BancoCre")->asString(), QString("BANCO FILIAL DOIS"));

        // What the server keeps.
        pesquisa(f.get(), QString::number(numero));
        // Searching by the number reads the row again, so these values come from the server and
        // not from the edited copy.
        QCOMPARE(f->MemTable1->fieldByName("T12_NumBanco_D")->asInteger(), poupanca);
        QCOMPARE(f->MemTable1->fieldByName("T12_NumBanco_C")->asInteger(), outraFilial);
        QCOMPARE(f->MemTable1->fieldByName("T12_Total")->asMoney(), Money::fromUnits(751000));
    }

    // Esc discards what was typed in the edit editor.
    void escDescarta()
    {
        auto f = abre();
        // This relies on transfers saved by earlier slots, since this slot adds none.
        pesquisa(f.get(), "CAIXA");
        QVERIFY(f->MemTable1->recordCount() > 0);
        const QString antes = f->MemTable1->fieldByName("T12_Obs1")->asString();
        clica(f->BotaoAltera);
        auto* alt = qobject_cast<TFormT12_TRANSF_Altera*>(f->editorAtual());
        digita(alt->frNome, "Descartada");
        // Esc is sent to the list form, not to the editor, and still closes the split without
        // saving.
        QTest::keyClick(f.get(), Qt::Key_Escape);
        QVERIFY(!f->splitAberto());
        QCOMPARE(f->MemTable1->fieldByName("T12_Obs1")->asString(), antes);
    }

    void exclui()
    {
        auto f = abre();
        auto* ed = inclusao(f.get());
        // The debit account is banco, so the "BANCO DO" search finds the new row by the start of
        // that name.
        preenche(ed, banco, poupanca, "9,99", "Para excluir");
        clica(ed->BotaoOK);
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "BANCO DO");
        QVERIFY(f->MemTable1->locate("T12_Obs1", "Para excluir"));
        const QString numero = f->MemTable1->fieldByName("T12_NumTransf")->asString();
        // The queued answer is used by the next question, which is the delete confirmation.
        Mensagens::responde(mrNo);
        clica(f->BotaoExclui);
        QVERIFY2(Mensagens::ultima().startsWith("Confirma a exclusão da transferência ?\n"), qPrintable(Mensagens::ultima()));
        // The confirmation shows the amount with the currency prefix, set off by " - " on both
        // sides.
        QVERIFY2(Mensagens::ultima().contains(" - R$ 9,99 - "), qPrintable(Mensagens::ultima()));
        // The confirmation's default button is No, so pressing Enter does not delete.
        QVERIFY(Mensagens::exibidas().last().padraoNao);
        // Answering No keeps the row in the list.
        QVERIFY(f->MemTable1->locate("T12_NumTransf", numero.toInt()));

        // The only row of a search: deleting it searches again, which finds nothing.
        pesquisa(f.get(), numero);
        QCOMPARE(f->MemTable1->recordCount(), 1);
        // Cleared so the count below sees only the messages from this delete: the confirmation
        // alone, with no success message after it.
        Mensagens::limpa();
        Mensagens::responde(mrYes);
        clica(f->BotaoExclui);
        QCOMPARE(Mensagens::textos().size(), 1);
        QVERIFY(Mensagens::textos().first().startsWith("Confirma a exclusão da transferência ?\n"));
        QVERIFY(f->LblPesq->isVisible());
        QCOMPARE(f->MemTable1->recordCount(), 0);

        // Nothing selected.
        Mensagens::limpa();
        // After the only row is gone, deleting again reports that nothing is selected.
        clica(f->BotaoExclui);
        QCOMPARE(Mensagens::ultima(), QString("Não há item selecionado para ser excluído."));
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstTransferencias)
#include "tst_finance_transf.moc"
