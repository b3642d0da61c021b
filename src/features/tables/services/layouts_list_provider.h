#pragma once

// The plan list every screen that shows floor plans reads: the device's copy at once, then the
// cloud table's.

#include "base/di/stream_provider.h"
#include "features/tables/model/layout.h"

#include <QList>

#include <chrono>

namespace brelvo {

struct LayoutsSnapshot {
    QList<Layout> layouts{};
    bool stale = false;   // the device's copy, given because the cloud table could not be read

    bool operator==(const LayoutsSnapshot&) const = default;
};

// Each run keeps the list for this long after it starts, so screens opened one after another
// read the table once.
inline constexpr std::chrono::seconds kLayoutsListKeptFor{300};

// The current site's plans, read again when the site changes, a repository is rebuilt or a
// save or delete invalidates it. No site: no plans. A cloud failure gives the cached list
// marked stale, or fails without one. An unreadable cached list counts as none and is written
// again from the cloud's.
extern const StreamProvider<LayoutsSnapshot> layoutsListProvider;

}  // namespace brelvo
