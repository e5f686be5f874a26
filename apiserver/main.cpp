#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("ServerOrvalis %s\n", ORVALIS_VERSION);
    return 0;
}
