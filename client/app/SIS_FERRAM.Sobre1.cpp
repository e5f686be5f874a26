/*
 * Builds the about page. A fixed 480x470 panel is re-centred inside the widget on every resize. It
 * shows the logo, the title and version taken from DM, the server's version, fixed requirement
 * lines and two link labels. The server version comes from a query into DM's shared RelMemTable. A
 * failing query is reported, but the page still opens with that line empty. Without DM, only the
 * static text appears.
 */
#include "app/SIS_FERRAM.Sobre1.h"

#include "app/Icones.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/UrlLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

// Static; used as the visible text of the site link label.
QString TFormSIS_FERRAM_Sobre1::enderecoSite()
{
    return QStringLiteral("https://www.orvalis.com.br");
}

// Used twice: as the visible text and, with "mailto:" in front, as the link target.
QString TFormSIS_FERRAM_Sobre1::emailSuporte()
{
    return QStringLiteral("suporte@orvalis.com.br");
}

TFormSIS_FERRAM_Sobre1::TFormSIS_FERRAM_Sobre1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSIS_FERRAM_Sobre1"));
    setWindowTitle(QStringLiteral("Sobre..."));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Fixed size, and no layout of the page holds it. centraPainel is what positions it.
    Panel1->setFixedSize(480, 470);

    // Creates a centred label inside Panel1. The object name is set only when one is given, which
    // is why the plain caption labels have none.
    auto centrado = [this](const QString& texto, const QString& nome = QString()) {
        auto* l = new QLabel(texto, Panel1);
        if (!nome.isEmpty()) l->setObjectName(nome);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    Image2 = centrado(QString(), QStringLiteral("Image2"));
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setPixmap(Logo(150, false));

    frTitulo = centrado(QString(), QStringLiteral("frTitulo"));
    QFont ft = frTitulo->font();
    ft.setPointSizeF(ft.pointSizeF() * 1.5);
    ft.setBold(true);
    frTitulo->setFont(ft);
    // The title stays empty without DM.
    if (DM) frTitulo->setText(DM->vCabecalho + QStringLiteral(" - ") + DM->vDataVersao);
    // Stays empty until the server query below finds a version.
    frServidor = centrado(QString(), QStringLiteral("frServidor"));

    UrlSite = new TUrlLabel(enderecoSite(), Panel1);
    UrlSite->setObjectName(QStringLiteral("UrlSite"));
    UrlSite->setAlignment(Qt::AlignCenter);
    UrlEmail = new TUrlLabel(emailSuporte(), Panel1);
    UrlEmail->setObjectName(QStringLiteral("UrlEmail"));
    UrlEmail->setUrl(QStringLiteral("mailto:") + emailSuporte());
    UrlEmail->setAlignment(Qt::AlignCenter);

    BotaoFechar = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Fechar"), Panel1);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    connect(BotaoFechar, &QPushButton::clicked, this, &QWidget::close);

    auto* lay = new QVBoxLayout(Panel1);
    lay->setSpacing(4);
    lay->addWidget(Image2);
    lay->addWidget(frTitulo);
    lay->addWidget(frServidor);
    lay->addSpacing(10);
    lay->addWidget(centrado(QStringLiteral("Requer resolução mínima de 1024x768")));
    lay->addSpacing(6);
    lay->addWidget(centrado(QStringLiteral("Compatível com:")));
    lay->addWidget(centrado(QStringLiteral("Windows 10 e Windows 11")));
    lay->addSpacing(10);
    lay->addWidget(centrado(QStringLiteral("Nosso Site:")));
    lay->addWidget(UrlSite);
    lay->addSpacing(6);
    lay->addWidget(centrado(QStringLiteral("Nosso e-mail de suporte")));
    lay->addWidget(UrlEmail);
    lay->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoFechar);
    botoes->addStretch();
    lay->addLayout(botoes);

    if (!DM) return;
    try {
        // Fills DM's shared RelMemTable with the reply, using the arguments the header describes.
        ConsultaDados(*DM->RelMemTable, 99, QStringLiteral("SOBRE"), false, objectName());
        const Field* versao = DM->RelMemTable->findField(QStringLiteral("Versao"));
        // Each of the three conditions is needed: a closed or empty table, or one without a Versao
        // field, leaves the server line empty.
        if (DM->RelMemTable->active() && !DM->RelMemTable->isEmpty() && versao)
            frServidor->setText(QStringLiteral("Versão do Servidor: ") + versao->asString());
    } catch (const std::exception& e) {
        // The page opens all the same; the server line stays empty.
        DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), DM->janelaPrincipal,
                      TipoMensagem::Erro);
    }
}

void TFormSIS_FERRAM_Sobre1::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The panel is re-centred each time the page changes size.
    centraPainel();
}

void TFormSIS_FERRAM_Sobre1::centraPainel()
{
    // For a page of 800x600, the panel goes to (160, 65). On a page only 400 wide, (400-480)/2 =
    // -40 is clamped to 0, so the panel stays at the left edge.
    Panel1->move(qMax(0, (width() - Panel1->width()) / 2), qMax(0, (height() - Panel1->height()) / 2));
}

ORV_REGISTRA_FORMULARIO(TFormSIS_FERRAM_Sobre1);

} // namespace orv
