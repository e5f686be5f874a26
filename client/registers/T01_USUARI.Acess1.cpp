/*
 * Runs the access-permissions dialog for one user. When first shown, it fills MemTable1 with one
 * unchecked row per listed action. It then asks the server for the user's denied actions in
 * MemTable2 and checks the rows whose caption matches. Clicks, Space and the two mark buttons
 * change only the Check column. OK sends all of MemTable1 through GravaDados and closes with
 * accept. vNumUsuario must be set before the dialog is shown, because FormShow writes it into
 * every row and uses it as the query argument.
 */
#include "registers/T01_USUARI.Acess1.h"

#include "core/Acoes.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"
#include "widgets/DBGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TFormT01_USUARI_Acess1::TFormT01_USUARI_Acess1(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("Marque as opções que o usuário NÃO poderá acessar."), this)),
      DBGrid1(new DBGrid(this)), BotaoMarcaTodos(new QPushButton(QStringLiteral("Marcar Todos"), this)),
      BotaoDesmarcaTodos(new QPushButton(QStringLiteral("Desmarcar Todos"), this)),
      BotaoOK(new QPushButton(QStringLiteral("OK"), this)),
      BotaoFechar(new QPushButton(QStringLiteral("Fechar"), this)), MemTable1(new MemTable(this)),
      MemTable2(new MemTable(this)), DataSource1(new DataSource(this, MemTable1))
{
    setObjectName(QStringLiteral("FormT01_USUARI_Acess1"));
    setWindowTitle(QStringLiteral("Permissões de Acesso"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The names are set from one table so that each widget and data object can be found by name.
    const std::pair<QObject*, const char*> nomes[] = {
        {Label1, "Label1"},       {DBGrid1, "DBGrid1"},         {BotaoMarcaTodos, "BotaoMarcaTodos"},
        {BotaoOK, "BotaoOK"},     {BotaoFechar, "BotaoFechar"}, {BotaoDesmarcaTodos, "BotaoDesmarcaTodos"},
        {MemTable1, "MemTable1"}, {MemTable2, "MemTable2"},     {DataSource1, "DataSource1"},
    };
    for (const auto& [o, n] : nomes)
        o->setObjectName(QLatin1String(n));

    MemTable1->addField(QStringLiteral("Check"), FieldType::Boolean);
    MemTable1->addField(QStringLiteral("Categoria"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("Opcao"), FieldType::String, 60);
    // NumUsuario repeats the user number in every row, so each saved row carries its user.
    MemTable1->addField(QStringLiteral("NumUsuario"), FieldType::Integer);
    // Rows are ordered by category and then by option, which is the order in which first() and the
    // grid walk them.
    MemTable1->setIndexFieldNames(QStringLiteral("Categoria;Opcao"));

    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    DBGrid1->setColumns({{QStringLiteral("Check"), QStringLiteral("_"), 40},
                         {QStringLiteral("Categoria"), QStringLiteral("Categoria"), 250},
                         {QStringLiteral("Opcao"), QStringLiteral("Opção"), 450}});
    DBGrid1->setDataSource(DataSource1);
    // The dialog filters the grid's key events to catch Space.
    DBGrid1->installEventFilter(this);
    BotaoOK->setToolTip(QStringLiteral("Grava informações no banco de dados."));
    // No button is auto-default, so Enter is not routed to OK or Fechar.
    for (QPushButton* b : {BotaoMarcaTodos, BotaoDesmarcaTodos, BotaoOK, BotaoFechar})
        b->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoMarcaTodos);
    botoes->addWidget(BotaoDesmarcaTodos);
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(DBGrid1, 1);
    lay->addLayout(botoes);
    resize(800, 560);

    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Ignores clicks outside a row and clicks made before the table is open.
        if (!i.isValid() || !MemTable1->active()) return;
        // Moves the table cursor to the clicked row first, so InverteAtual toggles the clicked
        // option rather than the one that was current before.
        if (MemTable1->recNo() != i.row()) MemTable1->setRecNo(i.row());
        InverteAtual();
    });
    connect(BotaoMarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(BotaoDesmarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(BotaoOK, &QPushButton::clicked, this, &TFormT01_USUARI_Acess1::BotaoOKClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormT01_USUARI_Acess1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The guard makes FormShow run once per dialog object. Later show events keep the checks the
    // user has edited.
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
}

void TFormT01_USUARI_Acess1::FormShow()
{
    MemTable1->close();
    MemTable1->open();
    // Controls are detached during the fill so the grid does not redraw on each append;
    // enableControls below reattaches them.
    MemTable1->disableControls();
    for (const DefinicaoAcao& a : DefinicoesAcoes()) {
        // Only actions flagged as listed get a row, so no other action can be denied here.
        if (!a.listada) continue;
        MemTable1->append();
        MemTable1->fieldByName(QStringLiteral("Check"))->setAsBoolean(false);
        MemTable1->fieldByName(QStringLiteral("Categoria"))->setAsString(QString::fromUtf8(a.categoria));
        MemTable1->fieldByName(QStringLiteral("Opcao"))->setAsString(QString::fromUtf8(a.caption));
        MemTable1->fieldByName(QStringLiteral("NumUsuario"))->setAsInteger(vNumUsuario);
        MemTable1->post();
    }
    MemTable1->enableControls();
    try {
        {
            // The inner block limits the token scope to the query alone.
            EscopoToken escopo(this);
            ConsultaDados(*MemTable2, 2, QString::number(vNumUsuario), false, objectName());
        }
        if (MemTable2->active()) {
            for (MemTable2->first(); !MemTable2->eof(); MemTable2->next()) {
                const QString acao = MemTable2->fieldByName(QStringLiteral("T02_Acao"))->asString();
                // Denied actions are matched by caption against Opcao. An action whose caption has
                // no row is skipped.
                if (MemTable1->locate(QStringLiteral("Opcao"), acao)) {
                    MemTable1->edit();
                    MemTable1->fieldByName(QStringLiteral("Check"))->setAsBoolean(true);
                    MemTable1->post();
                }
            }
        }
    } catch (const std::exception& e) {
        // A failed query only shows the error. The rows already built stay, and the dialog remains
        // usable.
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
    // Goes back to the first row, because the fill and locate calls moved the cursor.
    MemTable1->first();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormT01_USUARI_Acess1::InverteAtual()
{
    if (!MemTable1->active() || MemTable1->isEmpty()) return;
    Field* f = MemTable1->fieldByName(QStringLiteral("Check"));
    // The value is read before edit(), so the stored value is its inverse.
    const bool atual = f->asBoolean();
    MemTable1->edit();
    f->setAsBoolean(!atual);
    MemTable1->post();
}

void TFormT01_USUARI_Acess1::MarcaTodos(bool marcado)
{
    if (!MemTable1->active()) return;
    MemTable1->disableControls();
    // Every row gets the same value, and the cursor then returns to the first row.
    for (MemTable1->first(); !MemTable1->eof(); MemTable1->next()) {
        MemTable1->edit();
        MemTable1->fieldByName(QStringLiteral("Check"))->setAsBoolean(marcado);
        MemTable1->post();
    }
    MemTable1->enableControls();
    MemTable1->first();
}

void TFormT01_USUARI_Acess1::BotaoOKClick()
{
    try {
        {
            EscopoToken escopo(this);
            // Flag 2 matches the query in FormShow. Every row is sent, checked or not.
            GravaDados(*MemTable1, 2, objectName(), false);
        }
        DM->MyMessage(QStringLiteral("Gravação realizada com sucesso.\r\r"
                                     "As alterações nas permissões estarão disponíveis\r"
                                     "na próxima vez que acessar o programa."),
                      QStringLiteral("OK"), this, TipoMensagem::Informacao);
        // Reached only when the save throws nothing. On error the dialog stays open for another
        // try.
        accept();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
}

bool TFormT01_USUARI_Acess1::eventFilter(QObject* o, QEvent* e)
{
    // Space toggles the current option, so the form works from the keyboard too.
    if (o == DBGrid1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        InverteAtual();
        // Returning true consumes the key, so the grid does not also act on Space.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace orv
