#pragma once

// The one cloud table in its own attribute form: reads by key, prefix and range, conditional
// and plain writes, update expressions, soft deletes and write transactions, and the helpers
// that build and split composite keys and time-based sort-key bounds.

#include "base/clock.h"
#include "utils/dynamo_client.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class AwsCredentialProvider;

// One conditional put inside a transaction.
struct TransactPut {
    QJsonObject item{};
    std::optional<QString> conditionExpression{};
    std::optional<QJsonObject> expressionAttributeNames{};
    QJsonObject expressionAttributeValues{};
};

// One update inside a transaction, with an optional condition.
struct TransactUpdate {
    QJsonObject key{};   // "pk" and "sk" as attribute values
    QString updateExpression{};
    QJsonObject expressionAttributeNames{};
    QJsonObject expressionAttributeValues{};
    std::optional<QString> conditionExpression{};
};

// What a single write holds to, with the names and values its expression uses.
struct ItemCondition {
    QString expression{};
    QJsonObject names{};
    QJsonObject values{};
};

struct FetchListOptions {
    std::optional<QPair<QString, QString>> between{};   // low, high sort keys; the prefix is then unused
    bool desc = false;
    QString fields{};                                   // comma-separated attribute names
    std::function<void(int gathered)> onPage{};
    // Applied to each page as the table reads it; its placeholders must not be "#pk", "#sk",
    // ":pk", ":sk", ":a", ":b" or "#f" + a number.
    std::optional<ItemCondition> filter{};
    // Each item in the record form (ddbToJson's) rather than tagged, read from the answers' text.
    bool records = false;
    // Sort keys inside `between`: when the first page leaves more to read, the rest is cut at
    // those inside it into ranges read side by side, and the items come back as one read gives
    // them. Unused when `fields` leaves out "sk", which the ranges' edges are told apart by.
    QStringList cuts{};
    // Each part of the read handed over as it comes in, in place of the items returned: numbered
    // in the order one read gives them, the first page part 0; a part may come before an earlier
    // one. A caller makes each its own records while the rest is read.
    std::function<void(int part, QList<QJsonObject> items)> onPart{};
};

struct UpdateItemOptions {
    QList<QPair<QString, QString>> setExpressions{};    // path, value expression; in this order
    QStringList removeAttributes{};
    QJsonObject values{};
    std::optional<QString> condition{};
};

// One key-condition query of a secondary index, one page at a time.
struct IndexQuery {
    QString index{};
    QString keyCondition{};
    QJsonObject values{};
    bool desc = false;
    std::optional<int> limit{};
    QJsonObject startKey{};   // the page before's last key; empty for the first page
};

struct QueryPage {
    QList<QJsonObject> items{};
    QJsonObject lastKey{};    // empty: no further page
};

// One delete inside a transaction, with an optional condition.
struct TransactDelete {
    QJsonObject key{};
    std::optional<ItemCondition> condition{};
};

struct TransactItems {
    QList<TransactPut> puts{};
    QList<QJsonObject> putItems{};
    QList<TransactUpdate> updateItems{};
    QList<QJsonObject> deleteItems{};   // key maps
    QList<TransactDelete> deletes{};    // after deleteItems
};

class DynamoService {
public:
    static constexpr int kMaxTransactItems = 25;
    static constexpr int kMaxBatchGetKeys = 100;

    // `tableName` is asked each time a request is built, so a changed setting is used at once.
    // A request refused for expired credentials is sent once more after `credentials` renewed
    // them; without a provider it is sent once. The application's is `dynamoServiceProvider`.
    DynamoService(std::shared_ptr<DynamoClient> client, std::function<QString()> tableName,
                  Clock& clock = Clock::system(), AwsCredentialProvider* credentials = nullptr);

    // The same table whose requests are aborted once `cancel` is cancelled: a caller that gave
    // up on its work takes no further step in the table.
    DynamoService cancellable(CancellationToken cancel) const;

    QCoro::Task<std::optional<QJsonObject>> fetchItem(QString pk, QString sk, bool consistentRead = false);
    // The items of the partition's sort keys that are stored, by sort key, read in batches
    // (BatchGetItem); a key named twice is read once.
    QCoro::Task<QHash<QString, QJsonObject>> fetchItems(QString pk, QStringList sks, bool consistentRead = false);
    QCoro::Task<QList<QJsonObject>> fetchList(QString pk, QString prefix, FetchListOptions options = {});
    // One page, sent to the client once: no repeat on expired credentials.
    QCoro::Task<QueryPage> queryPage(IndexQuery query);
    // Any operation, sent to the client once as it is given: for bulk work that reads and
    // writes the table itself and is restarted as a whole when it fails.
    QCoro::Task<QJsonObject> sendOnce(QString operation, QJsonObject body);
    QString tableName() const { return m_tableName(); }
    QCoro::Task<void> upsertItem(QJsonObject item);
    // A condition that does not hold is a DynamoException whose isConditionalCheckFailed().
    QCoro::Task<void> putItemIf(QJsonObject item, QString condition, QJsonObject values, QJsonObject names = {});
    QCoro::Task<void> putItemIf(QJsonObject item, ItemCondition condition);
    QCoro::Task<void> updateItem(QString pk, QString sk, std::optional<QJsonObject> names,
                                 UpdateItemOptions options = {});
    // A condition that does not hold is a DynamoException whose isConditionalCheckFailed().
    QCoro::Task<void> deleteItem(QString pk, QString sk, std::optional<ItemCondition> condition = std::nullopt);
    QCoro::Task<void> softDeleteItem(QString pk, QString sk, QJsonObject archived);
    QCoro::Task<void> transactItems(TransactItems items);

    static QString convertId(const QString& prefix, const QString& id);
    static QString makeMultipart(const QList<std::optional<QString>>& parts);
    static QString getFromMultipart(int index, const std::optional<QString>& value);
    // The reason codes of a cancelled transaction, one per item in item order.
    static QStringList cancellationReasons(const std::exception& failure);
    static QString getDateAsIdString(qint64 utcMicros, int length = 14);
    static QString getDateAsIdString(const QDateTime& time, int length = 14);
    static QPair<QString, QString> getRangeAsIdStrings(const QDateTime& from, const QDateTime& to, int length = 10);
    static QPair<QString, QString> getDayAsRangeIdStrings(QDate day, const QTimeZone& zone);

private:
    QCoro::Task<QJsonObject> send(QString operation, QJsonObject body, AnswerItems items = AnswerItems::tagged);
    static QJsonObject keyOf(const QString& pk, const QString& sk);
    // What `fetchList` has left after the key `last`, read in ranges side by side (`cuts`).
    QCoro::Task<QList<QJsonObject>> fetchRest(QString pk, QString prefix, FetchListOptions options, QString last,
                                              int gathered);

    std::shared_ptr<DynamoClient> m_client;
    std::function<QString()> m_tableName;
    Clock& m_clock;
    AwsCredentialProvider* m_credentials;
    CancellationToken m_cancel;
};

}  // namespace brelvo
