#pragma once
// The administrator's token, lent to the forms an administrator check opens and to nothing else.
//
// The check (TFormT01_USUARI_Login2::Confirma) never replaces the session's token: it hands the
// administrator's token to its caller, who attaches it to the form it opens:
//
//     QString token;
//     if (TFormT01_USUARI_Login2::Confirma(this, &token)) {
//         QWidget* form = ...create the form...;
//         AnexaTokenFormulario(form, token);   // goes when the form is destroyed
//         ...
//     }
//
// Inside that form (or any widget below it: embedded editors, dialogs created with it as parent)
// each server call that must carry the administrator's rights is wrapped in a scope:
//
//     {
//         EscopoToken escopo(this);
//         GravaDados(*MemTable1, 3, objectName(), true);
//     }
//
// While the scope lives, calls made by this thread at this event-loop level carry the attached
// token; without an attached token the scope changes nothing. Everything else keeps the session's
// token: other forms, the loading workers (other threads), and whatever runs in a nested event
// loop (a message box or modal dialog opened inside the scope). Keep scopes around the calls, not
// around code that shows messages.
#include <QString>

class QObject;

namespace orv {

// Attaches 'jwt' to 'formulario' (replacing an earlier one). The token is dropped when the form is
// destroyed, or with RemoveTokenFormulario.
void AnexaTokenFormulario(QObject* formulario, const QString& jwt);
void RemoveTokenFormulario(QObject* formulario);
// The token attached to 'origem' or to the nearest of its parents ("" when none).
QString TokenFormulario(const QObject* origem);

class EscopoToken
{
public:
    explicit EscopoToken(const QObject* origem);
    ~EscopoToken();
    EscopoToken(const EscopoToken&) = delete;
    EscopoToken& operator=(const EscopoToken&) = delete;

private:
    bool ativo_ = false;
    QString anterior_;
    int nivelAnterior_ = -1;
    bool tinhaAnterior_ = false;
};

// The token of the innermost scope active on this thread at the current event-loop level; false
// when calls should carry the session's token (FuncTAB_HORSE asks this for every request).
bool TokenDoEscopo(QString* jwt);

} // namespace orv
