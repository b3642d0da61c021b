/*
 * Stores each AI interaction record in up to two places: as a JSON object in a bucket and as a
 * shortened, indexed item in a DynamoDB table. record stamps the log with an id, model, site and
 * user, uploads the object first, then writes the item, which carries the object's key. A place
 * whose setting is empty is skipped. Failures end in a log line and never reach the caller, so a
 * lost record cannot disturb a conversation.
 */
#include "features/ai/services/ai_log_sink.h"

#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/clients/cloud_table.h"
#include "core/clients/object_storage.h"
#include "utils/log_categories.h"
#include "utils/dynamo_service.h"
#include "utils/id_gen.h"
#include "utils/ordered_json.h"
#include "utils/s3_client.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace brelvo {

namespace {

QJsonObject text(const QString& value)
{
    return {{"S", value}};
}

// DynamoDB takes numbers as strings inside the typed wrapper: 42 becomes {"N": "42"}.
QJsonObject number(qint64 value)
{
    return {{"N", QString::number(value)}};
}

// Unset and empty values both leave the attribute out, so a reader has one form of "unknown" to
// handle.
void putText(QJsonObject& item, const QString& name, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        item.insert(name, text(*value));
}

}  // namespace

DynamoS3AiLogSink::DynamoS3AiLogSink(ProviderContainer& container, AppConfig config, DynamoService& table,
                                     ObjectStorage bucket)
    : m_container(container), m_config(config), m_table(table), m_bucket(std::move(bucket))
{
}

// Takes the log by value because AgentSession starts this task without awaiting it; the copy lives
// in the coroutine's frame until both writes are done.
QCoro::Task<void> DynamoS3AiLogSink::record(AiInteractionLog log)
{
    try {
        const QString id = idGen14();
        // Site and user are read before the first suspension, so a switch of shop or user during
        // the upload does not change whom the record names.
        const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
        const std::optional<QString> userId = m_container.read(currentUserIdProvider);
        // A turn that failed before any reply has no model of its own; the one configured for its
        // surface stands in.
        const QString modelId = log.modelId ? *log.modelId : m_config.aiModelFor(log.surface);
        const AiInteractionLog stamped = log.copyWith(id, modelId, siteId, userId);
        std::optional<QString> s3Key;
        // The upload comes first because the item needs its outcome: s3Key stays unset when the
        // bucket is off or the upload failed.
        if (!m_config.aiLogBucket().isEmpty())
            s3Key = co_await putS3(stamped);
        if (!m_config.aiLogTable().isEmpty())
            co_await putDynamo(stamped, s3Key);
    } catch (...) {
        // Failure texts are not logged: a refused signature's answer can quote the signed request.
        qCInfo(lcAi) << "an AI log item was not written";
    }
}

QCoro::Task<std::optional<QString>> DynamoS3AiLogSink::putS3(const AiInteractionLog& log)
{
    const QString key = objectKey(log);
    try {
        const std::unique_ptr<S3Client> client = m_bucket.open();
        co_await client->putObject(m_bucket.bucket(), key, log.toJson(), "application/json");
    } catch (...) {
        qCInfo(lcAi) << "an AI log object was not stored";
        // The failure stops here, so record still writes the table item, just without a pointer to
        // an object.
        co_return std::nullopt;
    }
    co_return key;
}

QCoro::Task<void> DynamoS3AiLogSink::putDynamo(const AiInteractionLog& log, const std::optional<QString>& s3Key)
{
    // A plain put: every record has an id of its own, so a resend can only write the same item.
    co_await m_table.upsertItem(item(log, s3Key));
}

