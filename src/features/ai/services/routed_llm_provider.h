#pragma once

// The application's one language-model provider: each call goes to the system's AI gateway when
// the settings say so ("aiRoute" "gateway" and an "aiApiUrl"), else straight to Bedrock. The
// route is read at every call, so a settings change takes effect at the next one. When the
// settings name neither road nor a model (`setUp` false) no call goes out at all: a default model
// reached with another stage's credentials only answers with a refusal staff cannot act on.

#include "features/ai/services/ai_gateway_llm_provider.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/llm_provider.h"

#include <functional>
#include <memory>

namespace brelvo {

class RoutedLlmProvider final : public LlmProvider {
public:
    RoutedLlmProvider(
        std::unique_ptr<BedrockLlmProvider> bedrock, std::unique_ptr<AiGatewayLlmProvider> gateway,
        std::function<bool()> viaGateway, std::function<bool()> setUp = [] { return true; });

    QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                       QList<ToolSpec> tools) override;
    std::optional<QString> notSetUp() const override;
    // Closes both roads' HTTP clients.
    void close();

private:
    std::unique_ptr<BedrockLlmProvider> m_bedrock;
    std::unique_ptr<AiGatewayLlmProvider> m_gateway;
    std::function<bool()> m_viaGateway;
    std::function<bool()> m_setUp;
};

}  // namespace brelvo
