#pragma once

#include "core/di/provider.h"

namespace brelvo {

// Whether any floor layout of the shop has a table. No until the floor plans are kept.
inline const Provider<bool> shopHasTablesProvider{[](Ref&) { return false; }};

}  // namespace brelvo
