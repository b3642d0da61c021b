#pragma once

// Area navigation for the parts of a screen that are built apart from it (a banner, a bar): the
// shell's `goInArea` from the widget that asks. The pos module binds it; unbound it goes nowhere.

#include "base/di/provider.h"
#include "routing/route_definition.h"

#include <QString>

#include <functional>

class QWidget;

namespace brelvo {

using AreaGoFrom = std::function<void(const QWidget* context, const QString& name, const PathParameters& pathParameters,
                                      const QueryParameters& query)>;

inline const Provider<AreaGoFrom> areaGoFromProvider{[](Ref&) {
    return AreaGoFrom([](const QWidget*, const QString&, const PathParameters&, const QueryParameters&) {});
}};

}  // namespace brelvo
