#pragma once
// The 106 actions of the menu frame's ActionList1: each is one access right. They exist once per
// process (created on first use, on the UI thread), so browse forms and report menus can read
// their Enabled state also in tests without a main window. The user's access rows disable
// actions by exact caption (AplicaAcessos).
#include <QList>
#include <QString>

class QAction;

namespace orv {

struct DefinicaoAcao
{
    const char* categoria; // "01 Cadastros" ...
    const char* nome;      // object name: "CAD_Clientes_Inc"
    const char* caption;   // exact text, double spaces included
    bool listada;          // appears in the permissions form (Tag 0); false = Tag 1
};

// The table, in the order of the action list.
const QList<DefinicaoAcao>& DefinicoesAcoes();

// The action named 'nome' (nullptr when there is none).
QAction* Acao(const QString& nome);
QList<QAction*> TodasAcoes();
// True when the action exists and is enabled.
bool AcaoHabilitada(const QString& nome);

// Disables every action whose caption equals a row's T02_Acao text exactly. Returns the names
// of the actions disabled.
class MemTable;
QStringList AplicaAcessos(MemTable& acessos);
// Enables every action again (tests; a new session).
void HabilitaTodasAcoes();

} // namespace orv
