// Branches, account groups, chart of accounts, bank accounts and cost centres against a real
// server: their texts, defaults, validation orders and the lookup tables kept in step.
#include "registers_ajuda.h"

#include "registers/Frame.Dependentes.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/T00_FILIAL.Altera.h"
#include "registers/T00_FILIAL.Exclui.h"
#include "registers/T08_GRUPOS.Exclui.h"
#include "registers/T08_GRUPOS.Inclui.h"
#include "registers/T09_PLACON.Altera.h"
#include "registers/T09_PLACON.Exclui.h"
#include "registers/T09_PLACON.Inclui.h"
#include "registers/T10_BANCOS.Altera.h"
#include "registers/T10_BANCOS.Exclui.h"
#include "registers/T10_BANCOS.Inclui.h"
#include "registers/T11_CENCUS.Exclui.h"
#include "registers/T11_CENCUS.Inclui.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

using namespace orv;
using namespace orv::teste;

// Slots depend on rows that earlier slots saved. grupos makes TARIFAS MENSAIS and IMPOSTOS, which
// planoDeContas and refreshMantemEscolha look up. centrosDeCusto makes ADMINISTRATIVO, which
// choosersDependentes uses. Qt Test runs the slots in the order they are declared, so that order
// must be kept.
class TstCadastros : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;

    // The caller owns the form through f, so it outlives this call. The result is null if the open
    // editor is not of type E.
    template <class F, class E> E* abreInclusao(std::unique_ptr<F>& f)
    {
        f.reset(abreCadastro<F>());
        clica(f->BotaoInclui);
        return qobject_cast<E*>(f->editorAtual());
    }

    // Enter walks an editor in reading order (rows top to bottom, left to right) and ends on OK,
    // whatever order the register created its controls in: the chart of accounts made its two
    // choosers first, so Enter from the name went up to the branch and then down to the group.
    template <class F, class E> QStringList caminhoDoEnter()
    {
        // The form is local here and is destroyed when the path has been recorded.
        std::unique_ptr<F> f;
        auto* ed = abreInclusao<F, E>(f);
        // A marker is returned instead of failing, since QVERIFY can only be used in a function
        // that returns void.
        if (!ed) return {QStringLiteral("sem editor")};
        ed->frNome->setFocus();
        QStringList caminho;
        // Positions are taken in editor coordinates so controls inside frames can be compared with
        // each other.
        QPoint antes = ed->frNome->mapTo(ed, QPoint(0, 0));
        // No more than 20 presses, so a loop in the focus order cannot hang the test.
        for (int i = 0; i < 20 && ed->focusWidget() != ed->BotaoOK; ++i) {
            QTest::keyClick(ed->focusWidget(), Qt::Key_Return);
            QWidget* w = ed->focusWidget();
            // Climbs from the focused widget to the nearest ancestor named fr or Botao. That way
            // the inner edit of a chooser is recorded under the chooser's name, such as
            // frLookupGrupo.
            for (QWidget* p = w; p && p != ed; p = p->parentWidget())
                if (p->objectName().startsWith(QLatin1String("fr")) ||
                    p->objectName().startsWith(QLatin1String("Botao"))) {
                    caminho << p->objectName();
                    break;
                }
            const QPoint aqui = w->mapTo(ed, QPoint(0, 0));
            // Two controls are on the same row if their y values differ by at most 2 pixels, and
            // then the new one must be further right. Otherwise it must be lower. From (10,40), a
            // move to (200,41) is in order, while a move to (5,30) is marked FORA DE ORDEM.
            const bool emOrdem =
                aqui.y() > antes.y() + 2 || (std::abs(aqui.y() - antes.y()) <= 2 && aqui.x() > antes.x());
            if (!emOrdem) caminho << QStringLiteral("FORA DE ORDEM");
            antes = aqui;
        }
        // Any message means OK was reached with an invalid form. Adding the messages to the path
        // makes the comparison fail and show them.
        if (!Mensagens::textos().isEmpty()) caminho << Mensagens::textos(); // nothing saved on the way
        return caminho;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        // These four lookup tables must be loaded before editors open and before slots read them
        // directly.
        DM->AguardaTabelas({DM->MemGrupo_Look, DM->MemPlano_Look, DM->MemBanco_Look, DM->MemCCusto_Look});
    }
    void init() { Mensagens::limpa(); }

    // Branch 0 is never listed; only the edit button shows; a bad CNPJ is refused.
    void filiais()
    {
        std::unique_ptr<TFormT00_FILIAL_Exclui> f(abreCadastro<TFormT00_FILIAL_Exclui>());
        QVERIFY(f->BotaoInclui->isHidden());
        QVERIFY(f->BotaoExclui->isHidden());
        pesquisa(f.get(), "ZZZ"); // the typed filter is not used
        // At least branch 1 is listed, and each number listed is above 0.
        QVERIFY(f->MemTable1->recordCount() >= 1);
        for (const QString& n : coluna(*f->MemTable1, "T00_NumFilial"))
            QVERIFY(n.toInt() > 0);
        QCOMPARE(f->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Filial / Empresa"));
        // Moves the cursor to branch 1 so that row is the one edited.
        f->MemTable1->locate("T00_NumFilial", 1);
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT00_FILIAL_Altera*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "Matriz Nova");
        QCOMPARE(ed->frNome->text(), QString("Matriz Nova")); // normal case
        // This CNPJ is refused by the check, and focus returns to its field.
        digita(ed->frCNPJ, "11.222.333/0001-82");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("O CNPJ ou CPF informado não é válido."));
        QVERIFY(focoEm("frCNPJ"));
        // An empty CNPJ is accepted.
        digita(ed->frCNPJ, "");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        QVERIFY(!f->splitAberto());
        QCOMPARE(f->MemTable1->fieldByName("T00_NumFilial")->asInteger(), 1);
        QCOMPARE(f->MemTable1->fieldByName("T00_Filial")->asString(), QString("Matriz Nova"));
        // The branch lookup table shows the new name right after saving, with no reload here.
        QCOMPARE(DM->MemFilial_Look->lookup("T00_NumFilial", 1, "T00_Filial").toString(),
                 QString("Matriz Nova"));
    }

    void grupos()
    {
        std::unique_ptr<TFormT08_GRUPOS_Exclui> f;
        auto* ed = abreInclusao<TFormT08_GRUPOS_Exclui, TFormT08_GRUPOS_Inclui>(f);
        QVERIFY(ed);
        QCOMPARE(f->PanelBox->size(), QSize(370, 190));
        QVERIFY(ed->findChildren<QLabel*>().size() >= 5);
        // Saving with no description is refused, and focus stays on the name.
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar a descrição do grupo de contas."));
        QVERIFY(ed->frNome->hasFocus());
        for (const char* g : {"TARIFAS MENSAIS", "IMPOSTOS"}) {
            digita(ed->frNome, g);
            clica(ed->BotaoOK);
            QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        }
        // The new group is in the lookup table right after saving.
        QVERIFY(DM->MemGrupo_Look->locate("T08_Grupo", "IMPOSTOS"));
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), ""); // an empty filter is sent
        QVERIFY(coluna(*f->MemTable1, "T08_Grupo").contains("TARIFAS MENSAIS"));
    }

    // A new account on its defaults is an expense of branch 0; without a group it is refused.
    void planoDeContas()
    {
        std::unique_ptr<TFormT09_PLACON_Exclui> f;
        auto* ed = abreInclusao<TFormT09_PLACON_Exclui, TFormT09_PLACON_Inclui>(f);
        QVERIFY(ed);
        // Defaults: branch 0, the first type and no group.
        QCOMPARE(ed->FrameLookupFilial->frLookupFilial->keyValue(), qint64(0));
        QCOMPARE(ed->frTipo->itemIndex(), 0);
        QCOMPARE(ed->FrameLookupGrupos->frLookupGrupo->keyValue(), qint64(-1));
        digita(ed->frNome, "ENERGIA ELETRICA");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome do grupo do plano de contas."));
        QVERIFY(focoEm("frLookupGrupo"));

        // The branch check comes first.
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(-1);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar a filial/empresa."));
        QVERIFY(focoEm("frLookupFilial"));
        // Choosing a branch clears the group; choosing a group lets it through.
        const qint64 tarifas =
            DM->MemGrupo_Look->lookup("T08_Grupo", "TARIFAS MENSAIS", "T08_NumGrupo").toLongLong();
        ed->FrameLookupGrupos->frLookupGrupo->setKeyValue(tarifas);
        // Setting branch 1 clears the group chosen a moment before, so the group is chosen again
        // after the branch.
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(1);
        QCOMPARE(ed->FrameLookupGrupos->frLookupGrupo->keyValue(), qint64(-1));
        ed->FrameLookupGrupos->frLookupGrupo->setKeyValue(tarifas);
        digita(ed->frObs, "CONTA DE LUZ");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QVERIFY(DM->MemPlano_Look->locate("T09_Plano", "ENERGIA ELETRICA"));
        // Type index 0 is saved as 0.
        QCOMPARE(DM->MemPlano_Look->fieldByName("T09_Tipo")->asInteger(), 0);

        // Another group in the edit editor shows in the list row right after saving.
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "ENERGIA");
        QCOMPARE(coluna(*f->MemTable1, "T08_Grupo"), QStringList({"TARIFAS MENSAIS"}));
        clica(f->BotaoAltera);
        auto* alt = qobject_cast<TFormT09_PLACON_Altera*>(f->editorAtual());
        QVERIFY(alt);
        QCOMPARE(alt->FrameLookupGrupos->frLookupGrupo->keyValue(), tarifas);
        const qint64 impostos =
            DM->MemGrupo_Look->lookup("T08_Grupo", "IMPOSTOS", "T08_NumGrupo").toLongLong();
        alt->FrameLookupGrupos->frLookupGrupo->setKeyValue(impostos);
        clica(alt->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        // The list row shows the new group right after saving, with no new search.
        QCOMPARE(coluna(*f->MemTable1, "T08_Grupo"), QStringList({"IMPOSTOS"}));
    }

    void ordemDoEnter()
    {
        // The chart of accounts is checked for its exact path from the name onwards. The other
        // registers are only checked for reading order and for ending on OK.
        QCOMPARE((caminhoDoEnter<TFormT09_PLACON_Exclui, TFormT09_PLACON_Inclui>()),
                 (QStringList{"frTipo", "frObs", "frLookupGrupo", "BotaoOK"}));
        for (const QStringList& c : {caminhoDoEnter<TFormT08_GRUPOS_Exclui, TFormT08_GRUPOS_Inclui>(),
                                     caminhoDoEnter<TFormT10_BANCOS_Exclui, TFormT10_BANCOS_Inclui>(),
                                     caminhoDoEnter<TFormT11_CENCUS_Exclui, TFormT11_CENCUS_Inclui>()}) {
            // c.value gives an empty string for an empty list, so an empty path fails instead of
            // reading out of range.
            QVERIFY2(!c.contains("FORA DE ORDEM") && c.value(c.size() - 1) == "BotaoOK",
                     qPrintable(c.join(", ")));
        }
    }

    // Tab leaves the list for its buttons, and Enter on one presses it: a clerk never needs the mouse.
    void tabDaListaAosBotoes()
    {
        std::unique_ptr<TFormT08_GRUPOS_Exclui> f(abreCadastro<TFormT08_GRUPOS_Exclui>());
        pesquisa(f.get(), "");
        QVERIFY(f->MemTable1->recordCount() > 0 && f->DBGrid1->isVisible());
        // The form's window must be active, or Qt gives keyboard focus to none of its widgets.
        QApplication::setActiveWindow(f->window());
        f->DBGrid1->setFocus();
        QVERIFY(f->DBGrid1->hasFocus());
        QTest::keyClick(f->DBGrid1, Qt::Key_Tab);
        // Tab from the grid must land on the inclusion button; the message names the widget that
        // has focus instead.
        QVERIFY2(QApplication::focusWidget() == f->BotaoInclui, QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nenhum");
        QTest::keyClick(f->BotaoInclui, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->BotaoAltera));
        // Enter on the focused edit button opens the editor, the same as a click.
        QTest::keyClick(f->BotaoAltera, Qt::Key_Return);
        QVERIFY(f->splitAberto());
    }

    // A new bank account starts in the working branch; branch 0 is not offered.
    void bancos()
    {
        std::unique_ptr<TFormT10_BANCOS_Exclui> f;
        auto* ed = abreInclusao<TFormT10_BANCOS_Exclui, TFormT10_BANCOS_Inclui>(f);
        QVERIFY(ed);
        // The default branch is 1, the working branch set in initTestCase.
        QCOMPARE(ed->FrameLookupFilial->frLookupFilial->keyValue(), qint64(1));
        QVERIFY(!ed->FrameLookupFilial->MemFilial->lookup("T00_NumFilial", 0, "T00_Filial").isValid());
        clica(ed->BotaoOK);
        // With the branch set and no name, the name message comes.
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar os dados da conta bancária."));
        QVERIFY(focoEm("frNome"));
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(-1);
        digita(ed->frNome, "BANCO UM");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar a filial/empresa."));
        QVERIFY(focoEm("frLookupFilial"));
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(1);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QVERIFY(DM->MemBanco_Look->locate("T10_Banco", "BANCO UM"));
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "BANCO");
        // Exactly one row is expected, showing branch 1's name from the lookup table.
        QCOMPARE(coluna(*f->MemTable1, "T00_FILIAL"),
                 QStringList({DM->MemFilial_Look->lookup("T00_NumFilial", 1, "T00_Filial").toString()}));
        // Deactivated in the edit editor: gone from the lookup table.
        clica(f->BotaoAltera);
        auto* alt = qobject_cast<TFormT10_BANCOS_Altera*>(f->editorAtual());
        // The click turns on the deactivated flag.
        clica(alt->frDesativado);
        clica(alt->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Alteração realizada com sucesso."));
        // The deactivated account is removed from the lookup table right after saving.
        QVERIFY(!DM->MemBanco_Look->locate("T10_Banco", "BANCO UM"));
    }

    // A new cost centre belongs to branch 0; with no branch shown the name check comes first.
    void centrosDeCusto()
    {
        std::unique_ptr<TFormT11_CENCUS_Exclui> f;
        auto* ed = abreInclusao<TFormT11_CENCUS_Exclui, TFormT11_CENCUS_Inclui>(f);
        QVERIFY(ed);
        QCOMPARE(ed->FrameLookupFilial->frLookupFilial->keyValue(), qint64(0));
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(-1);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome do centro de custo."));
        QVERIFY(focoEm("frNome"));
        digita(ed->frNome, "ADMINISTRATIVO");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar a filial/empresa."));
        QVERIFY(focoEm("frLookupFilial"));
        // Branch 0 counts as a valid choice here.
        ed->FrameLookupFilial->frLookupFilial->setKeyValue(0);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
        QVERIFY(DM->MemCCusto_Look->locate("T11_CentroCusto", "ADMINISTRATIVO"));
        QCOMPARE(DM->MemCCusto_Look->fieldByName("T11_NumFilial")->asInteger(), 0);
        clica(f->BotaoFecharSplit);
        pesquisa(f.get(), "ADM");
        QCOMPARE(f->MemTable1->recordCount(), 1);
        // A branch 0 row still shows a branch name in the list.
        QVERIFY(!f->MemTable1->fieldByName("T00_Filial")->asString().isEmpty());
    }

    // A branch change clears the dependent choosers and filters them for the new branch.
    void choosersDependentes()
    {
        // The frames are built alone, without a form, to test how they are linked.
        TFrame_LookupFilial filial;
        TFrame_LookupCCusto cc;
        filial.AtivaFiltro(1);
        cc.AtivaFiltro("1", "Inclui");
        // Each pair gives a dependent chooser and the call that filters it again. A change of
        // branch clears the chooser and calls that function with the new branch number as text.
        LigaDependentes(&filial,
                        {{cc.frLookupCCusto, [&](const QString& f) { cc.AtivaFiltro(f, "Inclui"); }}});
        const qint64 adm =
            DM->MemCCusto_Look->lookup("T11_CentroCusto", "ADMINISTRATIVO", "T11_NumCC").toLongLong();
        cc.frLookupCCusto->setKeyValue(adm);
        filial.frLookupFilial->setKeyValue(0);
        QCOMPARE(cc.frLookupCCusto->keyValue(), qint64(-1));
        // For branch 0, both sides of the "or" name branch 0.
        QCOMPARE(cc.MemCCusto->filter(),
                 QString("(T11_NumFilial = 0 or T11_NumFilial = 0) and (not T11_Desativado)"));
        // Branch 0's cost centre is offered in every branch.
        filial.frLookupFilial->setKeyValue(1);
        // After the switch to branch 1, the branch 0 cost centre is still offered.
        QVERIFY(cc.MemCCusto->lookup("T11_NumCC", adm, "T11_CentroCusto").isValid());
        filial.frLookupFilial->setKeyValue(-1);
        // With no branch chosen, the filter names branch 1 and branch 0.
        QCOMPARE(cc.MemCCusto->filter(),
                 QString("(T11_NumFilial = 1 or T11_NumFilial = 0) and (not T11_Desativado)"));
    }

    // The refresh button reloads the lookup table and keeps the choice.
    void refreshMantemEscolha()
    {
        TFrame_LookupGrupos frame;
        frame.AtivaFiltro("1", "Inclui");
        const qint64 impostos =
            DM->MemGrupo_Look->lookup("T08_Grupo", "IMPOSTOS", "T08_NumGrupo").toLongLong();
        frame.frLookupGrupo->setKeyValue(impostos);
        // Calls the button's handler directly instead of clicking it.
        frame.BotaoRefreshGrupoClick();
        QCOMPARE(frame.frLookupGrupo->keyValue(), impostos);
        QCOMPARE(frame.frLookupGrupo->displayText(), QString("IMPOSTOS"));
        // The lookup table is active again after the reload.
        QVERIFY(DM->MemGrupo_Look->active());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstCadastros)
#include "tst_registers_cadastros.moc"
