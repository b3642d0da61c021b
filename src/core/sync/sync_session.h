#pragma once

// What the change queue needs to know of the session beyond the current site id: who records a
// change, and the site's account and name at that moment.

#include <QString>

#include <optional>

namespace brelvo {

class ProviderContainer;

struct SyncSession {
    std::optional<QString> userId;
    std::optional<QString> accountId;
    std::optional<QString> siteName;
};

// Read afresh each time. The account is the dedicated state's, else the loaded site's; a state
// that cannot be read gives none.
SyncSession readSyncSession(ProviderContainer& container);

}  // namespace brelvo
