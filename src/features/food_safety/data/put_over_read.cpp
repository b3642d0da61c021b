/*
 * Loops over a consistent read, the caller's judgement of what was read, and a put conditional on
 * the stamp just judged. It ends when the put lands, when the judge settles the matter without a
 * write, or when an error leaves the loop.
 */
#include "features/food_safety/data/put_over_read.h"

#include "utils/dynamo_client.h"

namespace brelvo {

QCoro::Task<std::optional<QJsonObject>> putOverJudged(DynamoService table, QString pk, QString sk, QJsonObject item,
                                                      QString stampAttribute,
                                                      std::function<StoredJudgement(const QJsonObject&)> judge,
                                                      int attempts)
{
    // The loop has no bound of its own: the catch below ends it by rethrowing. With attempts = 3,
    // a third refused put reaches the caller as the table's exception.
    for (int attempt = 1;; ++attempt) {
        const std::optional<QJsonObject> stored = co_await table.fetchItem(pk, sk, true);
        ItemCondition over{QStringLiteral("attribute_not_exists(pk)"), {}, {}};
        if (stored) {
            switch (judge(*stored)) {
            case StoredJudgement::alreadyWritten: co_return std::nullopt;
            case StoredJudgement::refused: co_return stored;
            case StoredJudgement::writeOver: break;
            }
            // The stamp as stored: another writer's way of writing a time still matches.
            over = stored->contains(stampAttribute)
                       ? ItemCondition{QStringLiteral("#stamp = :read"), QJsonObject{{"#stamp", stampAttribute}},
                                       QJsonObject{{":read", stored->value(stampAttribute)}}}
                       : ItemCondition{QStringLiteral("attribute_exists(pk) AND attribute_not_exists(#stamp)"),
                                       QJsonObject{{"#stamp", stampAttribute}}, QJsonObject{}};
        }
        try {
            // `item` is passed without a move because a refused put needs it whole for the next
            // attempt.
            co_await table.putItemIf(item, over);
            co_return std::nullopt;
        } catch (const DynamoException& refused) {
            // Another write came between the read and the put: read again and judge it.
            if (!refused.isConditionalCheckFailed() || attempt >= attempts)
                throw;
        }
    }
}

}  // namespace brelvo
