/*
 * Builds a fixed 849×566 scroll page of framed panels from a static table, each with a highlighted
 * bold title and one flat button per entry. Every button carries its action name and form class as
 * dynamic properties. FormShow runs at construction and on every show: it copies each button's
 * caption from the action found by name, shrinks the font until the caption fits, and enables the
 * button only when the action is enabled and its form class is registered. A click builds the form
 * through the factory for its class, runs it modally and then deletes it.
 */
#include "reports/FormMenu.Relatorios1.h"

#include "core/Acoes.h"
#include "core/FormRegistry.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// One button: its object name, the action whose caption and enabled state it copies, and the form
// class whose factory it opens.
struct BotaoMenu
{
    const char* botao;
    const char* acao;
    const char* classe;
};

// One panel: its object name, title, top-left pixel position inside the scroll area, and its
// buttons, whose count sets the panel's height.
struct PainelMenu
{
    const char* nome;
    const char* titulo;
    int x, y;
    std::initializer_list<BotaoMenu> botoes;
};

// A function-local static, so the table is built once, on the first call, and shared by every menu
// instance.
const std::initializer_list<PainelMenu>& paineis()
{
    static const std::initializer_list<PainelMenu> p = {
        {"PanelUsoGeral",
         "   Uso Geral",
         7,
         3,
         {{"SpeedButton11", "REL3_RelacaoFiliais", "TFormT00_FILIAL_Relat1"},
          {"SpeedButton12", "REL3_RelacaoClientes", "TFormT04_CLIENT_Relat1"},
          {"SpeedButton13", "REL3_RelacaoClientesFicha", "TFormT04_CLIENT_Relat2"},
          {"SpeedButton14", "REL3_RelacaoFornec", "TFormT05_FORNEC_Relat1"},
          {"SpeedButton15", "REL3_RelacaoFornecFicha", "TFormT05_FORNEC_Relat2"},
          {"SpeedButton16", "REL3_RelacaoGrupoContas", "TFormT08_GRUPOS_Relat1"},
          {"SpeedButton17", "REL3_RelacaoPlanoContas", "TFormT09_PLACON_Relat1"},
          {"SpeedButton18", "REL3_RelacaoCentroCusto", "TFormT11_CENCUS_Relat1"},
          {"SpeedButton19", "REL3_RelacaoBancos", "TFormT10_BANCOS_Relat1"},
          {"SpeedButton20", "REL3_RelacaoUsuarios", "TFormT01_USUARI_Relat1"}}},
        {"PanelFinanceiro",
         "   Financeiro",
         287,
         5,
         {{"SpeedButton41", "REL5_FluxoCaixa1", "TFormT10_BANCOS_Fluxo1"},
          {"SpeedButton42", "REL5_FluxoCaixa2", "TFormT10_BANCOS_Fluxo2"},
          {"SpeedButton43", "REL5_RelacaoContasReceber", "TFormT06_ARECEB_Relat1"},
          {"SpeedButton44", "REL5_RelacaoContasRecebidas", "TFormT06_RECEBI_Relat1"},
          {"SpeedButton45", "REL5_RelacaoContasPagar", "TFormT07_APAGAR_Relat1"},
          {"SpeedButton46", "REL5_RelacaoContasPagas", "TFormT07_PAGAS1_Relat1"}}},
        {"PanelFinanceiro2",
         "   Financeiro II",
         569,
         5,
         {{"SpeedButton51", "REL6_ContasRecPorPeriodo", "TFormT06_ARECEB_Period"},
          {"SpeedButton52", "REL6_ContasRecPorDoc", "TFormT06_ARECEB_Docume"},
          {"SpeedButton53", "REL6_ContasRecPorCliente", "TFormT06_ARECEB_Client"},
          {"SpeedButton54", "REL6_ContasRecPorCenCusto", "TFormT06_ARECEB_CCusto"},
          {"SpeedButton55", "REL6_ContasRecPorPlanContas", "TFormT06_ARECEB_PConta"},
          {"SpeedButton56", "REL6_Recibo", "TFormT06_ARECEB_Recibo"}}},
        {"PanelFinanceiro3",
         "   Financeiro III",
         288,
         245,
         {{"SpeedButton61", "REL7_ContasPagarPorPeriodo", "TFormT07_APAGAR_Period"},
          {"SpeedButton62", "REL7_ContasPagarPorDoc", "TFormT07_APAGAR_Docume"},
          {"SpeedButton63", "REL7_ContasPagarPorFornec", "TFormT07_APAGAR_Fornec"},
          {"SpeedButton64", "REL7_ContasPagarPorCenCusto", "TFormT07_APAGAR_CCusto"},
          {"SpeedButton65", "REL7_ContasPagarPorPlanContas", "TFormT07_APAGAR_PConta"}}},
        {"PanelBancos",
         "   Bancos",
         569,
         245,
         {{"SpeedButton81", "REL8_SaldoBancos", "TFormT10_BANCOS_Saldos"},
          {"SpeedButton82", "REL8_MovBancos", "TFormT10_BANCOS_Movime"},
          {"SpeedButton83", "REL8_ChequesEmitidos", "TFormT07_APAGAR_Cheque"},
          {"SpeedButton84", "REL8_CopiaCheque", "TFormT07_APAGAR_CpCheq"},
          {"SpeedButton85", "REL8_RelacaoTransf", "TFormT10_BANCOS_Transf"}}},
        {"PanelGraficos",
         "   Gráficos",
         7,
         411,
         {{"SpeedButton91", "GRAF_DespesaReceita", "TFormGRF_DESPES_Receit"},
          {"SpeedButton92", "GRAF_PContaColuna", "TFormGRF_PLACON_Coluna"},
          {"SpeedButton93", "GRAF_PContaPizza", "TFormGRF_PLACON_Pizza1"},
          {"SpeedButton94", "GRAF_GrupoConta", "TFormGRF_GRUPOS_Coluna"}}},
        {"PanelDemonstrativos",
         "   Demonstrativos",
         288,
         441,
         {{"SpeedButton01", "REL4_DemonsMensal", "TFormFIN_DEMONS_Mensal"},
          {"SpeedButton02", "REL4_DemonsSemestral", "TFormFIN_DEMONS_Semest"},
          {"SpeedButton03", "REL4_DemonsAnual", "TFormFIN_DEMONS_Anual1"}}},
        {"PanelExclusoes",
         "   Exclusões",
         569,
         441,
         {{"SpeedButton21", "REL10_RelacaoExclusaoREC", "TFormT06_EXCLUI_Recebi"},
          {"SpeedButton22", "REL10_RelacaoExclusaoPAG", "TFormT07_EXCLUI_Pagas1"},
          {"SpeedButton23", "REL10_RelacaoExclusaoTRF", "TFormT12_EXCLUI_Transf"}}},
    };
    return p;
}

} // namespace

