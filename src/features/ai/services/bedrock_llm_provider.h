#pragma once

// The language-model provider that talks straight to Amazon Bedrock's Converse interface with
// the signed-in user's temporary credentials (service "bedrock").

#include "base/clock.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/llm_provider.h"
#include "utils/http_client.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class AwsCredentialProvider;

// Its message is shown to staff as it stands; its text form is
// "BedrockException(message, status 403)", the status only when the service answered with one.
class BedrockException : public AppException {
public:
    explicit BedrockException(QString message, std::optional<int> status = std::nullopt);

    const QString& message() const { return userMessage(); }
    std::optional<int> status() const { return m_status; }
    const char* what() const noexcept override { return m_text.constData(); }

private:
    std::optional<int> m_status;
    QByteArray m_text;
};

class BedrockLlmProvider final : public LlmProvider {
public:
    static constexpr int kMaxTokens = 4096;
    static constexpr std::chrono::seconds kTimeout{120};

    using RegionReader = std::function<QString()>;
    using ModelResolver = std::function<QString(const QString& surface)>;

    // The region and the surface's model are read at each call, so settings that arrive after
    // start-up are used at once. `endpoint` empty: the region's runtime host.
    BedrockLlmProvider(RegionReader region, ModelResolver models, AwsCredentialProvider& credentials,
                       Clock& clock = Clock::system(), QUrl endpoint = {});

    QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                       QList<ToolSpec> tools) override;
    void close() { m_http->dispose(); }

    // Converse tool names take letters, digits and "_" only: "reporting.query" goes as
    // "reporting_query".
    static QString encodeToolName(const QString& name);
    // One message in Converse's form, or none when it has nothing to send.
    static std::optional<QJsonObject> toConverse(const ChatMessage& message, const QString& modelId);
    // The conversation's messages, two user messages in a row sent as one.
    static QJsonArray converseMessages(const QList<ChatMessage>& messages, const QString& modelId);
    static QJsonObject requestBody(const QList<ChatMessage>& messages, const QString& system,
                                   const QList<ToolSpec>& tools, const QString& modelId);
    // `names`: encoded tool name → registered name, for the tools offered.
    static ChatResponse decodeResponse(const QJsonObject& reply, const QHash<QString, QString>& names);
    static QString stringify(const QJsonValue& content);
    // Only Anthropic's models are told which tool results are errors.
    static bool takesToolStatus(const QString& modelId) { return modelId.contains(QLatin1String("anthropic.")); }
    static QUrl runtimeEndpoint(const QString& region);

private:
    QUrl modelAddress(const QString& region, const QString& modelId) const;

    RegionReader m_region;
    ModelResolver m_models;
    AwsCredentialProvider& m_credentials;
    Clock& m_clock;
    QUrl m_endpoint;
    std::shared_ptr<HttpClient> m_http = std::make_shared<HttpClient>();
};

}  // namespace brelvo
