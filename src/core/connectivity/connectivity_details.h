#pragma once

#include "core/connectivity/connectivity_state.h"
#include "core/sync/pending_sync.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace brelvo {

// What the credential provider records, for the details panel.
struct CredentialFacts {
    std::optional<QDateTime> expiresAt{};       // none when nobody is signed in
    std::optional<QDateTime> lastRefresh{};
    std::optional<QDateTime> lastFailedRefresh{};
};

// The texts of the connectivity details panel, top to bottom.
struct ConnectivityDetails {
    static inline const QString offlineNote = QStringLiteral(
        "Cash sales, new carts and item entry keep working offline. Card payments need a connection.");
    static constexpr int shortErrorLength = 120;

    static QString title(const ConnectivityState& state);
    static QString lastReachable(const ConnectivityState& state, const QDateTime& now);
    static QString credentialLine(const CredentialFacts& facts, const QDateTime& now);
    // The summary and its bullets (orders, other changes, records that could not be read, orders
    // kept on the till), or
    // "Everything is synced.".
    static QStringList pendingLines(const PendingSync& pending, bool online);

    // "just now", "42s ago", "5m ago", "3h ago", "2d ago"
    static QString relative(const QDateTime& moment, const QDateTime& now);
    // "45s", "12m", "1h 15m"
    static QString shortDuration(std::chrono::seconds duration);
    static QString shortError(const QString& text);
};

}  // namespace brelvo
