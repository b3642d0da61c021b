/*
 * Stores each site's floor plans as a single JSON text in a document database, so a write replaces
 * the site's whole list. fetchLayouts and setLayouts convert between that text and Layout values,
 * while updateLayout and removeLayout read the list, change one plan and write everything back. An
 * unreadable record reaches callers of fetchLayouts as FormatException; the two single-plan
 * changes log it and write nothing.
 */
#include "features/tables/data/tables_local_repository.h"

#include "core/storage/document_database.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace brelvo {

QCoro::Task<std::unique_ptr<TablesLocalRepository>> TablesLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                      const Clock& clock)
{
    co_return std::make_unique<TablesLocalRepository>(database, clock);
}

std::optional<QList<Layout>> TablesLocalRepository::fetchLayouts(const QString& siteId) const
{
    const std::optional<QJsonValue> stored = m_database.get(mainStore, keyFor(siteId));
    if (!stored)
        return std::nullopt;
    QJsonParseError error;
    // A stored value that is not a string turns into an empty text here, which fails to parse and
    // throws like other damaged records.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("The saved floor plans cannot be read"));
    const QJsonObject record = document.object();
    if (record.value(QStringLiteral("siteId")).toString() != siteId)
        return std::nullopt;
    QList<Layout> layouts;
    // An entry that Layout::fromMap rejects throws out of the loop, so the caller gets the
    // complete list or none of it.
    for (const QJsonValue& entry : record.value(QStringLiteral("layouts")).toArray())
        layouts.append(Layout::fromMap(entry.toObject(), m_clock));
    return layouts;
}

void TablesLocalRepository::setLayouts(const QString& siteId, const QList<Layout>& layouts)
{
    QJsonArray maps;
    for (const Layout& layout : layouts)
        maps.append(layout.toMap());
    const QJsonObject record{{"siteId", siteId}, {"layouts", maps}, {"cachedAt", toIso8601Local(m_clock.now())}};
    m_database.put(mainStore, keyFor(siteId), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<QList<Layout>> TablesLocalRepository::readableLayouts(const QString& siteId) const
{
    try {
        return fetchLayouts(siteId);
    } catch (const FormatException& unreadable) {
        qCWarning(lcTables).noquote() << QStringLiteral("Saved floor plans of ") + siteId
                                             + QStringLiteral(" left as they are until the next read: ")
                                             + unreadable.userMessage();
        return std::nullopt;
    }
}

void TablesLocalRepository::updateLayout(const QString& siteId, const Layout& layout)
{
    std::optional<QList<Layout>> layouts = readableLayouts(siteId);
    // Writing this plan alone would make the cache look as if the site had just one plan.
    if (!layouts)
        return;
    // Removing the older copy first keeps one entry per id. The search below needs the rest sorted
    // by id: with a, c and d cached, saving b finds c and gives a, b, c, d.
    layouts->removeIf([&layout](const Layout& cached) { return cached.id == layout.id; });
    // In the cloud's order, by id: the copy shown before the next fetch lists the plans as it will.
    const auto at = std::lower_bound(layouts->begin(), layouts->end(), layout.id,
                                     [](const Layout& cached, const QString& id) { return cached.id < id; });
    layouts->insert(at, layout);
    setLayouts(siteId, *layouts);
}

void TablesLocalRepository::removeLayout(const QString& siteId, const QString& id)
{
    std::optional<QList<Layout>> layouts = readableLayouts(siteId);
    if (!layouts)
        return;
    layouts->removeIf([&id](const Layout& cached) { return cached.id == id; });
    setLayouts(siteId, *layouts);
}

}  // namespace brelvo
