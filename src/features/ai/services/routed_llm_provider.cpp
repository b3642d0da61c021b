/*
 * Sends a language-model call down one of two roads, the AI gateway or Bedrock, and turns it away
 * when the settings are incomplete. The provider at the end builds both clients up front and gives
 * them functions, not values, so region, model, address and site are looked up when a call needs
 * them. The check before a call and the question a screen can ask beforehand share one predicate,
 * so the two agree.
 */
#include "features/ai/services/routed_llm_provider.h"

#include "base/clock_provider.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"

namespace brelvo {

RoutedLlmProvider::RoutedLlmProvider(std::unique_ptr<BedrockLlmProvider> bedrock,
                                     std::unique_ptr<AiGatewayLlmProvider> gateway, std::function<bool()> viaGateway,
                                     std::function<bool()> setUp)
    : m_bedrock(std::move(bedrock)),
      m_gateway(std::move(gateway)),
      m_viaGateway(std::move(viaGateway)),
      m_setUp(std::move(setUp))
{
}

AiNotSetUpException::AiNotSetUpException(const QString& whatToSet)
    : AppException(headline + QStringLiteral(". ") + whatToSet)
{
}

QCoro::Task<ChatResponse> RoutedLlmProvider::generate(QList<ChatMessage> messages, QString surface, QString system,
                                                      QList<ToolSpec> tools)
{
    // Asked before a road is picked, so neither client is touched without settings. As this is a
    // coroutine, the exception reaches the caller when it awaits the task.
    if (!m_setUp())
        throw AiNotSetUpException();
    // The cast gives both arms of the conditional the common base type; the two client classes
    // have no other type to meet in.
    LlmProvider& road = m_viaGateway() ? static_cast<LlmProvider&>(*m_gateway) : *m_bedrock;
    co_return co_await road.generate(std::move(messages), std::move(surface), std::move(system), std::move(tools));
}

std::optional<QString> RoutedLlmProvider::notSetUp() const
{
    if (m_setUp())
        return std::nullopt;
    // Built but not thrown, only for its wording: staff read the same sentence here as when
    // `generate` refuses.
    return AiNotSetUpException().userMessage();
}

void RoutedLlmProvider::close()
{
    m_bedrock->close();
    m_gateway->close();
}

const Provider<LlmProvider> llmProviderProvider{[](Ref& ref) {
    AwsCredentialProvider& credentials = ref.watch(awsCredentialProviderProvider);
    Clock& clock = ref.read(clockProvider);
    const AppConfig config(&credentials);
    // The lambdas copy `config`, since the local one is gone by the time a call runs them.
    auto bedrock = std::make_unique<BedrockLlmProvider>([config] { return config.region(); },
                                                        [config](const QString& surface) { return config.aiModelFor(surface); },
                                                        credentials, clock);
    auto gateway = std::make_unique<AiGatewayLlmProvider>(
        [config] { return config.aiApiUrl(); },
        [&container = ref.container()] { return container.read(currentSiteIdProvider); }, credentials, clock);
    auto routed = std::make_unique<RoutedLlmProvider>(
        std::move(bedrock), std::move(gateway), [config] { return config.aiViaGateway(); },
        [config] { return config.aiSetUp(); });
    // The raw pointer is taken before the move below empties `routed`; the object itself stays
    // where it is.
    ref.onDispose([raw = routed.get()] { raw->close(); });
    return std::unique_ptr<LlmProvider>(std::move(routed));
}};

std::optional<QString> aiEntryNotSetUp(ProviderContainer& container)
{
    return container.read(llmProviderProvider).notSetUp();
}

}  // namespace brelvo
