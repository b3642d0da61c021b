#pragma once

// What the change queue needs to know of the signed-in session beyond the current site id:
// who records a change, and the site's account and name at that moment.

#include "core/di/notifier_provider.h"

#include <QString>

#include <optional>

namespace brelvo {

struct SyncSession {
    std::optional<QString> userId;
    std::optional<QString> accountId;
    std::optional<QString> siteName;
    bool operator==(const SyncSession&) const = default;
};

class SyncSessionNotifier : public Notifier<SyncSession> {
public:
    void set(SyncSession session) { setState(std::move(session)); }

protected:
    SyncSession build(Ref&) override { return {}; }
};

inline const NotifierProvider<SyncSessionNotifier> syncSessionProvider;

}  // namespace brelvo
