// The users register, the access rights form and the password change against a real server, and
// the administrator's token lent only to the forms the administrator check opens.
#include "registers_ajuda.h"

#include "app/Main.h"
#include "app/MainFrame.h"
#include "app/T01_USUARI.Login2.h"
#include "core/Acoes.h"
#include "registers/FuncTAB_USUARI.h"
#include "registers/T01_USUARI.Acess1.h"
#include "registers/T01_USUARI.Altera.h"
#include "registers/T01_USUARI.Exclui.h"
#include "registers/T01_USUARI.Inclui.h"
#include "registers/T01_USUARI.Senha1.h"
#include "registers/T04_CLIENT.Exclui.h"
#include "registers/T04_CLIENT.Inclui.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

using namespace orv;
using namespace orv::teste;

class TstUsuarios : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;

    // Signs in with the given credentials without touching the session (false when refused).
    static bool senhaValida(const QString& usuario, const QString& senha)
    {
        // AutenticaUsuario fills the token only on success, so both a refusal that throws and one
        // that leaves the token empty count as a wrong password.
        try {
            QString jwt;
            AutenticaUsuario(usuario, senha, &jwt);
            return !jwt.isEmpty();
        } catch (const std::exception&) {
            return false;
        }
    }

    // Puts the list on the user named 'nome' (after a search with an empty filter).
    static bool seleciona(TModeloCadastro* f, const QString& nome)
    {
        // An empty filter loads every user, so locate can find any name; it returns false when the
        // search left the table closed.
        pesquisa(f, QString());
        return f->MemTable1->active() && f->MemTable1->locate(QStringLiteral("T01_Usuario"), nome);
    }

    // Rows of the server's request history: user number of each write or delete by 'rotina'.
    QList<int> usuariosNoHistorico(const QString& rotina)
    {
        QList<int> r;
        // A connection of its own name keeps this read apart from the default database connection.
        const QString conexao = QStringLiteral("historico");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            db.setDatabaseName(sessao.servidor.banco());
            // If the server's file cannot be opened the caller gets an empty list, so a later
            // .last() on it would fail the test.
            if (!db.open()) return r;
            QSqlQuery q(db);
            // Ordering by id keeps the rows in the order they were written, so the last element is
            // the most recent request.
            q.prepare(QStringLiteral("SELECT num_usuario FROM HISTORICO WHERE rotina = ? ORDER BY id"));
            q.addBindValue(rotina);
            q.exec();
            while (q.next())
                r << q.value(0).toInt();
        }
        // The inner block destroys the database handle and the query first, because removeDatabase
        // expects no live object to be using the connection.
        QSqlDatabase::removeDatabase(conexao);
        return r;
    }

    // Clears a user's denied options the way the access rights form does (one unchecked row).
    static bool liberaTudo(int numUsuario)
    {
        // The fields copy the grid table of the access rights form, so GravaDados receives the
        // shape that form sends.
        MemTable t;
        t.addField(QStringLiteral("Check"), FieldType::Boolean);
        t.addField(QStringLiteral("Categoria"), FieldType::String, 30);
        t.addField(QStringLiteral("Opcao"), FieldType::String, 60);
        t.addField(QStringLiteral("NumUsuario"), FieldType::Integer);
        t.open();
        t.append();
        // An unchecked row saves an empty set of denials for this user.
        t.fieldByName(QStringLiteral("Check"))->setAsBoolean(false);
        t.fieldByName(QStringLiteral("Opcao"))->setAsString(QStringLiteral("Inclusão de Clientes"));
        t.fieldByName(QStringLiteral("NumUsuario"))->setAsInteger(numUsuario);
        t.post();
        // A refused save throws; negadoNaProximaEntrada uses the false result to show that a
        // restricted user cannot lift his own restriction.
        try {
            GravaDados(t, 2, QStringLiteral("teste"), false);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    QStringList negados(int numUsuario)
    {
        MemTable t;
        // Reads the same table 2 that liberaTudo writes, filtered by the user number; the T02_Acao
        // column holds the captions of the denied options.
        ConsultaDados(t, 2, QString::number(numUsuario), false, QStringLiteral("teste"));
        return coluna(t, QStringLiteral("T02_Acao"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // User 1 is the administrator, so a number above 1 shows that a new row was created; MARIA
        // is the user that edicao works on.
        QVERIFY(criaUsuario(QStringLiteral("MARIA"), QStringLiteral("M1")) > 1);
    }
    void init()
    {
        Mensagens::limpa();
        // negadoNaProximaEntrada disables actions through AplicaAcessos, so each test starts with
        // every action enabled again.
        HabilitaTodasAcoes();
    }
    void cleanup()
    {
        // Several tests sign in as another user; signing back in as ADMIN lets the next test write
        // users.
        if (DM->vNumUsuario != 1) QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    }

    void validacao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("obrigatoria");
        QTest::addColumn<QString>("mensagem");
        // etapa is the value FuncTAB_USUARI::vEtapa must hold afterwards: 1 when the name check
        // fails, 2 once the password step has been reached.
        QTest::addColumn<int>("etapa");
        QTest::newRow("sem nome") << "  "
                                  << "X" << true << "É necessário informar o nome do usuário." << 1;
        QTest::newRow("novo sem senha") << "ANA"
                                        << "" << true << "É necessário informar a senha do usuário." << 2;
        // A password made only of spaces is refused even when a password is not required, so it is
        // trimmed before the blank test.
        QTest::newRow("senha em branco")
            << "ANA"
            << "   " << false << "É necessário informar a senha do usuário." << 2;
        // With the password optional, as when editing, an empty one passes with no message.
        QTest::newRow("edição sem senha") << "ANA"
                                          << "" << false << "" << 2;
        QTest::newRow("com senha") << "ANA"
                                   << " A " << true << "" << 2;
    }
    void validacao()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(bool, obrigatoria);
        QFETCH(QString, mensagem);
        QFETCH(int, etapa);
        MemTable t;
        t.addField(QStringLiteral("T01_Usuario"), FieldType::String, 30);
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("T01_Usuario"))->setAsString(nome);
        t.post();
        QString erro;
        // Only Error is caught, so any other exception fails the test instead of being compared as
        // a message.
        try {
            FuncTAB_USUARI::ValidaRegistro(t, senha, obrigatoria);
        } catch (const Error& e) {
            erro = e.message();
        }
        QCOMPARE(erro, mensagem);
        QCOMPARE(FuncTAB_USUARI::vEtapa, etapa);
    }

    // The filter bar stays one band at the top, the same before the first search (no grid, no
    // label) as once the grid shows: caption, prompt, box and button together.
    void barraDeFiltroJunta()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        QVERIFY(f->DBGrid1->isHidden() && f->LblPesq->isHidden());
        const QRect antes = f->Panel2->geometry();
        // Geometries are taken in Panel2 coordinates so that the caption, prompt and box can be
        // compared whatever their parents.
        const auto emPanel2 = [&](QWidget* w) { return QRect(w->mapTo(f->Panel2, QPoint(0, 0)), w->size()); };
        const QRect rotulo = emPanel2(f->Label1), caixa = emPanel2(f->frFiltro),
                    titulo = emPanel2(f->PanelFiltro0);
        QVERIFY2(antes.height() < 120, qPrintable(QString::number(antes.height())));
        // The prompt and the box may be at most 12 pixels apart, which keeps them reading as one
        // band.
        QVERIFY2(caixa.top() - rotulo.bottom() < 12,
                 qPrintable(QStringLiteral("%1 %2").arg(rotulo.bottom()).arg(caixa.top())));
        QVERIFY(titulo.bottom() <= caixa.bottom() + 12);
        pesquisa(f.get(), QString());
        QVERIFY(f->DBGrid1->isVisible());
        // The first search shows the grid and the label; the bar must not grow or move when they
        // appear.
        QCOMPARE(f->Panel2->geometry(), antes);
        QCOMPARE(emPanel2(f->frFiltro), caixa);
    }

    // Enter walks the editor's fields in order and reaches OK last (OK is made by the template
    // before the register's fields), in the users' and the clients' editors alike.
    void enterNosEditores()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT01_USUARI_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        ed->frNome->setFocus();
        QStringList focos;
        // Three Returns starting from the name field must visit password, e-mail and then OK, and
        // saving nothing on the way.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(f->focusWidget(), Qt::Key_Return);
            focos << f->focusWidget()->objectName();
        }
        QCOMPARE(focos, (QStringList{QStringLiteral("frSenha"), QStringLiteral("frEmail"),
                                     QStringLiteral("BotaoOK")}));
        QVERIFY(Mensagens::textos().isEmpty()); // nothing saved on the way

        std::unique_ptr<TFormT04_CLIENT_Exclui> c(abreCadastro<TFormT04_CLIENT_Exclui>());
        clica(c->BotaoInclui);
        auto* ce = qobject_cast<TFormT04_CLIENT_Inclui*>(c->editorAtual());
        QVERIFY(ce);
        // In the clients' editor OK must not follow the name field straight away, although OK is
        // built before the register's fields.
        QCOMPARE(ce->frNome->nextInFocusChain()->objectName() == QLatin1String("BotaoOK"), false);
        QWidget* ultimo = nullptr;
        // Walks the whole focus chain once and keeps the last visible, enabled, tab-focusable
        // widget inside the editor; that widget must be OK.
        for (QWidget* w = ce->nextInFocusChain(); w != ce; w = w->nextInFocusChain())
            if (ce->isAncestorOf(w) && w->isVisibleTo(ce) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                ultimo = w;
        QCOMPARE(ultimo, static_cast<QWidget*>(ce->BotaoOK));
    }

    // The insert editor: refusals keep what was typed; the saved user signs in with the password
    // as typed (scrambled once).
    void novoUsuarioEntra()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        QCOMPARE(f->Label1->text(), QStringLiteral("Informe as iniciais do usuário"));
        QCOMPARE(f->BotaoAcessos->toolTip(), QStringLiteral("Altera as permissões de  acesso do usuário."));
        // Between the delete and print buttons.
        auto* barra = f->Panel1->layout();
        QCOMPARE(barra->indexOf(f->BotaoAcessos), barra->indexOf(f->BotaoExclui) + 1);
        QCOMPARE(barra->indexOf(f->BotaoImprime), barra->indexOf(f->BotaoAcessos) + 1);

        clica(f->BotaoInclui);
        auto* ed = qobject_cast<TFormT01_USUARI_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        // The password field hides what is typed.
        QCOMPARE(ed->frSenha->echoMode(), QLineEdit::Password);
        digita(ed->frNome, "joao");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("É necessário informar a senha do usuário."));
        // After the refusal, focus goes to the field that caused it.
        QVERIFY(ed->frSenha->hasFocus());

        // A name already taken: the server refuses; the typed password stays for the next try.
        digita(ed->frNome, "maria");
        digita(ed->frSenha, "segredo");
        // The field turns typed text to upper case, so "segredo" is stored as "SEGREDO", and that
        // is the password that signs in later.
        QCOMPARE(ed->frSenha->text(), QStringLiteral("SEGREDO"));
        clica(ed->BotaoOK);
        QVERIFY2(Mensagens::ultima().contains(QStringLiteral("Já existe um usuário com este nome.")),
                 qPrintable(Mensagens::ultima()));
        // The server's refusal does not clear the editor, so the next try keeps the typed
        // password.
        QCOMPARE(ed->frSenha->text(), QStringLiteral("SEGREDO"));
        digita(ed->frNome, "joao");
        digita(ed->frEmail, "Joao@Empresa.com");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Inclusão realizada com sucesso."));
        // A successful insert empties the editor, ready for the next user.
        QCOMPARE(ed->frSenha->text(), QString());
        QCOMPARE(ed->frNome->text(), QString());
        QVERIFY(senhaValida(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));

        clica(f->BotaoFecharSplit);
        QVERIFY(seleciona(f.get(), QStringLiteral("JOAO")));
        // The address typed in mixed case comes back in lower case.
        QCOMPARE(f->MemTable1->fieldByName(QStringLiteral("T01_Email"))->asString(),
                 QStringLiteral("joao@empresa.com"));
        // The server never sends a password back.
        QCOMPARE(f->MemTable1->fieldByName(QStringLiteral("T01_Senha"))->asString(), QString());
        QVERIFY(sessao.entra(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
        // The new user signs in with his own number; cleanup signs the administrator back in
        // afterwards.
        QVERIFY(DM->vNumUsuario > 1);
    }

    // The edit editor: an empty password keeps the current one; a typed one replaces it. The
    // administrator has no "Desativado" box.
    void edicao()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        QVERIFY(seleciona(f.get(), QStringLiteral("MARIA")));
        clica(f->BotaoAltera);
        auto* ed = qobject_cast<TFormT01_USUARI_Altera*>(f->editorAtual());
        QVERIFY(ed);
        // The edit editor starts with an empty password; leaving it empty keeps "M1", which is
        // checked below.
        QCOMPARE(ed->frSenha->text(), QString());
        QVERIFY(ed->frDesativado->isVisible());
        digita(ed->frEmail, "maria@x.com.br");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        // A successful edit closes the split editor and leaves the list on the edited row.
        QVERIFY(!f->splitAberto());
        QCOMPARE(f->MemTable1->fieldByName(QStringLiteral("T01_Usuario"))->asString(),
                 QStringLiteral("MARIA"));
        QCOMPARE(f->MemTable1->fieldByName(QStringLiteral("T01_Email"))->asString(),
                 QStringLiteral("maria@x.com.br"));
        QVERIFY(senhaValida(QStringLiteral("MARIA"), QStringLiteral("M1")));

        clica(f->BotaoAltera);
        ed = qobject_cast<TFormT01_USUARI_Altera*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frSenha, "nova2");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        QVERIFY(senhaValida(QStringLiteral("MARIA"), QStringLiteral("NOVA2")));
        // After the change only the new password works.
        QVERIFY(!senhaValida(QStringLiteral("MARIA"), QStringLiteral("M1")));

        // Deactivated: the server refuses her sign-in.
        clica(f->BotaoAltera);
        ed = qobject_cast<TFormT01_USUARI_Altera*>(f->editorAtual());
        // Clicking the box toggles it; the same two clicks below switch her back on, so later
        // tests find MARIA active.
        clica(ed->frDesativado);
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        QVERIFY(f->MemTable1->fieldByName(QStringLiteral("T01_Desativado"))->asBoolean());
        QVERIFY(!senhaValida(QStringLiteral("MARIA"), QStringLiteral("NOVA2")));
        clica(f->BotaoAltera);
        ed = qobject_cast<TFormT01_USUARI_Altera*>(f->editorAtual());
        clica(ed->frDesativado);
        clica(ed->BotaoOK);
        QVERIFY(senhaValida(QStringLiteral("MARIA"), QStringLiteral("NOVA2")));

        // Moves the list to user 1, whose edit editor must hide the box.
        QVERIFY(f->MemTable1->locate(QStringLiteral("T01_NumUsuario"), 1));
        clica(f->BotaoAltera);
        ed = qobject_cast<TFormT01_USUARI_Altera*>(f->editorAtual());
        QVERIFY(ed);
        QVERIFY(ed->frDesativado->isHidden());
    }

    // User 1 can be neither deleted nor restricted; the access rights need a selected user.
    void guardasDoAdministrador()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        clica(f->BotaoAcessos);
        // No search has run yet, so no row is selected; the message is shown as an error.
        QCOMPARE(Mensagens::textos(), QStringList{QStringLiteral("Não há usuário selecionado.")});
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);

        QVERIFY(seleciona(f.get(), QStringLiteral("ADMIN")));
        Mensagens::limpa();
        clica(f->BotaoExclui);
        QCOMPARE(Mensagens::textos(),
                 QStringList{QStringLiteral("O administrador do programa não pode ser excluído.")});
        clica(f->BotaoAcessos);
        // The same refusal for the access rights comes as information rather than as an error.
        QCOMPARE(Mensagens::ultima(),
                 QStringLiteral(
                     "Este usuário é o administrador do programa e não pode ter restrições de acesso."));
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Informacao);
        QVERIFY(senhaValida(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        // A search for the initials "ADM" returns just the administrator.
        pesquisa(f.get(), QStringLiteral("ADM"));
        QCOMPARE(coluna(*f->MemTable1, QStringLiteral("T01_Usuario")), QStringList{QStringLiteral("ADMIN")});
    }

    // The options in category and caption order, unchecked for a user without rows; clicks
    // toggle; "Marcar Todos" / "Desmarcar Todos"; saving keeps the checked ones on the server.
    void acessos()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> f(abreCadastro<TFormT01_USUARI_Exclui>());
        QVERIFY(seleciona(f.get(), QStringLiteral("JOAO")));
        const int joao = f->MemTable1->fieldByName(QStringLiteral("T01_NumUsuario"))->asInteger();

        QStringList esperadas, opcoes, categorias;
        QList<bool> marcas;
        bool vista = false;
        // quandoAbrir registers the callback to run when the named dialog opens, and the dialog is
        // driven from inside that callback; values are handed out through captured variables
        // because the checks run after clica returns.
        quandoAbrir(QStringLiteral("FormT01_USUARI_Acess1"), [&](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Acess1*>(d);
            // vista is set only if the title, the instruction and the user number handed to the
            // dialog all match.
            vista =
                a->windowTitle() == QStringLiteral("Permissões de Acesso") &&
                a->Label1->text() == QStringLiteral("Marque as opções que o usuário NÃO poderá acessar.") &&
                a->vNumUsuario == joao;
            MemTable& t = *a->MemTable1;
            categorias = coluna(t, QStringLiteral("Categoria"));
            opcoes = coluna(t, QStringLiteral("Opcao"));
            for (int i = 0; i < t.recordCount(); ++i)
                marcas << t.valueAt(i, t.fieldIndex(QStringLiteral("Check"))).toBool();
            // A click on any cell of a row toggles it.
            const int linha = opcoes.indexOf(QStringLiteral("Inclusão de Clientes"));
            const int linha2 = opcoes.indexOf(QStringLiteral("Relação dos Usuários"));
            for (int l : {linha, linha2}) {
                // Column 2 shows that a click away from the check box column also toggles the row.
                const QModelIndex i = a->DBGrid1->model()->index(l, 2);
                a->DBGrid1->scrollTo(i);
                QTest::mouseClick(a->DBGrid1->viewport(), Qt::LeftButton, {},
                                  a->DBGrid1->visualRect(i).center());
            }
            // OK saves the two toggled rows as the user's denied options.
            clica(a->BotaoOK);
        });
        clica(f->BotaoAcessos);
        QVERIFY(vista);
        {
            // The listed actions in the table's own text order, category first.
            MemTable ordem;
            ordem.addField(QStringLiteral("Categoria"), FieldType::String, 30);
            ordem.addField(QStringLiteral("Opcao"), FieldType::String, 60);
            ordem.open();
            // Builds the expected list from the definitions marked listada, sorted by the same
            // MemTable index on "Categoria;Opcao", so the form's order is compared with the
            // table's own collation.
            for (const DefinicaoAcao& d : DefinicoesAcoes()) {
                if (!d.listada) continue;
                ordem.append();
                ordem.fieldByName(QStringLiteral("Categoria"))->setAsString(QString::fromUtf8(d.categoria));
                ordem.fieldByName(QStringLiteral("Opcao"))->setAsString(QString::fromUtf8(d.caption));
                ordem.post();
            }
            ordem.setIndexFieldNames(QStringLiteral("Categoria;Opcao"));
            const QStringList c = coluna(ordem, QStringLiteral("Categoria")),
                              o = coluna(ordem, QStringLiteral("Opcao"));
            for (int i = 0; i < c.size(); ++i)
                esperadas << c[i] + QLatin1Char('|') + o[i];
        }
        QStringList vistas;
        for (int i = 0; i < opcoes.size(); ++i)
            vistas << categorias[i] + QLatin1Char('|') + opcoes[i];
        QCOMPARE(vistas, esperadas);
        // Exactly 85 options are listed; the unlisted ones, such as "Consulta de Clientes" and
        // "Inclusão de Usuários", must not show.
        QCOMPARE(vistas.size(), 85);
        // JOAO had no stored rows, so every option came unchecked.
        QVERIFY(!marcas.contains(true));
        QCOMPARE(categorias.first(), QStringLiteral("01 Cadastros"));
        QCOMPARE(categorias.last(), QStringLiteral("88 Ferramentas"));
        QCOMPARE(opcoes.last(), QStringLiteral("Dashboard Financeiro"));
        QVERIFY(!opcoes.contains(QStringLiteral("Consulta de Clientes")));
        QVERIFY(!opcoes.contains(QStringLiteral("Inclusão de Usuários")));
        // The first message is shown when the dialog opens and the second after the save, in that
        // order.
        QCOMPARE(Mensagens::textos(),
                 (QStringList{QStringLiteral(
                                  "Você deverá marcar apenas as opções que o usuário NÃO poderá acessar.\r\r"
                                  "Por padrão todas as opções já estão disponíveis para acesso."),
                              QStringLiteral("Gravação realizada com sucesso.\r\r"
                                             "As alterações nas permissões estarão disponíveis\r"
                                             "na próxima vez que acessar o programa.")}));
        // Only the two rows clicked in the dialog are stored as denied.
        QCOMPARE(negados(joao), (QStringList{QStringLiteral("Inclusão de Clientes"),
                                             QStringLiteral("Relação dos Usuários")}));

        // Opened again: the stored options come checked; all on, all off, and back to the start.
        QStringList marcadas;
        int apos = -1, aposLinha = -1;
        quandoAbrir(QStringLiteral("FormT01_USUARI_Acess1"), [&](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Acess1*>(d);
            MemTable& t = *a->MemTable1;
            const int c = t.fieldIndex(QStringLiteral("Check"));
            for (int i = 0; i < t.recordCount(); ++i)
                if (t.valueAt(i, c).toBool())
                    marcadas << t.displayTextAt(i, t.fieldIndex(QStringLiteral("Opcao")));
            clica(a->BotaoMarcaTodos);
            int n = 0;
            for (int i = 0; i < t.recordCount(); ++i)
                n += t.valueAt(i, c).toBool();
            apos = n;
            QCOMPARE(t.recNo(), 0);
            a->MemTable1->setRecNo(10);
            clica(a->BotaoDesmarcaTodos);
            n = 0;
            for (int i = 0; i < t.recordCount(); ++i)
                n += t.valueAt(i, c).toBool();
            aposLinha = t.recNo();
            // Packs both counts into one number: 85 checked after marking and 0 after unmarking
            // give 85 * 1000 + 0 = 85000.
            apos = apos * 1000 + n;
            // Space toggles the current row from the keyboard.
            a->DBGrid1->setFocus();
            // Space toggles row 0, the row left current, so only the first option stays denied
            // after OK.
            QTest::keyClick(a->DBGrid1, Qt::Key_Space);
            clica(a->BotaoOK);
        });
        clica(f->BotaoAcessos);
        QCOMPARE(marcadas, (QStringList{QStringLiteral("Inclusão de Clientes"),
                                        QStringLiteral("Relação dos Usuários")}));
        QCOMPARE(apos, 85 * 1000);
        QCOMPARE(aposLinha, 0);
        QCOMPARE(negados(joao), QStringList{opcoes.first()});

        // Closed with Fechar: nothing is sent.
        quandoAbrir(QStringLiteral("FormT01_USUARI_Acess1"), [&](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Acess1*>(d);
            clica(a->BotaoMarcaTodos);
            clica(a->BotaoFechar);
        });
        clica(f->BotaoAcessos);
        // Closing with Fechar sends nothing, so the denial saved before stays as it was.
        QCOMPARE(negados(joao), QStringList{opcoes.first()});
        QVERIFY(liberaTudo(joao));
        // liberaTudo clears the denials, so the next test starts from none.
        QCOMPARE(negados(joao), QStringList());
    }

    // From his next sign-in the user finds the insert button disabled, and the server refuses the
    // insert anyway when the client is skipped.
    void negadoNaProximaEntrada()
    {
        std::unique_ptr<TFormT01_USUARI_Exclui> u(abreCadastro<TFormT01_USUARI_Exclui>());
        QVERIFY(seleciona(u.get(), QStringLiteral("JOAO")));
        const int joao = u->MemTable1->fieldByName(QStringLiteral("T01_NumUsuario"))->asInteger();
        // Starts from no denials so that exactly one option is denied below.
        QVERIFY(liberaTudo(joao));
        quandoAbrir(QStringLiteral("FormT01_USUARI_Acess1"), [&](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Acess1*>(d);
            QVERIFY(a->MemTable1->locate(QStringLiteral("Opcao"), QStringLiteral("Inclusão de Clientes")));
            // InverteAtual toggles the row locate made current, denying "Inclusão de Clientes"
            // alone.
            a->InverteAtual();
            clica(a->BotaoOK);
        });
        clica(u->BotaoAcessos);
        // Destroys the register before the user changes.
        u.reset();

        // The next sign-in, as the main window does it.
        QVERIFY(sessao.entra(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
        // Loads the denials with the same request the main window sends when it shows, and
        // AplicaAcessos returns the names of the actions it disabled.
        ConsultaDados(*DM->MemAcesso, 2, QString::number(DM->vNumUsuario), false,
                      QStringLiteral("Main - FormShow 2"));
        QCOMPARE(AplicaAcessos(*DM->MemAcesso), QStringList{QStringLiteral("CAD_Clientes_Inc")});
        QCOMPARE(DM->vNumUsuario, joao);

        std::unique_ptr<TFormT04_CLIENT_Exclui> f(abreCadastro<TFormT04_CLIENT_Exclui>());
        // The denied insert is disabled while edit stays enabled; init re-enables every action for
        // the next test.
        QVERIFY(!f->BotaoInclui->isEnabled());
        QVERIFY(f->BotaoAltera->isEnabled());
        // Skipping the client: the insert editor opened by hand, the save refused by the server.
        f->BotaoIncluiClick();
        auto* ed = qobject_cast<TFormT04_CLIENT_Inclui*>(f->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "cliente proibido");
        digita(ed->campos.frTelefone1, "1234");
        clica(ed->BotaoOK);
        QVERIFY2(Mensagens::ultima().contains(QStringLiteral("Acesso negado: Inclusão de Clientes")),
                 qPrintable(Mensagens::ultima()));
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
        // JOAO's session may not write access rights, so even clearing his own denial is refused.
        QVERIFY(!liberaTudo(joao)); // nor may he lift it himself
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        // Back as administrator the denial is lifted, leaving JOAO unrestricted.
        QVERIFY(liberaTudo(joao));
    }

    // The password form: blanks and wrong current passwords count; the third ends the program.
    void senhaTresFalhas()
    {
        QVERIFY(sessao.entra(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
        // The form shows the signed-in name from DM->vUsuario, which is set here to match the
        // session.
        DM->vUsuario = QStringLiteral("JOAO");
        TFormT01_USUARI_Senha1 s;
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.windowTitle(), QStringLiteral("Mudança da Senha"));
        QCOMPARE(s.frUsuario->text(), QStringLiteral("JOAO"));
        QVERIFY(s.frUsuario->isReadOnly());
        // The first two OK clicks are refused for a blank field each and still count as attempts.
        clica(s.BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("É necessário informar a senha atual."));
        QVERIFY(s.frSenhaAtual->hasFocus());
        digita(s.frSenhaAtual, "segredo");
        clica(s.BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("É necessário informar a nova senha."));
        QVERIFY(s.frSenhaNova->hasFocus());
        QVERIFY(!Mensagens::processoEncerrado());
        digita(s.frSenhaAtual, "errada");
        digita(s.frSenhaNova, "outra");
        // A wrong current password is the third failed attempt, so the form closes and ends the
        // program.
        clica(s.BotaoOK);
        QCOMPARE(Mensagens::textos(),
                 (QStringList{QStringLiteral("É necessário informar a senha atual."),
                              QStringLiteral("É necessário informar a nova senha."),
                              QStringLiteral("A senha atual não é válida. Informe a senha correta"),
                              QStringLiteral(
                                  "Terceira tentativa inválida. Por segurança o programa será encerrado")}));
        QVERIFY(Mensagens::processoEncerrado());
        QVERIFY(!s.isVisible());
        // None of the failed attempts changed the password.
        QVERIFY(senhaValida(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
    }

    void senhaAlterada()
    {
        QVERIFY(sessao.entra(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
        TFormT01_USUARI_Senha1 s;
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        digita(s.frSenhaAtual, "errada");
        digita(s.frSenhaNova, "outra");
        clica(s.BotaoOK);
        // One failed attempt is counted, below the limit of three.
        QCOMPARE(s.vTentativa, 1);
        digita(s.frSenhaAtual, "segredo");
        clica(s.BotaoOK);
        // The right password is accepted, typed in lower case and upper-cased by the field.
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        QVERIFY(Mensagens::exibidas().last().sucesso);
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QVERIFY(!Mensagens::processoEncerrado());
        // After this test JOAO's password is "OUTRA"; cleanup signs the administrator back in.
        QVERIFY(senhaValida(QStringLiteral("JOAO"), QStringLiteral("OUTRA")));
        QVERIFY(!senhaValida(QStringLiteral("JOAO"), QStringLiteral("SEGREDO")));
    }

    // An operator's session: the administrator's token works in the users register while it is
    // open, and never outside it; once the register is closed every request carries the
    // operator again (the server's history shows who sent each write).
    void tokenDoAdministradorSoNoCadastro()
    {
        // Created while the administrator is signed in, left so by cleanup.
        const int operador = criaUsuario(QStringLiteral("OPERA"), QStringLiteral("OP"));
        QVERIFY(operador > 1);
        QVERIFY(sessao.entra(QStringLiteral("OPERA"), QStringLiteral("OP")));
        // The operator's token, which the session must still hold after the register is opened and
        // after it is closed.
        const QString tokenSessao = DM->vJWT;

        // The window uses the test session's running server, skips the startup work of FormShow,
        // and gets an instance name unique to this process so it does not clash with another
        // running copy.
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().executaFormShow = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisTesteUsuarios-%1").arg(QCoreApplication::applicationPid());
        std::unique_ptr<TFormMain> janela(new TFormMain);
        janela->show();
        // The administrator check opened by the users menu is answered with admin/admin, typed in
        // lower case.
        quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"), [](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Login2*>(d);
            QTest::keyClicks(a->frUsuario, QStringLiteral("admin"));
            QTest::keyClicks(a->frSenha, QStringLiteral("admin"));
            a->BotaoOK->click();
        });
        Mensagens::limpa();
        janela->UsuariosClick();
        QCOMPARE(Mensagens::textos(), QStringList());
        // Passing the check opens the register without any message and without replacing the
        // session's token.
        QCOMPARE(DM->vJWT, tokenSessao);
        QPointer<TFormT01_USUARI_Exclui> usuarios = qobject_cast<TFormT01_USUARI_Exclui*>(
            janela->FrameMenu1->PageControl1->currentWidget()->findChild<TFormT01_USUARI_Exclui*>());
        QVERIFY(usuarios);
        // The administrator's token is attached to this form only.
        QVERIFY(!TokenFormulario(usuarios).isEmpty());

        // Inside the register: administrator-only writes pass.
        clica(usuarios->BotaoInclui);
        auto* ed = qobject_cast<TFormT01_USUARI_Inclui*>(usuarios->editorAtual());
        QVERIFY(ed);
        digita(ed->frNome, "pelo admin");
        digita(ed->frSenha, "x1");
        clica(ed->BotaoOK);
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Inclusão realizada com sucesso."));

        // Meanwhile another form keeps the operator's identity.
        auto gravaCliente = [](const QString& nome) {
            std::unique_ptr<TFormT04_CLIENT_Exclui> c(abreCadastro<TFormT04_CLIENT_Exclui>());
            clica(c->BotaoInclui);
            auto* ci = qobject_cast<TFormT04_CLIENT_Inclui*>(c->editorAtual());
            if (!ci) return QString("sem editor");
            digita(ci->frNome, nome);
            digita(ci->campos.frTelefone1, "5555");
            clica(ci->BotaoOK);
            return Mensagens::ultima();
        };
        QCOMPARE(gravaCliente(QStringLiteral("durante")), QStringLiteral("Inclusão realizada com sucesso."));

        // Closed: the token goes with it. ("Fechar" is under the editor until it returns.)
        QVERIFY(!usuarios->BotaoFechar->isEnabled());
        clica(usuarios->BotaoFecharSplit);
        clica(usuarios->BotaoFechar);
        // The form is deleted later rather than at once; QTRY_VERIFY waits until the QPointer
        // turns null.
        QTRY_VERIFY(!usuarios);
        QCOMPARE(gravaCliente(QStringLiteral("depois")), QStringLiteral("Inclusão realizada com sucesso."));
        QCOMPARE(DM->vJWT, tokenSessao);
        QCOMPARE(DM->vNumUsuario, operador);

        // The user insert made through the register is recorded as user 1, the administrator.
        QCOMPARE(usuariosNoHistorico(QStringLiteral("FormT01_USUARI_Inclui")).last(), 1);
        const QList<int> clientes = usuariosNoHistorico(QStringLiteral("FormT04_CLIENT_Inclui"));
        QVERIFY(clientes.size() >= 2);
        // The last two client inserts, one while the register was open and one after, are both
        // recorded as the operator.
        QCOMPARE(clientes.mid(clientes.size() - 2), (QList<int>{operador, operador}));

        // The operator himself may not write users.
        QCOMPARE(criaUsuario(QStringLiteral("SEM DIREITO"), QStringLiteral("X")), 0);
        // Closes the tabs the window opened before it is destroyed.
        janela->FecharTodasAbas();
    }
};

QTEST_MAIN(TstUsuarios)
#include "tst_registers_usuarios.moc"
