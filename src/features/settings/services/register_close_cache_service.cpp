/*
 * Keeps each field of the close form as its own text entry in the device preferences, under a key
 * made from the register id and the field name. The typed texts pass through unchanged, while the
 * cash counts are packed into one JSON object, then checked and put back in order on reading.
 */
#include "features/settings/services/register_close_cache_service.h"

#include "features/settings/data/site_remote_repository.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Must hold the same names the getters and savers pass: a field left out here would be missed by
// hasCachedData and left behind by clearCache.
const char* const kDraftFields[] = {"cash", "float", "petty", "card", "fees", "note", "cash_counts"};

}  // namespace

QString RegisterCloseCacheService::keyFor(const QString& registerId, const char* field)
{
    // Register "r1" and field "cash" give "register_close_cache_r1_cash". A changed format would
    // leave drafts already stored unreachable.
    return QStringLiteral("register_close_cache_") + registerId + QLatin1Char('_') + QLatin1String(field);
}

std::optional<QString> RegisterCloseCacheService::get(const QString& registerId, const char* field) const
{
    return m_preferences.getString(keyFor(registerId, field));
}

void RegisterCloseCacheService::save(const QString& registerId, const char* field, const QString& text)
{
    m_preferences.setString(keyFor(registerId, field), text);
}

CashCounts RegisterCloseCacheService::getCashCounts(const QString& registerId) const
{
    const std::optional<QString> text = get(registerId, "cash_counts");
    if (!text)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    CashCounts counts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const double unit = it.key().toDouble(&ok);
        const double count = it.value().toDouble(std::nan(""));
        // One bad entry discards the whole set, so a partial count is never shown as complete: a
        // key that is no number, a value that is no number, or a fraction such as 2.5.
        if (!ok || !it.value().isDouble() || std::trunc(count) != count)
            return {};
        counts.append({unit, static_cast<qint64>(count)});
    }
    // QJsonObject sorts its members; the stored text's own order is the one the counts were saved in.
    const auto position = [&](double unit) {
        // The unit is rendered the way saveCashCounts writes it, and the quotes keep 5.0 from
        // matching inside "25.0".
        return text->indexOf(QLatin1Char('"') + SiteRemoteRepository::realNumberText(unit) + QLatin1Char('"'));
    };
    std::stable_sort(counts.begin(), counts.end(), [&](const auto& a, const auto& b) { return position(a.first) < position(b.first); });
    return counts;
}

void RegisterCloseCacheService::saveCashCounts(const QString& registerId, const CashCounts& counts)
{
    OrderedJsonObject object;
    for (const auto& [unit, count] : counts)
        object.insert(SiteRemoteRepository::realNumberText(unit), QJsonValue(count));
    save(registerId, "cash_counts", QString::fromUtf8(object.toJson()));
}

bool RegisterCloseCacheService::hasCachedData(const QString& registerId) const
{
    for (const char* field : kDraftFields)
        if (m_preferences.contains(keyFor(registerId, field)))
            return true;
    return false;
}

void RegisterCloseCacheService::clearCache(const QString& registerId)
{
    QStringList keys;
    for (const char* field : kDraftFields)
        keys.append(keyFor(registerId, field));
    m_preferences.removeAll(keys);
}

}  // namespace brelvo
