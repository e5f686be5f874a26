/*
 * Keeps the process-wide table of form factories keyed by class name, and the single dashboard
 * builder, behind plain functions. Both live in function-local statics, so registrars running from
 * other units' static initialisers find them constructed whatever the initialisation order.
 * Registering a class again replaces its factory, and an unknown class yields an empty function.
 */
#include "core/FormRegistry.h"

#include <QHash>

namespace orv {

namespace {
QHash<QString, FabricaFormulario>& registro()
{
    static QHash<QString, FabricaFormulario> r;
    return r;
}
ConstrutorDashboard& dashboard()
{
    static ConstrutorDashboard d;
    return d;
}
} // namespace

void registraFormulario(const QString& classe, FabricaFormulario fabrica)
{
    registro().insert(classe, std::move(fabrica));
}

FabricaFormulario fabricaFormulario(const QString& classe)
{
    return registro().value(classe);
}

bool formularioRegistrado(const QString& classe)
{
    return registro().contains(classe);
}

QStringList formulariosRegistrados()
{
    return registro().keys();
}

void registraDashboard(ConstrutorDashboard construtor)
{
    // Only one builder is kept: a later registration replaces the earlier one.
    dashboard() = std::move(construtor);
}

ConstrutorDashboard construtorDashboard()
{
    return dashboard();
}

} // namespace orv