TMenuRelatorios1::TMenuRelatorios1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MenuRelatorios1"));
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget(ScrollBox1);
    area->setFixedSize(849, 566);
    for (const PainelMenu& p : paineis()) {
        auto* painel = new QFrame(area);
        painel->setObjectName(QString::fromLatin1(p.nome));
        painel->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        // A 20-pixel title, 30 pixels per button and 4 pixels of slack. Uso Geral has 10 buttons,
        // so 20 + 300 + 4 = 324 and it ends at y 327, above Gráficos at 411. Demonstrativos has 3
        // buttons, so 20 + 90 + 4 = 114.
        const int altura = 20 + int(p.botoes.size()) * 30 + 4;
        painel->setGeometry(p.x, p.y, 276, altura);
        auto* lay = new QVBoxLayout(painel);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->setSpacing(0);
        auto* titulo = new QLabel(QString::fromUtf8(p.titulo), painel);
        titulo->setFixedHeight(20);
        titulo->setAutoFillBackground(true);
        titulo->setBackgroundRole(QPalette::Highlight);
        titulo->setForegroundRole(QPalette::HighlightedText);
        QFont ft = titulo->font();
        ft.setBold(true);
        titulo->setFont(ft);
        lay->addWidget(titulo);
        for (const BotaoMenu& b : p.botoes) {
            auto* botao = new QPushButton(painel);
            botao->setObjectName(QString::fromLatin1(b.botao));
            // FormShow and botaoDaAcao find buttons by these properties: "acao" for the caption,
            // the enabled state and the lookup, and "classe" for the registration check.
            botao->setProperty("acao", QString::fromLatin1(b.acao));
            botao->setProperty("classe", QString::fromLatin1(b.classe));
            botao->setFixedHeight(30);
            botao->setFlat(true);
            botao->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
            // Only the family and the bold weight last, because FormShow sets the point size again
            // on every run.
            QFont fb(QStringLiteral("Liberation Sans"));
            fb.setPointSize(9);
            fb.setBold(true);
            botao->setFont(fb);
            const QString classe = QString::fromLatin1(b.classe);
            // The class is captured by value, so each button opens its own form. Using this as the
            // context object ends the connection when the menu is destroyed.
            connect(botao, &QPushButton::clicked, this, [this, classe] { abreRelatorio(classe); });
            lay->addWidget(botao);
        }
        lay->addStretch(1);
    }
    ScrollBox1->setWidget(area);

    auto* base = new QFrame(this);
    base->setObjectName(QStringLiteral("Panel1"));
    BotaoFechar = new QPushButton(QStringLiteral("Fechar"), base);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    BotaoFechar->setToolTip(QStringLiteral("Fechar"));
    auto* lb = new QHBoxLayout(base);
    lb->addStretch(1);
    lb->addWidget(BotaoFechar);
    connect(BotaoFechar, &QPushButton::clicked, this, &TMenuRelatorios1::BotaoFecharClick);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ScrollBox1, 1);
    lay->addWidget(base);
    // Sets the captions and enabled states before the first show; showEvent repeats this so that
    // later changes to the actions appear each time the page is shown again.
    FormShow();
}

