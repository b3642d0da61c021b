#include "features/food_safety/services/voice_form_fill_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/services/entry_system_prompt.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/reviewed_turn.h"
#include "features/food_safety/services/site_rules_service.h"

namespace brelvo {

QCoro::Task<VoiceFillResult> AssistantVoiceFormFill::extract(FoodSafetyForm form, QString transcript, FormOnScreen onScreen)
{
    ProviderContainer& container = m_container;
    container.read(foodSafetyToolsRegistrarProvider);
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId || siteId->isEmpty())
        throw AppException(noSiteText);
    const QString userName = co_await promptUserName(container);
    const std::optional<SiteRules> rules = co_await container.read(siteRulesServiceProvider).getSiteRules(*siteId);
    const QString prompt =
        buildEntrySystemPrompt(userName, {form}, container.read(clockProvider).now(), std::nullopt, *siteId,
                               rules ? std::optional(rules->content) : std::nullopt, onScreen);
    const HeldCall held = co_await firstHeldCall(container, QStringLiteral("voiceFill"), QStringLiteral("entries.create"),
                                                 prompt, std::move(transcript));
    VoiceFillResult result{.reply = held.reply};
    if (!held.input)
        co_return result;
    // A spoken "answer" naming a device file would have the filing upload and then delete it.
    result.fieldValues = withoutFileReferences(held.input->value("fieldValues").toObject(), form);
    if (const QJsonValue name = held.input->value("verifiedBy"); name.isString())
        result.verifiedBy = name.toString();
    co_return result;
}

const Provider<VoiceFormFillService> voiceFormFillServiceProvider{
    [](Ref& ref) { return std::make_unique<AssistantVoiceFormFill>(ref.container()); }};

}  // namespace brelvo
