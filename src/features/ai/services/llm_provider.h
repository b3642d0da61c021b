#pragma once

// The only way any feature reaches a language model.

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/chat_response.h"
#include "features/ai/model/tool_spec.h"

#include <QList>
#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

namespace brelvo {

class LlmProvider {
public:
    virtual ~LlmProvider() = default;

    // Sends the whole conversation so far, oldest first, for `surface` (which picks the model
    // and labels the call), with `system` (empty: none) and the tools offered (empty: none).
    // The reply's tool calls carry the registered names. Failures are thrown as
    // BedrockException or AiGatewayException, whose messages staff may read, or
    // AiNotSetUpException before anything is sent.
    virtual QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                               QList<ToolSpec> tools) = 0;
    // The refusal every call would meet before anything is sent (AiNotSetUpException's
    // sentence), or none. Entries ask first, so staff are not asked for a file or a recording
    // that could only be refused.
    virtual std::optional<QString> notSetUp() const { return std::nullopt; }
};

// The settings lack what a feature needs (a model, by default): nothing was sent anywhere. The
// message is the headline and what to set.
class AiNotSetUpException : public AppException {
public:
    static inline const QString headline = QStringLiteral("The AI assistant is not set up for this shop");
    static inline const QString modelSettings =
        QStringLiteral("Its settings from the sign-in service need \"aiRoute\" \"gateway\" with \"aiApiUrl\", or "
                       "\"aiRoute\" \"bedrock\", \"bedrockModelId\" or \"aiModels\" for Amazon Bedrock.");
    static inline const QString speechSettings =
        QStringLiteral("Speech needs \"voiceSamplesBucket\", the bucket its recordings go through, in its settings "
                       "from the sign-in service.");
    explicit AiNotSetUpException(const QString& whatToSet = modelSettings);
};

// The application's one provider: routed between the AI gateway and Bedrock at every call.
extern const Provider<LlmProvider> llmProviderProvider;

// What an AI entry shows instead of asking anything when the shop's settings name no model
// (llmProviderProvider's notSetUp), or none.
std::optional<QString> aiEntryNotSetUp(ProviderContainer& container);

}  // namespace brelvo
