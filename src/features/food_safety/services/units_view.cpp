/*
 * Prepares the list of units for the page and carries out adding, saving and deleting a unit from
 * its form. The controller shows itself busy, runs the service call, catches a failure as a
 * sentence, invalidates the unit list and only then reports to the screen. The form may go away
 * during a wait, so after each one the cancellation token is checked before the controller's own
 * members are used.
 */
#include "features/food_safety/services/units_view.h"

#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/food_safety/services/food_safety_service.h"

#include <algorithm>

namespace brelvo {

QList<FoodSafetyUnit> unitsByName(QList<FoodSafetyUnit> units)
{
    std::stable_sort(units.begin(), units.end(), [](const FoodSafetyUnit& a, const FoodSafetyUnit& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return units;
}

QString unitsBodyName(UnitsBody body)
{
    switch (body) {
    case UnitsBody::loading:
        return QStringLiteral("loading");
    case UnitsBody::error:
        return QStringLiteral("error");
    case UnitsBody::empty:
        return QStringLiteral("empty");
    case UnitsBody::list:
        return QStringLiteral("list");
    }
    return {};
}

UnitsView unitsViewOf(const AsyncValue<QList<FoodSafetyUnit>>& value)
{
    UnitsView view;
    const QList<FoodSafetyUnit>* units = value.latestValue();
    // An error shows when the value itself has one, or when an earlier one is known and there are
    // no units to show. With units at hand, the earlier error alone does not replace the list.
    if (value.hasError() || (!units && value.latestError())) {
        view.body = UnitsBody::error;
        view.message = failureAfterLead(QStringLiteral("Error: "), value.latestError());
        return view;
    }
    // Neither units nor an error: the view keeps its default body, loading.
    if (!units)
        return view;
    view.units = unitsByName(*units);
    view.body = units->isEmpty() ? UnitsBody::empty : UnitsBody::list;
    if (view.body == UnitsBody::empty)
        view.message = QStringLiteral("No units configured. Add your first unit.");
    return view;
}

QCoro::Task<void> UnitFormController::save(UnitTyped typed, CancellationToken alive)
{
    if (m_busy)
        co_return;
    // Held in a local, like unitId below, because the controller may be gone when the service call
    // returns and its members must not be read before the token is checked.
    ProviderContainer& container = m_container;
    m_busy = true;
    m_screen.redraw();
    const std::optional<QString> location = typed.location.isEmpty() ? std::nullopt : std::optional(typed.location);
    const bool editing = m_unit.has_value();
    const QString unitId = editing ? m_unit->id : QString();
    std::optional<QString> failure;
    try {
        FoodSafetyService& service = container.read(foodSafetyServiceProvider);
        if (editing)
            co_await service.updateUnit(unitId, typed.name, typed.type, typed.minTemp, typed.maxTemp, location);
        else
            co_await service.createUnit(typed.name, typed.type, typed.minTemp, typed.maxTemp, location);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Error: "), std::current_exception());
    }
    // Comes before the token check so the list is read again even if the form has closed, and
    // after a failure as well.
    container.invalidate(activeUnitsProvider);
    if (alive.isCancelled())
        co_return;
    finish(failure, editing ? QStringLiteral("Unit updated") : QStringLiteral("Unit added"));
}

QCoro::Task<void> UnitFormController::remove(CancellationToken alive)
{
    // A form for a new unit has nothing to delete.
    if (m_busy || !m_unit)
        co_return;
    ProviderContainer& container = m_container;
    const bool yes = co_await m_screen.confirmDelete(m_unit->name);
    // Nothing has been changed yet, so a no or a closed form simply ends here.
    if (!yes || alive.isCancelled())
        co_return;
    m_busy = true;
    m_screen.redraw();
    // Copied so that the id passed to the service belongs to this coroutine and not to the
    // controller.
    const QString unitId = m_unit->id;
    std::optional<QString> failure;
    try {
        co_await container.read(foodSafetyServiceProvider).deleteUnit(unitId);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Error deleting unit: "), std::current_exception());
    }
    container.invalidate(activeUnitsProvider);
    if (alive.isCancelled())
        co_return;
    finish(failure, QStringLiteral("Unit deleted"));
}

// Shared end of save and remove, called only while the form is still there. Busy is cleared and
// drawn first, so the form is usable again when the failure is shown; changed comes last because
// the form closes with it.
void UnitFormController::finish(const std::optional<QString>& failure, const QString& succeeded)
{
    m_busy = false;
    m_screen.redraw();
    if (failure)
        m_screen.failed(*failure);
    else
        m_screen.changed(succeeded);
}

}  // namespace brelvo