// Lays out three ways to find a record: by day, by surface and by conversation. The first two sort
// by time, the last by turn.
QJsonObject DynamoS3AiLogSink::item(const AiInteractionLog& log, const std::optional<QString>& s3Key)
{
    const QString id = log.id.value_or(QString());
    const QString ts = AiInteractionLog::isoUtc(log.ts);
    // The id after the time keeps two records of the same instant from overwriting each other.
    const QString sk = ts + QLatin1Char('#') + id;
    // Sort keys compare as text, so the turn is padded to six digits: turn 7 gives "000007#" and
    // the id, and sorts before "000010#"; unpadded, "10" would come before "7". ttl is in whole
    // seconds since the epoch, the form DynamoDB's expiry expects.
    QJsonObject item{
        {"pk", text(QStringLiteral("DAY#") + dayBucket(log.ts))},
        {"sk", text(sk)},
        {"gsi1_pk", text(QStringLiteral("SURFACE#") + log.surface)},
        {"gsi1_sk", text(sk)},
        {"gsi2_pk", text(QStringLiteral("CONV#") + log.conversationId)},
        {"gsi2_sk", text(QStringLiteral("%1#%2").arg(log.turnIndex, 6, 10, QLatin1Char('0')).arg(id))},
        {"id", text(id)},
        {"ts", text(ts)},
        {"surface", text(log.surface)},
        {"conversationId", text(log.conversationId)},
        {"turnIndex", number(log.turnIndex)},
        {"latencyMs", number(log.latencyMs)},
        {"inputTokens", number(log.usage.inputTokens)},
        {"outputTokens", number(log.usage.outputTokens)},
        {"truncated", text(log.truncated ? QStringLiteral("true") : QStringLiteral("false"))},
        {"ttl", number(log.ts.toSecsSinceEpoch() + kTtlSeconds)},
    };
    putText(item, QStringLiteral("siteId"), log.siteId);
    putText(item, QStringLiteral("userId"), log.userId);
    putText(item, QStringLiteral("modelId"), log.modelId);
    putText(item, QStringLiteral("env"), log.env);
    putText(item, QStringLiteral("appVersion"), log.appVersion);
    if (log.stopReason)
        item.insert(QStringLiteral("stopReason"), text(*log.stopReason));
    // Hash and length come from the whole prompt, the stored text from its capped form, so prompts
    // that differ only past the cap can still be told apart.
    if (log.systemPrompt && !log.systemPrompt->isEmpty()) {
        item.insert(QStringLiteral("systemPrompt"), text(cap(*log.systemPrompt)));
        item.insert(QStringLiteral("systemPromptHash"), text(promptHash(*log.systemPrompt)));
        item.insert(QStringLiteral("systemPromptChars"), number(log.systemPrompt->size()));
    }
    if (!log.userText.isEmpty())
        item.insert(QStringLiteral("userText"), text(cap(log.userText)));
    if (log.assistantText && !log.assistantText->isEmpty())
        item.insert(QStringLiteral("assistantText"), text(cap(*log.assistantText)));
    // The cap applies to the encoded list, so a long one is cut mid-JSON and readers cannot count
    // on parsing it.
    if (!log.toolCalls.isEmpty())
        item.insert(QStringLiteral("toolCalls"), text(cap(QString::fromUtf8(orderedJsonList(log.toolCallsJson())))));
    // Contents are summarised before the cap, which leaves room for more results in the same
    // attribute.
    if (!log.toolResults.isEmpty()) {
        QList<OrderedJsonObject> results;
        for (const ToolResult& result : log.toolResults)
            results.append(OrderedJsonObject()
                               .insert(QStringLiteral("name"), result.name)
                               .insert(QStringLiteral("isError"), result.isError)
                               .insert(QStringLiteral("summary"), summary(result.content)));
        item.insert(QStringLiteral("toolResults"), text(cap(QString::fromUtf8(orderedJsonList(results)))));
    }
    if (log.error)
        item.insert(QStringLiteral("error"), text(cap(*log.error)));
    if (s3Key)
        item.insert(QStringLiteral("s3Key"), text(*s3Key));
    return item;
}

// Uses the same UTC day as the item's pk: env "test" and id "abc" on 1 March 2025 give
// "test/2025-03-01/abc.json".
QString DynamoS3AiLogSink::objectKey(const AiInteractionLog& log)
{
    return log.env.value_or(QString()) + QLatin1Char('/') + dayBucket(log.ts) + QLatin1Char('/')
        + log.id.value_or(QString()) + QStringLiteral(".json");
}

// Lengths are in UTF-16 units, and a cut text is one unit longer than what was kept, for the
// ellipsis that marks the cut. With a cap of 5, "abcd" plus an emoji has 6 units; the fifth is a
// high surrogate, so 4 are kept.
QString DynamoS3AiLogSink::cap(const QString& text)
{
    if (text.size() <= kTextCap)
        return text;
    // Never half a surrogate pair: the item would not be valid text and would be refused.
    const qsizetype keep = text.at(kTextCap - 1).isHighSurrogate() ? kTextCap - 1 : kTextCap;
    return text.left(keep) + QChar(0x2026);
}

// Converts to UTC before taking the date: 23:30 on 1 March at UTC-5 falls in the bucket of 2
// March.
QString DynamoS3AiLogSink::dayBucket(const QDateTime& time)
{
    return time.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps 16 hex digits, the first 8 bytes of the SHA-256: enough to group equal prompts, not a full
// digest.
QString DynamoS3AiLogSink::promptHash(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Shrinks a tool result one level deep: {"items": [1, 2, 3], "owner": {"id": 1}, "total": 5}
// becomes {"itemsCount": 3, "owner": "{…}", "total": 5}. A bare array of three becomes {"count":
// 3}, and a plain value passes unchanged.
QJsonValue DynamoS3AiLogSink::summary(const QJsonValue& content)
{
    if (content.isArray())
        return QJsonObject{{"count", content.toArray().size()}};
    if (!content.isObject())
        return content;
    const QJsonObject map = content.toObject();
    QJsonObject summarised;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->isArray())
            summarised.insert(it.key() + QStringLiteral("Count"), it->toArray().size());
        else if (it->isObject())
            summarised.insert(it.key(), QStringLiteral("{…}"));
        else
            summarised.insert(it.key(), *it);
    }
    return summarised;
}

// The sink's own AppConfig supplies the bucket, table and model settings that record consults.
const Provider<AiLogSink> aiLogSinkProvider{[](Ref& ref) {
    return std::make_unique<DynamoS3AiLogSink>(ref.container(), AppConfig(boundCredentialProvider(ref)),
                                               ref.watch(aiLogTableProvider), ref.watch(aiLogStorageProvider));
}};

}  // namespace brelvo
