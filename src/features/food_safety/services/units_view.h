#pragma once

// What the units page shows of the site's active units: which body, its message, and the units
// by name; and the controller behind a unit's form, which adds, saves and deletes it.

#include "base/async/cancellation_token.h"
#include "base/di/async_value.h"
#include "features/food_safety/model/food_safety_unit.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// By name in character-code order, so "Alpha" comes before "beta" and "Beta" before "alpha".
QList<FoodSafetyUnit> unitsByName(QList<FoodSafetyUnit> units);

enum class UnitsBody { loading, error, empty, list };
// "loading", "error", "empty" or "list".
QString unitsBodyName(UnitsBody body);

struct UnitsView {
    UnitsBody body = UnitsBody::loading;
    QString message{};   // error and empty
    QList<FoodSafetyUnit> units{};   // by name; kept through a failed read again
};

// A read again after a save keeps the list until the new one comes.
UnitsView unitsViewOf(const AsyncValue<QList<FoodSafetyUnit>>& units);

class ProviderContainer;

// A unit's form as typed, its checks passed.
struct UnitTyped {
    QString name;
    UnitType type = UnitType::fridge;
    double minTemp = 0;
    double maxTemp = 0;
    QString location{};   // empty: none
};

// What the controller asks of the form it serves.
class UnitFormScreenPort {
public:
    virtual ~UnitFormScreenPort() = default;
    virtual void redraw() = 0;
    // Whether to delete the unit of that name.
    virtual QCoro::Task<bool> confirmDelete(const QString& name) = 0;
    // The form is usable again and says `sentence`.
    virtual void failed(const QString& sentence) = 0;
    // The change is stored: `said` goes on the screen below as the form closes.
    virtual void changed(const QString& said) = 0;
};

class UnitFormController {
public:
    // For `unit`, or a new one without.
    UnitFormController(ProviderContainer& container, std::optional<FoodSafetyUnit> unit, UnitFormScreenPort& screen)
        : m_container(container), m_unit(std::move(unit)), m_screen(screen)
    {
    }

    const std::optional<FoodSafetyUnit>& unit() const { return m_unit; }
    bool isBusy() const { return m_busy; }

    // The list reads the units again whatever came of it. After `alive` is cancelled (the form
    // went) nothing more is touched.
    QCoro::Task<void> save(UnitTyped typed, CancellationToken alive);
    QCoro::Task<void> remove(CancellationToken alive);

private:
    void finish(const std::optional<QString>& failure, const QString& succeeded);

    ProviderContainer& m_container;
    std::optional<FoodSafetyUnit> m_unit;
    UnitFormScreenPort& m_screen;
    bool m_busy = false;
};

}  // namespace brelvo
