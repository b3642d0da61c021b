#pragma once

// The only way any feature reaches a language model.

#include "base/di/provider.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/chat_response.h"
#include "features/ai/model/tool_spec.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class LlmProvider {
public:
    virtual ~LlmProvider() = default;

    // Sends the whole conversation so far, oldest first, for `surface` (which picks the model
    // and labels the call), with `system` (empty: none) and the tools offered (empty: none).
    // The reply's tool calls carry the registered names. Failures are thrown as
    // BedrockException or AiGatewayException, whose messages staff may read.
    virtual QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                               QList<ToolSpec> tools) = 0;
};

// The application's one provider: routed between the AI gateway and Bedrock at every call.
extern const Provider<LlmProvider> llmProviderProvider;

}  // namespace brelvo