// A linear scan over every descendant push button, returning the first whose "acao" property
// equals the given name.
QPushButton* TMenuRelatorios1::botaoDaAcao(const QString& acao) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("acao").toString() == acao) return b;
    return nullptr;
}

void TMenuRelatorios1::FormShow()
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QString acao = b->property("acao").toString();
        // Skips buttons without an action name, such as BotaoFechar.
        if (acao.isEmpty()) continue;
        QAction* a = Acao(acao);
        // When no action has that name, the caption is empty and the button is disabled further
        // down.
        const QString texto = a ? a->text() : QString();
        b->setText(texto);
        // A caption wider than the panel's 276 pixels prints a little smaller rather than cut.
        QFont f = b->font();
        f.setPointSizeF(9);
        // 276 pixels of panel, minus 2 for the layout margins, 8 for the style sheet's left
        // padding and 4 of slack, leaves 262 pixels for the text.
        const int cabe = 276 - 2 - 8 - 4;
        // The size drops in 0.5-point steps from 9: 8.5, 8, 7.5, 7, 6.5. That is at most five
        // steps, and the loop stops at 6.5 even if the text is still wider than 262.
        while (f.pointSizeF() > 6.5 && QFontMetrics(f).horizontalAdvance(texto) > cabe)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        b->setFont(f);
        // The tooltip is set only when the caption still overflows at the smallest size, so the
        // full text can be read on hover.
        b->setToolTip(QFontMetrics(f).horizontalAdvance(texto) > cabe ? texto : QString());
        // All three conditions must hold: the action exists, the action is enabled, and a form is
        // registered under the button's class.
        b->setEnabled(a && a->isEnabled() && formularioRegistrado(b->property("classe").toString()));
    }
}

void TMenuRelatorios1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TMenuRelatorios1::abreRelatorio(const QString& classe)
{
    const FabricaFormulario fabrica = fabricaFormulario(classe);
    // A class with no factory makes the click do nothing.
    if (!fabrica) return;
    QWidget* w = fabrica(window());
    // exec blocks until the dialog closes, so the delete that follows frees the form only after
    // the user has finished with it.
    if (auto* dlg = qobject_cast<QDialog*>(w)) dlg->exec();
    delete w;
}

void TMenuRelatorios1::BotaoFecharClick()
{
    close();
}

ORV_REGISTRA_FORMULARIO(TMenuRelatorios1);

} // namespace orv
