// The browse and editor templates through the client register (and the supplier register where it
// differs), against a real server.
#include "registers_ajuda.h"

#include "core/Acoes.h"
#include "app/MainFrame.h"
#include "registers/FormModal.Consultas1.h"
#include "registers/Frame.LookupClient.h"
#include "registers/T04_CLIENT.Altera.h"
#include "registers/T04_CLIENT.Exclui.h"
#include "registers/T04_CLIENT.Inclui.h"
#include "registers/T05_FORNEC.Exclui.h"
#include "registers/T05_FORNEC.Inclui.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QPointer>
#include <QAction>
#include <QHeaderView>

using namespace orv;
using namespace orv::teste;

// Qt Test runs these private slots in declaration order against one server, and later slots rely
// on rows saved by earlier ones (CLI ALFA, BETA and GAMA, then the renamed CLI BETA NOVO).
// Reordering, skipping or adding slots that save CLI rows changes the expected lists and counts.
class TstClientes : public QObject {
    Q_OBJECT
    SessaoTeste sessao;

    // Inserts clients through the insert editor of a fresh browse form.
    void incluiClientes(const QList<QPair<QString, QString>>& nomesTelefones)
    {
        // The form is owned by a unique_ptr, so it is deleted when the helper returns, including
        // when a failing QVERIFY returns early from it.
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        clica(f->BotaoInclui);
        // qobject_cast yields null if the open editor is of another type, which the QVERIFY below
        // reports instead of crashing.
        auto* ed = qobject_cast<TFormT04_CLIENT_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        for (const auto& [nome, fone] : nomesTelefones) {
            // The log is cleared before each save so that the check after OK reads the message
            // from this save only.
            Mensagens::limpa();
            digita(ed->frNome, nome);
            digita(ed->campos.frTelefone1, fone);
            // One editor takes every pair, which depends on the editor blanking itself after a
            // successful insert, as incluiDuasVezes checks.
            clica(ed->BotaoOK);
            QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        }
    }

private slots:
    void initTestCase()
    {
        // A failure here stops the whole run and prints the session's error text.
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        // The test waits for both lookup tables because later checks count client rows and look up
        // the new supplier in them.
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemFornec_Look});
        QVERIFY(DM->MemCliente_Look->active());
    }
    // Runs before every slot, so each test starts with an empty message log.
    void init() { Mensagens::limpa(); }

    void pesquisaSemFiltroERecusada()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        QCOMPARE(f->objectName(), QString("FormT04_CLIENT_Exclui"));
        QCOMPARE(f->Label1->text(), QString("Informe as iniciais do cliente"));
        // A filter made only of spaces is refused like an empty one.
        pesquisa(f.get(), "   ");
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o filtro a ser pesquisado"));
        // On refusal nothing was queried: the grid and the no-result label stay hidden and the
        // table is never opened.
        QVERIFY(f->DBGrid1->isHidden());
        QVERIFY(f->LblPesq->isHidden());
        QVERIFY(!f->MemTable1->active());
    }

    // Two saves in a row create two records; the second starts blank with the defaults.
    void incluiDuasVezes()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        // Counting the lookup table now lets the check at the end prove that both saves reached
        // it.
        const int antes = DM->MemCliente_Look->recordCount();
        clica(f->BotaoInclui);
        QVERIFY(f->splitAberto());
        QCOMPARE(f->PanelSplitCaption->text(), QString("Inclusão"));
        auto* ed = qobject_cast<TFormT04_CLIENT_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        QCOMPARE(ed->campos.LabelCNPJ->text(), QString("CNPJ"));
        QVERIFY(ed->campos.frPJuridica->isChecked());
        // The branch key starts at 0, and the saved row keeps T04_NumFilial 0, as checked after
        // the search below.
        QCOMPARE(ed->campos.FrameLookupFilial->frLookupFilial->keyValue(), qint64(0));

        digita(ed->frNome, "cli alfa");
        // Letters typed into the name come out upper case. The email is lowered in the same way.
        QCOMPARE(ed->frNome->text(), QString("CLI ALFA"));
        digita(ed->campos.frCNPJ, "111.111.111-11"); // a CPF with the legal-person box checked
        digita(ed->campos.frEmail, "Alfa@Empresa.COM");
        QCOMPARE(ed->campos.frEmail->text(), QString("alfa@empresa.com"));
        digita(ed->campos.frTelefone1, "3333");
        // This save succeeds, so a CPF-shaped number is accepted even with the legal-person box
        // checked.
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        // After a successful insert the editor starts a new blank row: key 0, empty fields and the
        // box checked again.
        QCOMPARE(ed->frNome->text(), QString());
        QCOMPARE(ed->campos.frEmail->text(), QString());
        QCOMPARE(ed->MemTable1->fieldByName("T04_NumCliente")->asInteger(), 0);
        QVERIFY(ed->campos.frPJuridica->isChecked());

        // The person type switches the captions and moves on to the tax number.
        clica(ed->campos.frPJuridica);
        QCOMPARE(ed->campos.LabelCNPJ->text(), QString("CPF"));
        QCOMPARE(ed->campos.LabelInscricao->text(), QString("Identidade"));
        // Focus goes to the tax-number field so the user can type the matching document.
        QVERIFY(ed->campos.frCNPJ->hasFocus());
        digita(ed->frNome, "cli beta");
        digita(ed->campos.frCNPJ, "11.222.333/0001-81"); // a CNPJ with the box unchecked
        digita(ed->campos.frTelefone1, "1111");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QCOMPARE(DM->MemCliente_Look->recordCount(), antes + 2);

        // The list is untouched; the next search shows both.
        QVERIFY(!f->MemTable1->active());
        // The panel is closed before searching so the list is refreshed from the server.
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "CLI");
        QVERIFY(f->DBGrid1->isVisible());
        // The "CLI" prefix matches both new rows, which come back in ascending name order.
        QCOMPARE(coluna(*f->MemTable1, "T04_Cliente"), QStringList({"CLI ALFA", "CLI BETA"}));
        f->MemTable1->first();
        QCOMPARE(f->MemTable1->fieldByName("T04_NumFilial")->asInteger(), 0);
        QCOMPARE(f->MemTable1->fieldByName("T04_Email")->asString(), QString("alfa@empresa.com"));
        QVERIFY(f->MemTable1->fieldByName("T04_PJuridica")->asBoolean());
        // After a search that returns rows, focus moves to the grid.
        QVERIFY(f->DBGrid1->hasFocus());
    }

    void pesquisaSemResultado()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "NINGUEM");
        QVERIFY(f->DBGrid1->isHidden());
        QVERIFY(f->LblPesq->isVisible());
        QCOMPARE(f->LblPesq->text(), QString("Não existem registros que atendam ao filtro solicitado."));
        // With no rows, focus returns to the filter so the user can type again.
        QVERIFY(f->frFiltro->hasFocus());
        // Without a selected row, edit and delete only warn, and the editor panel never opens.
        clica(f->BotaoAltera);
        QCOMPARE(Mensagens::ultima(), QString("Não há item selecionado para ser alterado."));
        QVERIFY(!f->splitAberto());
        clica(f->BotaoExclui);
        QCOMPARE(Mensagens::ultima(), QString("Não há item selecionado para ser excluído."));
    }

    // The first title click sorts descending by that column, the next (any column) ascending.
    void ordenaPeloTitulo()
    {
        // This adds a third client, so the phones are ALFA 3333, BETA 1111 and GAMA 2222.
        incluiClientes({{"CLI GAMA", "2222"}});
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "CLI");
        QCOMPARE(f->MemTable1->recordCount(), 3);
        auto* h = f->DBGrid1->horizontalHeader();
        // The click lands 5 pixels inside the first header section. Descending by name gives GAMA,
        // BETA, ALFA, with the cursor moved back to row 0.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(coluna(*f->MemTable1, "T04_Cliente"), QStringList({"CLI GAMA", "CLI BETA", "CLI ALFA"}));
        QCOMPARE(f->MemTable1->recNo(), 0);
        // A click on the phone column sorts ascending: 1111 (BETA), 2222 (GAMA), 3333 (ALFA).
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(coluna(*f->MemTable1, "T04_Telefone1"), QStringList({"1111", "2222", "3333"}));
        // A second click on the same column turns the order descending, so the direction
        // alternates with every click.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(coluna(*f->MemTable1, "T04_Telefone1"), QStringList({"3333", "2222", "1111"}));
        // The grid's first cell shows ALFA, the 3333 row, which proves the view follows the
        // table's new order.
        QCOMPARE(f->DBGrid1->model()->index(0, 0).data().toString(), QString("CLI ALFA"));
    }

    // Each row breaks a single check. The other inputs pass, and the checks come in the order
    // name, tax number, email, branch.
    void validacao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("filial");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // foco holds the objectName of the widget that must have focus after the refusal.
        QTest::newRow("nome") << "  " << "" << "" << 0 << "É necessário informar o nome do cliente." << "frNome";
        QTest::newRow("cpf") << "X" << "111.111.111-12" << "" << 0 << "O CNPJ ou CPF informado não é válido."
                             << "frCNPJ";
        QTest::newRow("cnpj 13 digitos") << "X" << "1122233300018" << "" << 0
                                         << "O CNPJ ou CPF informado não é válido." << "frCNPJ";
        // A valid CNPJ gets past the tax check, so the email is the first value to fail.
        QTest::newRow("email") << "X" << "11.222.333/0001-81" << "a@b.com" << 0 << "O email informado não é válido."
                               << "frEmail";
        QTest::newRow("filial") << "X" << "" << "a@bc.d" << -1 << "É necessário informar a filial/empresa."
                                << "frLookupFilial";
    }
    void validacao()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cnpj);
        QFETCH(QString, email);
        QFETCH(int, filial);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT04_CLIENT_Inclui*>(f->editorAtual());
        // The count is taken after the editor opens, so it covers only what a refused save might
        // add.
        const int antes = DM->MemCliente_Look->recordCount();
        digita(ed->frNome, nome);
        digita(ed->campos.frCNPJ, cnpj);
        digita(ed->campos.frEmail, email);
        // The branch key is set directly, because typing cannot produce -1.
        ed->campos.FrameLookupFilial->frLookupFilial->setKeyValue(filial);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), mensagem);
        // The message must be shown as an error, not only carry the right text.
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
        // On failure the output names the widget that actually had focus, or "nenhum".
        QVERIFY2(focoEm(foco), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                       : QString("nenhum")));
        // The input stays, the row is editable again, nothing reached the lookup table.
        QCOMPARE(ed->campos.frCNPJ->text(), cnpj);
        QCOMPARE(ed->MemTable1->state(), TableState::Edit);
        QCOMPARE(DM->MemCliente_Look->recordCount(), antes);
    }

    // Editing a row, saving and returning leaves the cursor on it, with the saved values.
    void alteraERetorna()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "CLI");
        // In ascending name order, row 1 is CLI BETA.
        f->MemTable1->setRecNo(1);
        const int chave = f->MemTable1->fieldByName("T04_NumCliente")->asInteger();
        clica(f->BotaoAltera);
        QCOMPARE(f->PanelSplitCaption->text(), QString("Alteração"));
        auto* ed = qobject_cast<TFormT04_CLIENT_Altera*>(f->editorAtual());
        QVERIFY(ed);
        // While editing, the list is filtered to the one row and held in Edit state.
        QVERIFY(f->MemTable1->filtered());
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QCOMPARE(f->MemTable1->state(), TableState::Edit);
        QCOMPARE(ed->frNome->text(), QString("CLI BETA"));
        QCOMPARE(ed->campos.LabelCNPJ->text(), QString("CPF")); // saved as a natural person
        QVERIFY(ed->frNome->hasFocus());
        digita(ed->frNome, "CLI BETA NOVO");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        QVERIFY(!f->splitAberto());
        // Saving removes the filter, restores all three rows and keeps the cursor on the edited
        // key.
        QVERIFY(!f->MemTable1->filtered());
        QCOMPARE(f->MemTable1->recordCount(), 3);
        QCOMPARE(f->MemTable1->fieldByName("T04_NumCliente")->asInteger(), chave);
        QCOMPARE(f->MemTable1->fieldByName("T04_Cliente")->asString(), QString("CLI BETA NOVO"));
        // The grid's current row is checked against the table so that both point at the same
        // record.
        QCOMPARE(f->DBGrid1->currentIndex().row(), f->MemTable1->recNo());
        QCOMPARE(DM->MemCliente_Look->lookup("T04_NumCliente", chave, "T04_Cliente").toString(),
                 QString("CLI BETA NOVO"));
        // The server has it too.
        MemTable t;
        // A fresh table reads the row from the server, independent of the form's cache.
        ConsultaDados(t, 4, "CLI BETA", true, "teste");
        QCOMPARE(coluna(t, "T04_Cliente"), QStringList({"CLI BETA NOVO"}));
    }

    void escDescarta()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "CLI");
        // Row 0 is CLI ALFA.
        f->MemTable1->setRecNo(0);
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT04_CLIENT_Altera*>(f->editorAtual());
        digita(ed->frNome, "RASCUNHO");
        // Typing writes straight into the list row, so Esc has to undo this change.
        QCOMPARE(f->MemTable1->fieldByName("T04_Cliente")->asString(), QString("RASCUNHO"));
        QTest::keyClick(ed->frNome, Qt::Key_Escape);
        QVERIFY(!f->splitAberto());
        QCOMPARE(f->MemTable1->state(), TableState::Browse);
        QVERIFY(!f->MemTable1->filtered());
        // After Esc the original names are back in ascending order.
        QCOMPARE(coluna(*f->MemTable1, "T04_Cliente"), QStringList({"CLI ALFA", "CLI BETA NOVO", "CLI GAMA"}));
        // Esc with the panel closed closes the form.
        QPointer<TFormT04_CLIENT_Exclui> p = f.release();
        QTest::keyClick(p->frFiltro, Qt::Key_Escape);
        // QTRY_VERIFY polls, because the close may happen after the key event returns.
        QTRY_VERIFY(!p || !p->isVisible());
        // This deletes the form if it still exists. Deleting a null pointer does nothing.
        delete p.data();
    }

    // Saving a record as deactivated takes it out of the choosers opened afterwards.
    void desativaSaiDosChoosers()
    {
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "CLI GAMA");
        const int chave = f->MemTable1->fieldByName("T04_NumCliente")->asInteger();
        // The client must be in the lookup table before it is deactivated, or the check below
        // would prove nothing.
        QVERIFY(DM->MemCliente_Look->lookup("T04_NumCliente", chave, "T04_Cliente").isValid());
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT04_CLIENT_Altera*>(f->editorAtual());
        clica(ed->frDesativado);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        // Saving with the box checked removes the row from the shared lookup table.
        QVERIFY(!DM->MemCliente_Look->lookup("T04_NumCliente", chave, "T04_Cliente").isValid());
        TFrame_LookupClient frame;
        frame.AtivaFiltro("1", "Altera");
        // A newly built chooser frame does not offer the key either.
        QVERIFY(!frame.MemCliente->lookup("T04_NumCliente", chave, "T04_Cliente").isValid());
        // Still listed by the browse form (deactivated records are searched too).
        pesquisa(f.get(), "CLI GAMA");
        QCOMPARE(f->MemTable1->recordCount(), 1);
        QVERIFY(f->MemTable1->fieldByName("T04_Desativado")->asBoolean());
    }

    void exclui()
    {
        // Both clients are saved without a phone.
        incluiClientes({{"DEL UM", ""}, {"DEL DOIS", ""}});
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "DEL");
        QCOMPARE(f->MemTable1->recordCount(), 2);
        // In ascending name order, row 0 is DEL DOIS and row 1 is DEL UM.
        f->MemTable1->setRecNo(1); // DEL UM
        // The queued answer is used for the next question, and "No" leaves both rows in place.
        Mensagens::responde(mrNo);
        clica(f->BotaoExclui);
        // What is deleted is named under the question, whose default answer is "Não".
        QCOMPARE(Mensagens::ultima(), QString("Confirma a exclusão ?\nDEL UM"));
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Confirmacao);
        QVERIFY(Mensagens::exibidas().last().padraoNao);
        QCOMPARE(f->MemTable1->recordCount(), 2);

        // A deletion the server refuses keeps the row.
        const int chave = f->MemTable1->fieldByName("T04_NumCliente")->asInteger();
        // Deleting the row on the server first, with its stored version, makes the form's own
        // delete of the same key fail.
        ExcluiDados(chave, 4, "teste", f->MemTable1->fieldByName("T04_Versao")->asLargeInt());
        Mensagens::limpa();
        Mensagens::responde(mrYes);
        clica(f->BotaoExclui);
        // The error text starts with a fixed sentence and a carriage return and ends with the
        // form's name.
        QVERIFY2(Mensagens::ultima().startsWith("Ocorreu um erro na exclusão dos dados no servidor\r"),
                 qPrintable(Mensagens::ultima()));
        QVERIFY(Mensagens::ultima().endsWith("  -  FormT04_CLIENT_Exclui"));
        QCOMPARE(f->MemTable1->recordCount(), 2);
        // After the failure the row stays and focus returns to the filter.
        QVERIFY(f->frFiltro->hasFocus());

        // Accepted: the row goes; deleting the last one searches again.
        f->MemTable1->first(); // DEL DOIS
        Mensagens::responde(mrYes);
        clica(f->BotaoExclui);
        // Only the refused DEL UM row remains in the list.
        QCOMPARE(f->MemTable1->recordCount(), 1);
        // A new search for DEL DOIS finds nothing, which confirms it was deleted on the server.
        pesquisa(f.get(), "DEL DOIS");
        QVERIFY(f->LblPesq->isVisible());
    }

    void exclusaoDoUltimoPesquisaDeNovo()
    {
        // UNICO is the only row that its search returns.
        incluiClientes({{"UNICO", ""}});
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "UNICO");
        Mensagens::responde(mrYes);
        clica(f->BotaoExclui);
        // Deleting the only row empties the table, shows the no-result label and hides the grid,
        // without a manual search.
        QVERIFY(f->MemTable1->isEmpty());
        QVERIFY(f->LblPesq->isVisible());
        QVERIFY(f->DBGrid1->isHidden());
    }

    // A user whose edit and delete rights are denied may insert but not search.
    void direitosNegados()
    {
        // The table has one column, T02_Acao, holding each action's text. It is filled with the
        // two rights named by the comment above.
        MemTable acessos;
        acessos.addField("T02_Acao", FieldType::String, 60);
        acessos.open();
        for (const char* nome : {"CAD_Clientes_Alt", "CAD_Clientes_Exc"}) {
            acessos.append();
            acessos.fieldByName("T02_Acao")->setAsString(Acao(nome)->text());
            acessos.post();
        }
        AplicaAcessos(acessos);
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        // Enabling every action after the form is open still leaves the denied buttons off, so the
        // rights take precedence.
        HabilitaTodasAcoes();
        QVERIFY(f->BotaoInclui->isEnabled());
        QVERIFY(!f->BotaoAltera->isEnabled());
        QVERIFY(!f->BotaoExclui->isEnabled());
        // With both rights denied, the search button is disabled as well.
        QVERIFY(!f->BotaoFiltrar->isEnabled());
        // Only the edit right left: searching is allowed again.
        acessos.first();
        // Removing the first record, the edit right, leaves only the delete right in the list.
        acessos.deleteRecord();
        AplicaAcessos(acessos);
        // A second form is opened so the new rights are applied. Both forms stay alive until the
        // slot ends.
        std::unique_ptr<TFormT04_CLIENT_Exclui> g(abreCadastro<TFormT04_CLIENT_Exclui>());
        HabilitaTodasAcoes();
        QVERIFY(g->BotaoAltera->isEnabled());
        QVERIFY(!g->BotaoExclui->isEnabled());
        QVERIFY(g->BotaoFiltrar->isEnabled());
    }

    // The menu opens the register in a tab; opening it again only activates the tab; closing the
    // form closes the tab.
    void abreNaAbaDoMenu()
    {
        TFrameMenu menu;
        menu.resize(1000, 700);
        menu.show();
        // The tab count is read first because the menu may already have tabs open.
        const int abas = menu.PageControl1->count();
        QWidget* f = menu.MostrarFormulario("TFormT04_CLIENT_Exclui", "Clientes");
        QVERIFY(qobject_cast<TFormT04_CLIENT_Exclui*>(f));
        QCOMPARE(menu.PageControl1->count(), abas + 1);
        // A second request returns the same widget and adds no tab.
        QCOMPARE(menu.MostrarFormulario("TFormT04_CLIENT_Exclui", "Clientes"), f);
        QCOMPARE(menu.PageControl1->count(), abas + 1);
        // The close button is looked up by its object name on the form inside the tab.
        clica(f->findChild<QPushButton*>("BotaoFechar"));
        // QTRY_COMPARE waits, because the tab may be removed after the click has returned.
        QTRY_COMPARE(menu.PageControl1->count(), abas);
    }

    // Closing the main window with a register still open releases both cleanly.
    void menuLiberadoComFormularioAberto()
    {
        // The menu is created on the heap so it can be deleted explicitly while the form is still
        // open.
        auto* menu = new TFrameMenu;
        menu->show();
        QPointer<QWidget> f = menu->MostrarFormulario("TFormT04_CLIENT_Exclui", "Clientes");
        QVERIFY(f);
        delete menu;
        // The QPointer becomes null once the form is destroyed, which shows that deleting the menu
        // also destroyed the form.
        QVERIFY(!f);
    }

    // The modal query dialog: a search with rows shows OK; Esc leaves the table closed.
    void consultaModal()
    {
        // This local subclass makes the dialog searchable and has it query clients by the typed
        // filter.
        struct Consulta : TFormModal_Consultas1 {
            bool temPesquisa() const override { return true; }
            void Pesquisa() override { ConsultaDados(*MemTable1, 4, frFiltro->text(), true, "FormModal_Consultas1"); }
        } d;
        d.DBGrid1->setColumns({{"T04_Cliente", "Nome do Cliente", 300}});
        d.show();
        // The test waits until the window is exposed so that later clicks and keys reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        digita(d.frFiltro, "NINGUEM");
        clica(d.BotaoFiltrar);
        // With no rows, the dialog shows the no-result label and keeps OK hidden.
        QVERIFY(d.LblPesq->isVisible());
        QVERIFY(d.BotaoOK->isHidden());
        digita(d.frFiltro, "CLI");
        clica(d.BotaoFiltrar);
        QVERIFY(d.BotaoOK->isVisible());
        // The count is at least 2 rather than exact, because earlier slots leave a varying number
        // of CLI rows.
        QVERIFY(d.MemTable1->recordCount() >= 2);
        d.MemTable1->last(); // past the end: the close re-seats it on the last row
        clica(d.BotaoOK);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // After OK the cursor sits on a row, not past the end.
        QVERIFY(!d.MemTable1->eof());
        d.show();
        // Esc rejects the dialog and closes its table.
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.MemTable1->active());
    }

    // A record saved twice from the list needs no new search (the row counts its version); when
    // another user saved it after it was listed, the save is refused with the server's text and
    // the editor stays open with what was typed.
    void alteracaoSobreCopiaAntiga()
    {
        incluiClientes({{"COPIA ANTIGA", ""}});
        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        pesquisa(f.get(), "COPIA ANTIGA");
        QCOMPARE(f->MemTable1->recordCount(), 1);
        // Two saves in a row from the same listed copy both succeed without a new search.
        for (const QString& nome : {QString("COPIA ANTIGA UM"), QString("COPIA ANTIGA DOIS")}) {
            Mensagens::limpa();
            clica(f->BotaoAltera);
            auto* ed = qobject_cast<TFormT04_CLIENT_Altera*>(f->editorAtual());
            QVERIFY(ed);
            digita(ed->frNome, nome);
            clica(ed->BotaoOK);
            QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        }
        MemTable outro;
        // A separate table loads the same record, changes the city and saves it to the server, as
        // another user would.
        ConsultaDados(outro, 4, "COPIA ANTIGA", true, "teste");
        outro.edit();
        outro.fieldByName("T04_Cidade")->setAsString("OUTRA CIDADE");
        outro.post();
        GravaDados(outro, 4, "teste", true);

        Mensagens::limpa();
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT04_CLIENT_Altera*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "COPIA ANTIGA TRES");
        clica(ed->BotaoOK);
        // contains() is used because the server's sentence may be wrapped in other text.
        QVERIFY2(Mensagens::ultima().contains(
                     "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar."),
                 qPrintable(Mensagens::ultima()));
        // After the refusal the panel stays open and the typed name is kept.
        QVERIFY(f->splitAberto());
        QCOMPARE(ed->frNome->text(), QString("COPIA ANTIGA TRES"));
        MemTable t;
        ConsultaDados(t, 4, "COPIA ANTIGA", true, "teste");
        // The server still holds the second saved name and the other user's city, so the refused
        // save changed nothing.
        QCOMPARE(coluna(t, "T04_Cliente"), QStringList({"COPIA ANTIGA DOIS"}));
        QCOMPARE(coluna(t, "T04_Cidade"), QStringList({"OUTRA CIDADE"}));
    }

    // Suppliers: same design, their own texts; the supplier search needs a filter too.
    void fornecedores()
    {
        std::unique_ptr<TFormT05_FORNEC_Exclui> f(abreCadastro<TFormT05_FORNEC_Exclui>());
        QCOMPARE(f->Label1->text(), QString("Informe as iniciais do fornecedor"));
        QCOMPARE(f->definicao().rotina, QString("Fornecedores"));
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT05_FORNEC_Inclui*>(f->editorAtual());
        // The supplier editor has company-name and contact fields but no birth-date field.
        QVERIFY(ed && ed->campos.frRazaoSocial && ed->campos.frContato && !ed->campos.frDataNasc);
        digita(ed->frNome, "FORN UM");
        // Eleven unformatted digits are refused, with the supplier's own wording, "CPF ou CNPJ".
        digita(ed->campos.frCNPJ, "12345678901");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("O CPF ou CNPJ informado não é válido."));
        QVERIFY(focoEm("frCNPJ"));
        // Once the tax number is cleared, the save succeeds, so an empty tax number is accepted.
        digita(ed->campos.frCNPJ, "");
        digita(ed->campos.frRazaoSocial, "FORNECEDOR UM LTDA");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "FORN");
        // The company name is read from the listed row.
        QCOMPARE(coluna(*f->MemTable1, "T05_RazaoSocial"), QStringList({"FORNECEDOR UM LTDA"}));
        // The new supplier's key must also appear in the shared supplier lookup table.
        QVERIFY(DM->MemFornec_Look->lookup("T05_NumFornec", f->MemTable1->fieldByName("T05_NumFornec")->asInteger(),
                                            "T05_Fornecedor")
                    .isValid());
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstClientes)
#include "tst_registers_clientes.moc"
