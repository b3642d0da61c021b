#pragma once

#include "core/di/provider.h"

#include <QStringList>

namespace brelvo {

// Today's online orders of the current site that wait to be accepted, by cart id. Empty until the
// carts are kept; readers take only the count.
inline const Provider<QStringList> pendingOnlineOrdersProvider{[](Ref&) { return QStringList{}; }};

}  // namespace brelvo
