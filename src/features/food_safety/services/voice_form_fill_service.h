#pragma once

// Voice fill of the open form by the assistant: the spoken words go to the model with the form
// on screen, its one "entries.create" call is read and rejected (nothing is filed), and what it
// proposed comes back for the form screen to merge. Bound to `voiceFormFillServiceProvider`.

#include "features/food_safety/services/voice_fill.h"

namespace brelvo {

class AssistantVoiceFormFill final : public VoiceFormFillService {
public:
    static inline const QString noSiteText = QStringLiteral("No active site \u2014 select a site before voice fill.");

    explicit AssistantVoiceFormFill(ProviderContainer& container) : m_container(container) {}

    // The call's "formId" is not compared: its values are read as the open form's. Values that
    // name a file or a stored object, and picture, signature and file answers, are left out.
    QCoro::Task<VoiceFillResult> extract(FoodSafetyForm form, QString transcript, FormOnScreen onScreen) override;

private:
    ProviderContainer& m_container;
};

}  // namespace brelvo
