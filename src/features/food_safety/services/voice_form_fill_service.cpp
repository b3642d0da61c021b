/*
 * Turns spoken words into proposed form values through one assistant call. The site is awaited
 * first, since the prompt takes its user name, id and rules. The held call's input is then reduced
 * to field values and an optional name for verifiedBy.
 */
#include "features/food_safety/services/voice_form_fill_service.h"

#include "base/clock_provider.h"
#include "features/food_safety/services/entry_system_prompt.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/reviewed_turn.h"

namespace brelvo {

QCoro::Task<VoiceFillResult> AssistantVoiceFormFill::extract(FoodSafetyForm form, QString transcript, FormOnScreen onScreen)
{
    ProviderContainer& container = m_container;
    // Read for its effect, as the value is dropped.
    container.read(foodSafetyToolsRegistrarProvider);
    const AssistantSite site = co_await assistantSite(container, noSiteText);
    const QString prompt = buildEntrySystemPrompt(site.userName, {form}, container.read(clockProvider).now(), std::nullopt,
                                                  site.siteId, site.rules, onScreen);
    const HeldCall held = co_await firstHeldCall(container, QStringLiteral("voiceFill"), QStringLiteral("entries.create"),
                                                 prompt, std::move(transcript));
    VoiceFillResult result{.reply = held.reply};
    // Without a held call the reply still goes back, with no values beside it.
    if (!held.input)
        co_return result;
    // A spoken "answer" naming a device file would have the filing upload and then delete it.
    result.fieldValues = withoutFileReferences(held.input->value("fieldValues").toObject(), form);
    // A missing or non-string name leaves verifiedBy unset.
    if (const QJsonValue name = held.input->value("verifiedBy"); name.isString())
        result.verifiedBy = name.toString();
    co_return result;
}

const Provider<VoiceFormFillService> voiceFormFillServiceProvider{
    [](Ref& ref) { return std::make_unique<AssistantVoiceFormFill>(ref.container()); }};

}  // namespace brelvo
