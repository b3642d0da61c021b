/*
 * Serves one route that reads and writes the test's own DynamoDB table, so a caller first stores
 * its state item there and then posts the site and nonce that name it. Expiry is judged by the
 * clock passed in, so moving that clock ages a state. A refusal is decided ahead of both writes
 * and leaves the table as it was.
 */
#pragma once

// The pay service's disconnect as the pay service does it: only with a stored, unused, unexpired
// "disconnect" state value of that site, which it then uses up, and the connection goes.

#include "dynamo_table.h"
#include "http_fake.h"
#include "local_cloud.h"

#include "base/clock.h"
#include "utils/dynamo_attributes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brelvo::test {

class FakePayApi : public HttpFake {
public:
    FakePayApi(TestTable& table, Clock& clock) : m_table(table), m_clock(clock)
    {
        handle(QHttpServerRequest::Method::Post, QStringLiteral("/connect/disconnect"),
               [this](const QHttpServerRequest& request) { return disconnect(request); });
    }

private:
    QHttpServerResponse disconnect(const QHttpServerRequest& request)
    {
        // A body that is no JSON object reads as an empty one, and the lookup then uses the bare
        // key prefixes.
        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
        const QString pk = QStringLiteral("SITE#") + body.value("siteId").toString();
        const QString sk = QStringLiteral("CONNECT_STATE#") + body.value("nonce").toString();
        const std::optional<QJsonObject> stored = m_table.item(pk, sk);
        const QJsonObject state = stored ? ddbToJson(*stored) : QJsonObject();
        // A missing "used" is not equal to false and so refuses. The ttl must lie past the present
        // second: a state whose ttl equals now is already too old.
        const bool good = stored && state.value("op") == "disconnect" && state.value("used") == false
                          && state.value("ttl").toInteger() > m_clock.nowUtc().toSecsSinceEpoch();
        if (!good)
            return jsonResponse({{"error", "bad state"}}, QHttpServerResponse::StatusCode::Forbidden);
        // The state is marked and not deleted, so it can still be read afterwards, and a second
        // post of it fails on "used".
        dynamoCall("UpdateItem", {{"TableName", m_table.name()},
                                  {"Key", jsonToDdb({{"pk", pk}, {"sk", sk}})},
                                  {"UpdateExpression", "SET used = :t"},
                                  {"ExpressionAttributeValues", jsonToDdb({{":t", true}})}});
        dynamoCall("DeleteItem", {{"TableName", m_table.name()}, {"Key", jsonToDdb({{"pk", pk}, {"sk", "PAYCFG"}})}});
        return jsonResponse({{"ok", true}});
    }

    // Both are held by reference, so a fixture has to declare its table and clock ahead of this
    // object.
    TestTable& m_table;
    Clock& m_clock;
};

}  // namespace brelvo::test
