/*
 * Builds the panel's texts purely from the values passed in, the current time among them, so it
 * reads no clock and keeps no state. Ages go through relative, the time left through shortDuration
 * and counts through plural.
 */
#include "core/connectivity/connectivity_details.h"

namespace brelvo {

namespace {

// Adds "s" for every count but 1 ("0 orders", "1 order"), so it suits only nouns with a regular
// plural.
QString plural(int count, const QString& noun) { return QString::number(count) + u' ' + noun + (count == 1 ? "" : "s"); }

}  // namespace

QString ConnectivityDetails::title(const ConnectivityState& state)
{
    return state.online ? QStringLiteral("Online") : QStringLiteral("Offline");
}

QString ConnectivityDetails::lastReachable(const ConnectivityState& state, const QDateTime& now)
{
    // Without a recorded success, the flag alone decides: a fresh state starts online and reads
    // "just now", an offline one "not yet".
    QString when;
    if (state.lastSuccessAt)
        when = relative(*state.lastSuccessAt, now);
    else
        when = state.online ? QStringLiteral("just now") : QStringLiteral("not yet");
    return QStringLiteral("Last reachable: ") + when;
}

QString ConnectivityDetails::credentialLine(const CredentialFacts& facts, const QDateTime& now)
{
    QString line = QStringLiteral("Credential: ");
    if (!facts.expiresAt) {
        line += QStringLiteral("none (not signed in)");
    } else if (*facts.expiresAt < now) {
        line += QStringLiteral("expired ") + relative(*facts.expiresAt, now);
    } else {
        // An expiry equal to `now` lands here and reads "expires in 0s"; units are cut, so 90
        // seconds left reads "1m".
        line += QStringLiteral("expires in ") + shortDuration(std::chrono::seconds(now.secsTo(*facts.expiresAt)));
    }
    if (facts.lastRefresh)
        line += QStringLiteral(" • refreshed ") + relative(*facts.lastRefresh, now);
    // A failed refresh is shown only while no success is as recent; a later success hides it.
    if (facts.lastFailedRefresh && (!facts.lastRefresh || *facts.lastFailedRefresh > *facts.lastRefresh))
        line += QStringLiteral(" • last refresh failed ") + relative(*facts.lastFailedRefresh, now);
    return line;
}

QStringList ConnectivityDetails::pendingLines(const PendingSync& pending, bool online)
{
    // A total of zero ends here, before the single counts are looked at.
    if (pending.total() == 0)
        return {QStringLiteral("Everything is synced.")};
    QStringList lines{plural(pending.total(), QStringLiteral("change")) + QStringLiteral(" waiting to sync") +
                      (online ? QString() : QStringLiteral(" (will sync when back online)")) + u'.'};
    if (pending.orderCount > 0)
        lines << QStringLiteral("  • ") + plural(pending.orderCount, QStringLiteral("order change"));
    if (pending.otherCount > 0)
        lines << QStringLiteral("  • ") + plural(pending.otherCount, QStringLiteral("other change"));
    // The verb has to follow the count as well: "1 change … is kept", "3 changes … are kept".
    if (pending.unreadableCount > 0)
        lines << QStringLiteral("  • ") + plural(pending.unreadableCount, QStringLiteral("change")) +
                     (pending.unreadableCount == 1 ? QStringLiteral(" could not be read and is kept on this device")
                                                   : QStringLiteral(" could not be read and are kept on this device"));
    if (pending.keptOrderCount > 0)
        lines << QStringLiteral("  • ") + plural(pending.keptOrderCount, QStringLiteral("order")) +
                     (pending.keptOrderCount == 1 ? QStringLiteral(" could not be sent and is kept on this till")
                                                  : QStringLiteral(" could not be sent and are kept on this till"));
    return lines;
}

// Each unit is cut, not rounded: 3599 seconds give "59m ago" and 86400 give 24 hours, so "1d ago".
// A moment later than `now` gives negative seconds and reads "just now".
QString ConnectivityDetails::relative(const QDateTime& moment, const QDateTime& now)
{
    const qint64 seconds = moment.secsTo(now);
    if (seconds < 10)
        return QStringLiteral("just now");
    if (seconds < 60)
        return QStringLiteral("%1s ago").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QStringLiteral("%1d ago").arg(hours / 24);
    return QStringLiteral("%1h ago").arg(hours);
}

// 4500 seconds are 75 minutes, so "1h 15m". Hours never roll over into days: two days read "48h
// 0m". A negative duration would print with its sign, which is why credentialLine sorts out past
// expiries first.
QString ConnectivityDetails::shortDuration(std::chrono::seconds duration)
{
    const qint64 seconds = duration.count();
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString ConnectivityDetails::shortError(const QString& text)
{
    if (text.size() <= shortErrorLength)
        return text;
    // The mark comes on top of the limit, so a cut text is 121 characters long.
    return text.left(shortErrorLength) + QStringLiteral("…");
}

}  // namespace brelvo
