#include "app/uTraducao.h"

#include <QCoreApplication>
#include <QHash>

namespace orv {

QString TTraducao::traduz(const QString& texto)
{
    static const QHash<QString, QString> tabela = {
        {QStringLiteral("Warning"), QStringLiteral("Atenção")},
        {QStringLiteral("Error"), QStringLiteral("Atenção")},
        {QStringLiteral("Information"), QStringLiteral("Atenção")},
        {QStringLiteral("Confirm"), QStringLiteral("Atenção")},
        {QStringLiteral("&Yes"), QStringLiteral("&Sim")},
        {QStringLiteral("&No"), QStringLiteral("&Não")},
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancelar")},
        {QStringLiteral("&Help"), QStringLiteral("&Ajuda")},
        {QStringLiteral("Help"), QStringLiteral("Ajuda")},
        {QStringLiteral("&Abort"), QStringLiteral("&Abortar")},
        {QStringLiteral("&Retry"), QStringLiteral("&Repetir")},
        {QStringLiteral("&Ignore"), QStringLiteral("&Ignorar")},
        {QStringLiteral("&All"), QStringLiteral("&Tudo")},
        {QStringLiteral("N&o to All"), QStringLiteral("N&ao para Tudo")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Sim para &Tudo")},
        {QStringLiteral("&Close"), QStringLiteral("&Fechar")},
        // Qt spells some of its buttons without the accelerator.
        {QStringLiteral("Abort"), QStringLiteral("&Abortar")},
        {QStringLiteral("Retry"), QStringLiteral("&Repetir")},
        {QStringLiteral("Ignore"), QStringLiteral("&Ignorar")},
        {QStringLiteral("Close"), QStringLiteral("&Fechar")},
    };
    return tabela.value(texto);
}

QString TTraducao::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Only the dialog and button texts of Qt itself; the program's own texts are Portuguese.
    const QByteArray ctx(context ? context : "");
    if (ctx != "QPlatformTheme" && ctx != "QMessageBox" && ctx != "QDialogButtonBox" &&
        ctx != "QGnomeTheme" && ctx != "QErrorMessage")
        return QString();
    return traduz(QString::fromUtf8(sourceText));
}

void TTraducao::ChangeValues()
{
    static TTraducao* instalado = nullptr;
    if (instalado || !QCoreApplication::instance()) return;
    instalado = new TTraducao(QCoreApplication::instance());
    QCoreApplication::installTranslator(instalado);
}

} // namespace orv
