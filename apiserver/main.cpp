#include "core/ServerApp.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return orv::server::runServer(app.arguments());
}
