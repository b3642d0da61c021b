#pragma once

// The language-model provider of the system's own AI gateway (setting "aiApiUrl"): a signed
// HTTPS function ("lambda") that holds the model choice, each shop's daily allowance and its
// access rules.

#include "base/clock.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/llm_provider.h"
#include "utils/http_client.h"
#include "utils/ordered_json.h"

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class AwsCredentialProvider;

// A refusal or failure of the gateway, in a sentence for staff.
class AiGatewayException : public AppException {
public:
    explicit AiGatewayException(QString message, std::optional<QString> code = std::nullopt,
                                std::optional<int> status = std::nullopt)
        : AppException(std::move(message)), m_code(std::move(code)), m_status(status)
    {
    }

    const QString& message() const { return userMessage(); }
    const std::optional<QString>& code() const { return m_code; }
    std::optional<int> status() const { return m_status; }

private:
    std::optional<QString> m_code;
    std::optional<int> m_status;
};

class AiGatewayLlmProvider final : public LlmProvider {
public:
    static constexpr int kMaxTokens = 4096;
    static constexpr std::chrono::seconds kTimeout{120};

    using AddressReader = std::function<QString()>;
    using SiteReader = std::function<std::optional<QString>()>;

    // Both readers are asked at each call.
    AiGatewayLlmProvider(AddressReader address, SiteReader site, AwsCredentialProvider& credentials,
                         Clock& clock = Clock::system());

    QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                       QList<ToolSpec> tools) override;
    void close() { m_http->dispose(); }

    static OrderedJsonObject toWire(const ChatMessage& message);
    static ChatResponse fromWire(const QJsonObject& reply);
    // The sentence for a refusal's "code".
    static QString refusalMessage(const std::optional<QString>& code);

private:
    AddressReader m_address;
    SiteReader m_site;
    AwsCredentialProvider& m_credentials;
    Clock& m_clock;
    std::shared_ptr<HttpClient> m_http = std::make_shared<HttpClient>();
};

}  // namespace brelvo
