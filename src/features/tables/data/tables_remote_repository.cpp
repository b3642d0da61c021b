/*
 * Reads, saves and deletes the current site's floor plans in a DynamoDB table, converting between
 * Layout values and table items. A save is a conditional put that succeeds only while the stored
 * version is the one the caller read, so two devices cannot silently overwrite each other. After
 * the table accepts a save or a delete, the local cache is changed and then the plan list is
 * invalidated; a failed request throws before either happens.
 */
#include "features/tables/data/tables_remote_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/settings/services/site_service.h"
#include "features/tables/data/tables_local_repository.h"
#include "features/tables/services/layouts_list_provider.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <cmath>

namespace brelvo {

namespace {

QString partitionKeyOf(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

}  // namespace

TablesRemoteRepository::TablesRemoteRepository(ProviderContainer& container, DecimalDocumentClient documents,
                                               std::function<QString()> tableName)
    : m_container(container), m_documents(std::move(documents)), m_tableName(std::move(tableName))
{
}

QJsonObject layoutToItem(const Layout& layout, const QString& pk, const QString& sk)
{
    // Going through toMap gives the three lists their stored form. The version is left out of the
    // item; upsertLayout adds the new one itself.
    const QJsonObject map = layout.toMap();
    return {{"pk", pk},
            {"sk", sk},
            {"name", layout.name},
            {"tables", map.value(QLatin1String("tables"))},
            {"objects", map.value(QLatin1String("objects"))},
            {"labels", map.value(QLatin1String("labels"))},
            {"date", layout.timestamp}};
}

Layout layoutFromItem(const QJsonObject& item, const Clock& clock)
{
    // Layout::fromMap requires a text under "name", so a missing or non-text name is replaced by
    // an empty one instead of failing the read. For the id, "LAYOUT#ab12" gives "ab12".
    QJsonObject map{{"id", item.value(QStringLiteral("sk")).toString().section(QLatin1Char('#'), 1, 1)},
                    {"name", item.value(QStringLiteral("name")).isString() ? item.value(QStringLiteral("name"))
                                                                             : QJsonValue(QString())}};
    for (const char* list : {"tables", "objects", "labels"})
        if (item.contains(QLatin1String(list)))
            map.insert(QLatin1String(list), item.value(QLatin1String(list)));
    if (item.contains(QLatin1String("date")))
        map.insert("timestamp", item.value(QLatin1String("date")));
    // The map carries no "ver", so the plan comes back without a version until the lines below set
    // it from the item.
    Layout layout = Layout::fromMap(map, clock);
    // Numbers come back as reals.
    if (const std::optional<double> version = JsonFields(item, kTolerantJson).optional<double>("ver"))
        layout.version = qint64(std::llround(*version));
    return layout;
}

QCoro::Task<QList<Layout>> TablesRemoteRepository::fetchLayouts() const
{
    const QString siteId = requireSiteId(m_container);
    const Clock& clock = m_container.read(clockProvider);
    DocumentQuery query{
        .expressionAttributeValues = {{":pk", partitionKeyOf(siteId)}, {":sk", sortKeyPrefix}},
        .keyConditionExpression = QStringLiteral("pk = :pk AND begins_with(sk, :sk)"),
        .tableName = m_tableName(),
        // Read as stored, so a save over the version read is not refused for a stale copy.
        .consistentRead = true,
    };
    QList<Layout> layouts;
    // Large plans fill the table's 1 MB pages: every page is read.
    do {
        const DocumentQueryPage page = co_await m_documents.query(query);
        for (const QJsonObject& item : page.items)
            layouts.append(layoutFromItem(item, clock));
        // The key where this page stopped is where the next one starts; an empty key means that
        // was the last page.
        query.exclusiveStartKey = page.lastEvaluatedKey;
    } while (!query.exclusiveStartKey.isEmpty());
    co_return layouts;
}

QCoro::Task<Layout> TablesRemoteRepository::upsertLayout(Layout layout)
{
    // The site is read once, before the request: if the session moves to another site while the
    // put is pending, the cache change below still goes to the site that was written.
    const QString siteId = requireSiteId(m_container);
    QJsonObject item = layoutToItem(layout, partitionKeyOf(siteId), sortKeyPrefix + layout.id);
    // A plan read at version 4 is written as 5 on the condition that 4 is still stored. A plan
    // without a version is written as 1, provided that no item with a "ver" exists under its key.
    const qint64 saved = layout.version.value_or(0) + 1;
    item.insert("ver", saved);
    QJsonObject input{{"TableName", m_tableName()},
                      {"Item", item},
                      {"ExpressionAttributeNames", QJsonObject{{"#ver", "ver"}}}};
    if (layout.version) {
        input.insert("ConditionExpression", "#ver = :read");
        input.insert("ExpressionAttributeValues", QJsonObject{{":read", *layout.version}});
    } else {
        input.insert("ConditionExpression", "attribute_not_exists(#ver)");
    }
    try {
        co_await m_documents.put(input);
    } catch (const DynamoException& refused) {
        // Just the failed condition becomes a version conflict; other errors, such as a lost
        // connection, pass on unchanged.
        if (refused.isConditionalCheckFailed())
            throw LayoutVersionConflictException();
        throw;
    }
    layout.version = saved;
    // The cache is changed before the invalidation, so a reload that looks there finds the saved
    // plan.
    m_container.read(tablesLocalRepositoryProvider).updateLayout(siteId, layout);
    m_container.invalidate(layoutsListProvider);
    co_return layout;
}

QCoro::Task<void> TablesRemoteRepository::deleteLayout(QString id)
{
    const QString siteId = requireSiteId(m_container);
    const QJsonObject key{{"pk", partitionKeyOf(siteId)}, {"sk", sortKeyPrefix + id}};
    // No condition is sent, so the plan goes whatever version is stored.
    co_await m_documents.remove(QJsonObject{{"TableName", m_tableName()}, {"Key", key}});
    m_container.read(tablesLocalRepositoryProvider).removeLayout(siteId, id);
    m_container.invalidate(layoutsListProvider);
}

const Provider<TablesRemoteRepository> tablesRemoteRepositoryProvider{[](Ref& ref) {
    // The value is not used; watching it makes the repository rebuild when the site service
    // changes.
    ref.watch(siteServiceProvider);
    return std::make_unique<TablesRemoteRepository>(ref.container(), ref.watch(documentClientProvider),
                                                    dataTableName(ref));
}};

}  // namespace brelvo
