#pragma once
// Forms register themselves by class name from their own .cpp, so the menu finds them without
// knowing them:
//
//     ORV_REGISTRA_FORMULARIO(TFormT04_CLIENT_Exclui)   // needs a constructor (QWidget* parent)
//
// The menu enables an entry only when its form is registered. Forms shown in a tab page
// (MostrarFormulario) are created with the page as parent; modal forms ("Altera Senha",
// "Configuração", "Atualização") are created with the main window as parent and must be
// QDialogs. A form in a tab page closes its page when it closes (the menu frame watches it), so
// a form only needs to close itself; a child named "BotaoFechar" is what FecharTodasAbas clicks.
//
// The executable links orvalis_client whole, so registrars in otherwise unreferenced files run.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace orv {

using FabricaFormulario = std::function<QWidget*(QWidget* parent)>;

void registraFormulario(const QString& classe, FabricaFormulario fabrica);
// Empty function when the class is not registered.
FabricaFormulario fabricaFormulario(const QString& classe);
bool formularioRegistrado(const QString& classe);
QStringList formulariosRegistrados();

struct RegistroFormulario
{
    RegistroFormulario(const char* classe, FabricaFormulario fabrica)
    {
        registraFormulario(QString::fromLatin1(classe), std::move(fabrica));
    }
};

// The dashboard builder (MontaDashboard) of the menu frame's "Dashboard" page, installed by the
// unit that builds it; called after each branch choice when FER_Dashboard is enabled. The
// argument is the page (TabSheet2).
using ConstrutorDashboard = std::function<void(QWidget* pagina)>;
void registraDashboard(ConstrutorDashboard construtor);
ConstrutorDashboard construtorDashboard();

} // namespace orv

#define ORV_REGISTRA_FORMULARIO_CONCAT2(a, b) a##b
#define ORV_REGISTRA_FORMULARIO_CONCAT(a, b) ORV_REGISTRA_FORMULARIO_CONCAT2(a, b)
#define ORV_REGISTRA_FORMULARIO(Classe)                                                                      \
    static const ::orv::RegistroFormulario ORV_REGISTRA_FORMULARIO_CONCAT(orvRegistro_, Classe)(             \
        #Classe, [](QWidget* parent) -> QWidget* { return new Classe(parent); })
