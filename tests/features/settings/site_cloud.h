/*
 * Builds items with the repository's own writer and runs that repository against a real table.
 * Calls on sites pass through service and relay to the table, while seed and stored skip the relay
 * and so never show up in requestsOf. Members are constructed in declaration order, and the later
 * ones take addresses and references from the earlier ones, so that order must stay.
 */
#pragma once

// Site items in a table of DynamoDB Local of the test's own, reached through a relay the test
// can script, read and written by the application's repository.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"

#include "features/settings/data/site_remote_repository.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>

#include <memory>

namespace brelvo::test {

inline QJsonObject siteAttributes(const QString& accountId, const QString& siteId, const QString& name,
                                  const QString& created, qint64 ver)
{
    Site site;
    site.accountId = accountId;
    site.id = siteId;
    site.name = name;
    site.created = created;
    site.ver = ver;
    return SiteRemoteRepository::toDdb(site);
}

struct SiteCloud {
    TestTable table;
    HttpRelay relay{table.endpoint()};
    FakeClock clock;
    // The lambda holds this, so the object must stay where it was constructed for as long as
    // service is used.
    DynamoService service{localDynamoClient(relay.url()), [this] { return table.name(); }, clock};
    std::shared_ptr<SiteRemoteRepository> sites = std::make_shared<SiteRemoteRepository>(service);

    // Straight to the table, past the relay.
    void seed(const QJsonObject& item) const { dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}}); }
    std::optional<Site> stored(const QString& accountId, const QString& siteId) const
    {
        const QJsonObject answer = dynamoCall(
            "GetItem", {{"TableName", table.name()},
                        {"ConsistentRead", true},
                        {"Key", QJsonObject{{"pk", QJsonObject{{"S", "ACCOUNT#" + accountId}}},
                                            {"sk", QJsonObject{{"S", "SITE#" + siteId}}}}}});
        if (!answer.contains("Item"))
            return std::nullopt;
        return SiteRemoteRepository::fromDdb(answer.value("Item").toObject());
    }
    int requestsOf(const QByteArray& operation) const
    {
        int count = 0;
        // The dot keeps longer names apart: counting GetItem takes a target ending in ".GetItem"
        // but not one ending in ".BatchGetItem".
        for (const RecordedRequest& request : relay.requests())
            count += request.header("X-Amz-Target").endsWith("." + operation) ? 1 : 0;
        return count;
    }
};

}  // namespace brelvo::test
