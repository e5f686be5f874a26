#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Orvalis"));
    label.setObjectName(QStringLiteral("FormMain"));
    label.show();
    return app.exec();
}
