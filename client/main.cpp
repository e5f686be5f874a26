#include "app/Main.h"
#include "app/Estilos.h"
#include "app/uTraducao.h"
#include "server/DataModule.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalis 2"));
    orv::TTraducao::ChangeValues();
    orv::AplicaEstilo(QStringLiteral("Luna"));
    orv::TDM dm;
    orv::TFormMain janela;
    if (!janela.terminando()) janela.show();
    return app.exec();
}
