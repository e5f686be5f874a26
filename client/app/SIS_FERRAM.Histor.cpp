/*
 * Shows the program's change history in a read-only, fixed-width text box under a header label;
 * Fechar closes the widget. textoHistorico is static, so the text can be read without building the
 * page. It registers the resource on each call before opening the file.
 */
#include "app/SIS_FERRAM.Histor.h"

#include "app/Icones.h"
#include "core/FormRegistry.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The resource lives in a static library: nothing else pulls its registration in.
static void iniciaRecursoHistorico()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this wrapper sits at file
    // scope and not inside orv.
    Q_INIT_RESOURCE(ferramentas);
}

namespace orv {

QString TFormSIS_FERRAM_Histor::textoHistorico()
{
    iniciaRecursoHistorico();
    QFile f(QStringLiteral(":/ferramentas/historico.txt"));
    // If the resource is missing or unreadable, the text is empty. The page then opens blank
    // rather than failing.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

TFormSIS_FERRAM_Histor::TFormSIS_FERRAM_Histor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSIS_FERRAM_Histor"));
    setWindowTitle(QStringLiteral("Histórico"));

    auto* cabecalho = new QLabel(QStringLiteral("Histórico das correções e atualizações"), this);
    cabecalho->setObjectName(QStringLiteral("Panel1"));
    cabecalho->setAlignment(Qt::AlignCenter);
    cabecalho->setMinimumHeight(36);
    cabecalho->setAutoFillBackground(true);
    cabecalho->setBackgroundRole(QPalette::Button);
    QFont fc = cabecalho->font();
    // The header font is 1.3 times the default size and bold.
    fc.setPointSizeF(fc.pointSizeF() * 1.3);
    fc.setBold(true);
    cabecalho->setFont(fc);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // A fixed-width font keeps whatever column alignment the text has.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setPlainText(textoHistorico());

    BotaoFechar = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    connect(BotaoFechar, &QPushButton::clicked, this, &QWidget::close);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cabecalho);
    lay->addWidget(Memo1, 1);
    lay->addLayout(botoes);
}

ORV_REGISTRA_FORMULARIO(TFormSIS_FERRAM_Histor);

} // namespace orv
