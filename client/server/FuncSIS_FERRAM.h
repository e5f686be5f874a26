#pragma once
// Utilities: server module start, single instance, desktop shortcut, opening files through the
// desktop, the password scrambler, month abbreviations. Platform code sits behind these
// functions (Linux and Windows branches).
#include "CodificaSenha.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

// Starts the program at 'caminho' detached (it keeps running after the client ends). Returns
// its process id, or -1 when it could not be started.
qint64 ExecutaModulo(const QString& caminho, const QStringList& argumentos = {});

// File name of the server program ("ServerOrvalis", with ".exe" on Windows).
QString NomeModuloServidor();
// The server program to start for localhost: ModuloServidor when Config2.ini names one, otherwise
// the one installed beside the running client.
QString ModuloServidor(const QString& configurado);

// Waits until something accepts TCP connections on host:port, at most 'msMax' milliseconds.
bool AguardaPorta(const QString& host, int porta, int msMax);

// Single-instance guard under 'nome'. True when this process is the only one; the guard lives
// until the process ends.
bool InstanciaUnica(const QString& nome);
// The lock file of that guard (in the person's runtime folder).
QString ArquivoInstanciaUnica(const QString& nome);

// The user's desktop folder.
QString PastaDesktop();
// Creates or overwrites the desktop shortcut 'nome' (".desktop" file on Linux, ".lnk" on
// Windows) to the running executable. False on failure (callers ignore it).
bool CriaAtalho(const QString& nome, const QString& descricao, const QString& pastaDesktop = {});

// Opens a file or address with the desktop's default handler. False when it could not.
bool AbreArquivo(const QString& caminho);

// Ends the client's own process at once with exit code 0 (TFormMain::KillProcess). Tests replace
// it with a hook that records the request instead.
void EncerraProcesso();
void setEncerraProcesso(std::function<void()> hook);

// "Jan" .. "Dez" for 1..12, "" otherwise.
QString MesAbreviado(int mes);

// CodificaSenha("C", texto) scrambles, any other mode unscrambles (common/CodificaSenha.h).
using orv::CodificaSenha;

// Document checks, in FuncSIS_FERRAM_Documentos.cpp:
// CPF or CNPJ typed freely (punctuation ignored): 14 digits are checked as a CNPJ, any other
// count as a CPF; no digit at all passes.
bool ValidaCNPJCPF(const QString& texto);
// The halves take digits only: none passes, a wrong count fails.
bool ValidaCPF(const QString& digitos);
bool ValidaCNPJ(const QString& digitos);
// At least one character before the first at sign and two between it and the next dot.
bool ValidaEmail(const QString& email);

} // namespace orv
