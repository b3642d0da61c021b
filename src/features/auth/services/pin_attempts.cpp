#include "features/auth/services/pin_attempts.h"

#include "core/storage/device_preferences.h"
#include "utils/log_categories.h"
#include "utils/error_logger.h"

#include <QJsonDocument>

#include <algorithm>
#include <array>

namespace brelvo {

namespace {

qint64 micros(std::chrono::seconds length)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(length).count();
}

std::optional<qint64> storedMicros(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 read = value.toString().toLongLong(&ok);
    return ok ? std::optional(read) : std::nullopt;
}

}  // namespace

std::chrono::seconds PinAttempts::lockLength(int earlier)
{
    static constexpr std::array<std::chrono::seconds, 4> ladder{std::chrono::seconds(30), std::chrono::minutes(1),
                                                                std::chrono::minutes(5), std::chrono::minutes(15)};
    return ladder[std::clamp(earlier, 0, int(ladder.size()) - 1)];
}

std::optional<qint64> PinAttempts::lockedFor(qint64 nowMicros) const
{
    if (!lockedUntilMicros || *lockedUntilMicros <= nowMicros)
        return std::nullopt;
    return std::min(*lockedUntilMicros - nowMicros, micros(lockLength(lockouts - 1)));
}

QJsonObject PinAttempts::toJson() const
{
    QJsonObject json{{"misses", misses}, {"lockouts", lockouts}};
    // Microseconds since the epoch outgrow a double's exact range, so they are kept as text.
    if (lockedUntilMicros)
        json.insert("lockedUntil", QString::number(*lockedUntilMicros));
    if (lastMissMicros)
        json.insert("lastMiss", QString::number(*lastMissMicros));
    return json;
}

PinAttempts PinAttempts::fromJson(const QJsonObject& json)
{
    PinAttempts read;
    read.misses = std::max(0, json.value("misses").toInt());
    read.lockouts = std::max(0, json.value("lockouts").toInt());
    read.lockedUntilMicros = storedMicros(json, "lockedUntil");
    read.lastMissMicros = storedMicros(json, "lastMiss");
    return read;
}

PinAttempts PinAttemptsNotifier::build(Ref& ref)
{
    try {
        m_preferences = &ref.read(devicePreferencesProvider);
    } catch (...) {
        m_preferences = nullptr;   // a container without the device's preferences keeps the count in memory
        return {};
    }
    std::optional<QString> stored;
    try {
        stored = m_preferences->getString(key);
    } catch (...) {
    }
    if (!stored)
        return {};
    return PinAttempts::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
}

void PinAttemptsNotifier::store(const PinAttempts& next)
{
    // The pad follows the count even when the file cannot be written; the failure is only logged.
    setState(next);
    if (!m_preferences)
        return;
    try {
        m_preferences->setString(key, QString::fromUtf8(QJsonDocument(next.toJson()).toJson(QJsonDocument::Compact)));
    } catch (...) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Could not keep the PIN attempts: ") + ErrorLogger::errorText(std::current_exception());
    }
}

PinAttemptsNotifier::Miss PinAttemptsNotifier::recordMiss(qint64 nowMicros)
{
    PinAttempts next = state();
    if (next.lockedFor(nowMicros))
        return {};
    ++next.misses;
    next.lastMissMicros = nowMicros;
    Miss miss{.counted = true};
    if (next.misses >= PinAttempts::kMissesPerLock) {
        miss.locked = PinAttempts::lockLength(next.lockouts);
        next.misses = 0;
        ++next.lockouts;
        next.lockedUntilMicros = nowMicros + micros(*miss.locked);
    }
    store(next);
    return miss;
}

void PinAttemptsNotifier::recordSignIn(qint64 nowMicros)
{
    const PinAttempts& held = state();
    if (held == PinAttempts{} || held.lockedFor(nowMicros))
        return;
    const qint64 quiet = std::chrono::duration_cast<std::chrono::microseconds>(PinAttempts::kQuietBeforeReset).count();
    if (held.lastMissMicros && nowMicros - *held.lastMissMicros < quiet)
        return;
    store(PinAttempts{});
}

}  // namespace brelvo
