#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

namespace brelvo {

// A count of the changes waiting in the change log, of every shop on this device.
struct PendingSync {
    // A change this old or older counts as waiting; younger ones are normal traffic.
    static constexpr std::chrono::seconds staleAge{20};

    int otherCount = 0;        // entity type other than "cart"
    int orderCount = 0;        // "cart": sales and orders
    int staleOtherCount = 0;
    int staleOrderCount = 0;
    // Records that could not be read back: kept on the device and never sent, so they wait for
    // good and count as waiting.
    int unreadableCount = 0;
    // Orders whose changes no attempt could write, kept on the device until what blocked them
    // is mended: waiting too.
    int keptOrderCount = 0;

    // Counts one change recorded at `timestamp` into a snapshot taken at `now`.
    void count(const QString& entityType, const QDateTime& timestamp, const QDateTime& now);

    int total() const { return otherCount + orderCount + unreadableCount + keptOrderCount; }
    int waiting() const { return staleOtherCount + staleOrderCount + unreadableCount + keptOrderCount; }

    bool operator==(const PendingSync&) const = default;
};

}  // namespace brelvo
