#pragma once

// Where every turn's AiInteractionLog goes. Telemetry never disturbs a feature: a sink swallows
// every failure, and sessions do not wait for it.

#include "base/di/provider.h"
#include "core/clients/object_storage.h"
#include "core/session/app_config.h"
#include "features/ai/model/ai_interaction_log.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class DynamoService;

class AiLogSink {
public:
    virtual ~AiLogSink() = default;
    // Never fails.
    virtual QCoro::Task<void> record(AiInteractionLog log) = 0;
};

// Records nothing; a session given it builds no record at all.
class NullAiLogSink final : public AiLogSink {
public:
    QCoro::Task<void> record(AiInteractionLog) override { co_return; }
};

// Each record twice: whole, as a JSON object in the AI log bucket, and as an item with capped
// texts in the AI log table, read by day, by surface (GSI1) and by conversation in turn order
// (GSI2). An empty bucket or table setting switches that store off.
class DynamoS3AiLogSink final : public AiLogSink {
public:
    static constexpr int kTextCap = 8000;
    static constexpr qint64 kTtlSeconds = 7776000;   // 90 days

    // `container` gives the current site and user at the moment of each record.
    DynamoS3AiLogSink(ProviderContainer& container, AppConfig config, DynamoService& table, ObjectStorage bucket);

    QCoro::Task<void> record(AiInteractionLog log) override;

    // The table's item for a stamped record, as attribute values.
    static QJsonObject item(const AiInteractionLog& log, const std::optional<QString>& s3Key);
    // env/yyyy-MM-dd/id.json
    static QString objectKey(const AiInteractionLog& log);
    static QString cap(const QString& text);
    static QString dayBucket(const QDateTime& time);
    static QString promptHash(const QString& text);
    static QJsonValue summary(const QJsonValue& content);

private:
    QCoro::Task<std::optional<QString>> putS3(const AiInteractionLog& log);
    QCoro::Task<void> putDynamo(const AiInteractionLog& log, const std::optional<QString>& s3Key);

    ProviderContainer& m_container;
    AppConfig m_config;
    DynamoService& m_table;
    ObjectStorage m_bucket;
};

extern const Provider<AiLogSink> aiLogSinkProvider;

}  // namespace brelvo
