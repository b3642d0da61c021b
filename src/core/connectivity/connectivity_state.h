#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace brelvo {

// Whether the cloud can be reached right now. A new value replaces the old one on every report.
struct ConnectivityState {
    bool online = true;
    std::optional<QDateTime> lastSuccessAt{};
    std::optional<QDateTime> offlineSince{};   // present whenever offline

    bool operator==(const ConnectivityState&) const = default;
};

// Online: 30 s after the last success, but 1 s right after one and never under 1 s. Offline: every 5 s for two minutes,
// then every 15 s.
std::chrono::milliseconds nextProbeDelay(const ConnectivityState& state, const QDateTime& now);

// A recent success of any remote call makes the timer's probe unnecessary.
bool probeDue(const ConnectivityState& state, const QDateTime& now);

}  // namespace brelvo
