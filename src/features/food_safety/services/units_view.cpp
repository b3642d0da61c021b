#include "features/food_safety/services/units_view.h"

#include "core/connectivity/staff_sentence.h"
#include "utils/log_categories.h"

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
    if (value.hasError() || (!units && value.latestError())) {
        view.body = UnitsBody::error;
        view.message = staffSentence(value.latestError(), QStringLiteral("Could not load the units."), lcFoodSafety());
        return view;
    }
    if (!units)
        return view;
    view.units = unitsByName(*units);
    view.body = units->isEmpty() ? UnitsBody::empty : UnitsBody::list;
    if (view.body == UnitsBody::empty)
        view.message = QStringLiteral("No units configured. Add your first unit.");
    return view;
}

}  // namespace brelvo
