#pragma once

// The review head start by the assistant: the site's records of the review period as a digest,
// the model's one "entries.create" call read and rejected (nothing is filed), and its values
// cleaned to what the open review form can take. Bound to `reviewHeadStartServiceProvider`.

#include "features/food_safety/services/voice_fill.h"

namespace brelvo {

class AssistantReviewHeadStart final : public ReviewHeadStartService {
public:
    static inline const QString noSiteText = QStringLiteral("No active site \u2014 select a site before a head start.");

    explicit AssistantReviewHeadStart(ProviderContainer& container) : m_container(container) {}

    QCoro::Task<ReviewHeadStart> draft(FoodSafetyForm form) override;

    // Only the form's own fields; no picture, signature, file or note answer and no value that
    // names a file or a stored object; no empty value; tables as rows.
    static QJsonObject sanitise(const FoodSafetyForm& form, const QJsonObject& values);

private:
    // The probes' lines for the period; empty without sensors or when they cannot be read.
    QCoro::Task<QString> monitoringDigest(QString siteId, ReviewPeriod period);

    ProviderContainer& m_container;
};

}  // namespace brelvo
