/*
 * Runs one model turn in which a single tool may be called, then hands back that call's input with
 * the call rejected. openReviewedSession builds the conversation around the caller's gateway,
 * firstHeldCall sends the text and searches the returned proposals, and assistantSite separately
 * gathers the site, name and rules for the prompts. All services come from the provider container,
 * and a missing site stops assistantSite before its first await.
 */
#include "features/food_safety/services/reviewed_turn.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/session_actor.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/confirmation_gateway.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/services/site_rules_service.h"
#include "utils/id_gen.h"

namespace brelvo {

std::unique_ptr<AgentSession> openReviewedSession(ProviderContainer& container, ReviewCardConfirmationGateway& gateway,
                                                  const QString& surface, const QString& toolName, QString systemPrompt)
{
    AgentPromptOptions prompt;
    prompt.systemPrompt = std::move(systemPrompt);
    prompt.maxToolIterations = 8;
    // The filter captures toolName by value, because the parameter is a reference and the session
    // goes on using the filter after this function has returned.
    return std::make_unique<AgentSession>(
        container.read(llmProviderProvider), container.read(toolRegistryProvider), gateway,
        AgentSessionConfig([toolName](const QString& name) { return name == toolName; }, {surface, idGen14()},
                           std::move(prompt)),
        container.read(aiLogSinkProvider), container.read(clockProvider));
}

QCoro::Task<HeldCall> firstHeldCall(ProviderContainer& container, QString surface, QString toolName, QString systemPrompt,
                                    QString userText)
{
    // Declared before the session, so it is destroyed after it; the session is given this object
    // by reference.
    ReviewCardConfirmationGateway gateway;
    const std::unique_ptr<AgentSession> session =
        openReviewedSession(container, gateway, surface, toolName, std::move(systemPrompt));
    const AgentTurnResult turn = co_await session->send(std::move(userText));
    HeldCall held{.reply = trimmedOrNone(turn.text)};
    // Proposals for other tools are passed over. The first match is rejected before its input is
    // copied out, and the loop stops there, so a second call of the same tool never replaces the
    // input.
    for (const std::shared_ptr<ToolProposal>& proposal : turn.proposals) {
        if (proposal->call.name != toolName)
            continue;
        ReviewCardConfirmationGateway::reject(*proposal);
        held.input = proposal->call.input;
        break;
    }
    co_return held;
}

QCoro::Task<AssistantSite> assistantSite(ProviderContainer& container, QString noSiteText)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId || siteId->isEmpty())
        throw AppException(noSiteText);
    // This name stands unless a session actor with a non-empty name is found below.
    AssistantSite site{.siteId = *siteId, .userName = QStringLiteral("the current user")};
    try {
        // Awaited only for its effect: the value is dropped, but sessionActorProvider is read
        // afterwards, once the user has had the chance to load.
        co_await settledValue(container, currentUserProvider);
    } catch (...) {
        // A user that cannot be loaded leaves the staff member at the till, or nobody.
    }
    if (const std::optional<SessionActor> actor = container.read(sessionActorProvider); actor && !actor->actorName.isEmpty())
        site.userName = actor->actorName;
    // Outside the try block, so an exception while reading the rules reaches the caller, unlike
    // one from loading the user.
    if (const std::optional<SiteRules> rules = co_await container.read(siteRulesServiceProvider).getSiteRules(site.siteId))
        site.rules = rules->content;
    co_return site;
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    // " ok " gives "ok"; a text of only spaces or line breaks gives none.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

}  // namespace brelvo
