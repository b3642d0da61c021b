#pragma once

// What the form builder takes from features above food safety: the account's supplier names,
// which the inventory module binds. Unbound, a form is saved with its supplier lists unchanged.

#include "base/di/provider.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace brelvo {

// The names of the account's suppliers that are not archived, in list order, as far as loaded:
// `hold` keeps the list loading while the handle it gives lives; `loaded` reads what has arrived
// (empty before).
struct SupplierNamesSource {
    std::function<std::shared_ptr<void>()> hold{};
    std::function<QStringList()> loaded{};
};
inline const Provider<SupplierNamesSource> supplierNamesSourceProvider{[](Ref&) { return SupplierNamesSource{}; }};

}  // namespace brelvo
