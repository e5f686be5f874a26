// Prints a password scrambled as the client sends it (for bench/attack_server.py).
#include "CodificaSenha.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    std::puts(orv::CodificaSenha("C", QString::fromLocal8Bit(argv[1]), orv::chaveSenhaPadrao())
                  .toUtf8()
                  .constData());
    return 0;
}
