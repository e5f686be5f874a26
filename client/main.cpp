#include "app/Main.h"
#include "app/Estilos.h"
#include "app/Icones.h"
#include "app/uTraducao.h"
#include "server/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Config2.ini lives beside the program. An installed program's folder is not writable by the
// people who run it; each of them then keeps Config2.ini (and the main-window picture) in a
// folder of their own. Empty = the program's folder.
QString pastaConfiguracao()
{
    const QString programa = QCoreApplication::applicationDirPath();
    if (QFileInfo(programa).isWritable()) return QString();
    const QString pessoal =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvalis");
    return QDir().mkpath(pessoal) ? pessoal : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalis 2"));
    orv::TTraducao::ChangeValues();
    orv::AplicaEstilo(QStringLiteral("Luna"));
    orv::TDM dm(pastaConfiguracao());
    // A new Config2.ini outside the program's folder names the server module beside the program.
    const QString moduloPadrao = dm.vPasta + QFileInfo(dm.vModuloServer).fileName();
    if (dm.vModuloServer == moduloPadrao && !QFileInfo(moduloPadrao).isFile()) {
        const QString modulo =
            QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(moduloPadrao).fileName());
        if (QFileInfo(modulo).isFile()) {
            dm.vModuloServer = modulo;
            dm.gravaConfig(QStringLiteral("ModuloServidor"), modulo);
        }
    }
    // The settings form offers "foto1.jpg" as the main-window picture: every installation has one.
    orv::GaranteFotoPadrao(dm.vPasta);
    orv::TFormMain janela;
    if (!janela.terminando()) janela.show();
    return app.exec();
}
