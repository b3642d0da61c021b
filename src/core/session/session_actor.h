#pragma once

#include "base/di/provider.h"

#include <QString>

#include <optional>

namespace brelvo {

// Who acts now, as record writers stamp it: the staff member at the till, else the signed-in user.
struct SessionActor {
    QString actorId;     // "STAFF#<id>" or "USER#<id>"
    QString actorName;

    bool operator==(const SessionActor&) const = default;
};

// None while the user is still loading, or with nobody signed in and no staff member.
extern const Provider<std::optional<SessionActor>> sessionActorProvider;

}  // namespace brelvo
