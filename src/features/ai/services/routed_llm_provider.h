#pragma once

// The application's one language-model provider: each call goes to the system's AI gateway when
// the settings say so ("aiRoute" "gateway" and an "aiApiUrl"), else straight to Bedrock. The
// route is read at every call, so a settings change takes effect at the next one.

#include "features/ai/services/ai_gateway_llm_provider.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/llm_provider.h"

#include <functional>
#include <memory>

namespace brelvo {

class RoutedLlmProvider final : public LlmProvider {
public:
    RoutedLlmProvider(std::unique_ptr<BedrockLlmProvider> bedrock, std::unique_ptr<AiGatewayLlmProvider> gateway,
                      std::function<bool()> viaGateway);

    QCoro::Task<ChatResponse> generate(QList<ChatMessage> messages, QString surface, QString system,
                                       QList<ToolSpec> tools) override;
    // Closes both roads' HTTP clients.
    void close();

private:
    std::unique_ptr<BedrockLlmProvider> m_bedrock;
    std::unique_ptr<AiGatewayLlmProvider> m_gateway;
    std::function<bool()> m_viaGateway;
};

}  // namespace brelvo
