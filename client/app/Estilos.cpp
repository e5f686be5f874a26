/*
 * Keeps a fixed set of named colour themes and applies one to the whole application. The theme
 * name's position in NomesEstilos selects its row in kCores, so both lists must stay in the same
 * order and length. AplicaEstilo switches to the Fusion style, builds a palette from the row,
 * derives the disabled colours by blending, publishes the side menu colours as application
 * properties and records the name for EstiloAtivo. An unknown name, or no application object,
 * changes nothing and returns false.
 */
#include "app/Estilos.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace orv {

namespace {

// One theme as hex colour strings, parsed into QColor when the theme is applied.
struct Cores
{
    const char* janela;
    const char* texto;
    const char* base;
    const char* alternada;
    const char* botao;
    const char* destaque;
    const char* textoDestaque;
    const char* menu; // side menu background
    const char* menuTexto;
};

// Index order = NomesEstilos().
const Cores kCores[] = {
    {"#f0f0f0", "#000000", "#ffffff", "#f5f5f5", "#e1e1e1", "#0078d7", "#ffffff", "#2b579a",
     "#ffffff"}, // Windows
    {"#ece9d8", "#000000", "#ffffff", "#fffbe6", "#f4f3ee", "#316ac5", "#ffffff", "#245edb",
     "#ffffff"}, // Luna
    {"#34434c", "#e8eef2", "#2a363d", "#303e46", "#3e505a", "#1ba1e2", "#ffffff", "#22303a",
     "#9fe3ff"}, // Cyan Dusk
    {"#1e272c", "#dce6ea", "#161d21", "#1b2328", "#2a363d", "#00b4d8", "#000000", "#12181b",
     "#5fd8f0"}, // Cyan Night
    {"#fafafa", "#1f1f1f", "#ffffff", "#f4f7fb", "#ffffff", "#2f80ed", "#ffffff", "#e8eef7",
     "#1f3b63"}, // Light
    {"#2d2d30", "#e6e6e6", "#1e1e1e", "#252526", "#3f3f46", "#d6a400", "#000000", "#1b1b1c",
     "#f0c419"}, // Obsidian
    {"#202a36", "#e3e9f0", "#18202a", "#1c2530", "#2c3a4a", "#3d8ec9", "#ffffff", "#141b23",
     "#7cc0f2"}, // Onyx Blue
    {"#d9dde2", "#1c1c1c", "#f7f8fa", "#eceff2", "#e4e7eb", "#6a7b8c", "#ffffff", "#8a96a3",
     "#ffffff"}, // Silver
};

// Name of the last successfully applied theme; empty until AplicaEstilo first succeeds.
QString& ativo()
{
    static QString a;
    return a;
}

} // namespace

const QStringList& NomesEstilos()
{
    static const QStringList nomes = {QStringLiteral("Windows"),   QStringLiteral("Luna"),
                                      QStringLiteral("Cyan Dusk"), QStringLiteral("Cyan Night"),
                                      QStringLiteral("Light"),     QStringLiteral("Obsidian"),
                                      QStringLiteral("Onyx Blue"), QStringLiteral("Silver")};
    return nomes;
}

QString EstiloAtivo()
{
    return ativo();
}

bool AplicaEstilo(const QString& nome)
{
    // The match is exact and case-sensitive: "Luna" gives index 1 and kCores[1], while "luna"
    // gives -1 and false.
    const int i = NomesEstilos().indexOf(nome);
    if (i < 0 || !qApp) return false;
    const Cores& c = kCores[i];
    // Fusion draws its widgets from the application palette, so the colours set below take effect.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor janela(QLatin1String(c.janela)), texto(QLatin1String(c.texto)), base(QLatin1String(c.base)),
        alternada(QLatin1String(c.alternada)), botao(QLatin1String(c.botao)),
        destaque(QLatin1String(c.destaque)), textoDestaque(QLatin1String(c.textoDestaque));
    p.setColor(QPalette::Window, janela);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternada);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, texto);
    p.setColor(QPalette::PlaceholderText, texto.lighter(150));
    p.setColor(QPalette::Text, texto);
    p.setColor(QPalette::Button, botao);
    p.setColor(QPalette::ButtonText, texto);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, destaque);
    p.setColor(QPalette::HighlightedText, textoDestaque);
    p.setColor(QPalette::Link, destaque);
    // Disabled text half way to the background: lighter() leaves black text black, and a disabled
    // button would look like an enabled one.
    const auto mistura = [](const QColor& a, const QColor& b, double t) {
        // Linear blend per channel: t = 0 yields a, t = 1 yields b; the result is always opaque.
        return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                                float(a.greenF() * (1 - t) + b.greenF() * t),
                                float(a.blueF() * (1 - t) + b.blueF() * t));
    };
    // For the Windows theme, black text and a #e1e1e1 button give 225 × 0.55 ≈ 124 per channel, a
    // mid grey of #7c7c7c.
    const QColor apagado = mistura(texto, botao, 0.55);
    p.setColor(QPalette::Disabled, QPalette::Text, apagado);
    p.setColor(QPalette::Disabled, QPalette::WindowText, apagado);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, apagado);
    // Read-only boxes (amounts of a settled entry) must not look like boxes one can type into.
    p.setColor(QPalette::Disabled, QPalette::Base, mistura(base, janela, 0.6));
    QApplication::setPalette(p);
    // The side menu reads its colours from these properties.
    qApp->setProperty("orvCorMenu", QColor(QLatin1String(c.menu)));
    qApp->setProperty("orvCorMenuTexto", QColor(QLatin1String(c.menuTexto)));
    // The name is recorded only after the palette and properties are all set, so EstiloAtivo
    // reports the theme actually in effect.
    ativo() = nome;
    return true;
}

} // namespace orv
