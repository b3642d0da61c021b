#pragma once

// What a customer's loyalty page shows of its reads: a card per active programme with the
// customer's stamps on it, a fresh card where the customer has none yet.

#include "base/di/async_value.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/customers/model/loyalty.h"

#include <QHash>
#include <QList>
#include <QString>

namespace brelvo {

struct LoyaltyAdjustCard {
    LoyaltyProgram program;
    LoyaltyEnrollment enrollment;
    bool operator==(const LoyaltyAdjustCard&) const = default;
};

struct LoyaltyAdjustView {
    enum class Body { loading, error, none, cards };
    Body body = Body::loading;
    QString message{};  // the failure's sentence, or "No active loyalty programs"
    QList<LoyaltyAdjustCard> cards{};

    // A card the customer has none of is `fresh(programId)`.
    template <typename Fresh>
    static LoyaltyAdjustView of(const AsyncValue<QList<LoyaltyProgram>>& programs,
                                const AsyncValue<QList<LoyaltyEnrollment>>& enrollments, Fresh fresh)
    {
        LoyaltyAdjustView view;
        if (programs.hasError() || enrollments.hasError()) {
            view.body = Body::error;
            view.message = failureAfterLead(QStringLiteral("Error: "),
                                            programs.hasError() ? programs.error() : enrollments.error());
            return view;
        }
        const QList<LoyaltyProgram>* programList = programs.latestValue();
        const QList<LoyaltyEnrollment>* cardList = enrollments.latestValue();
        if (!programList || !cardList)
            return view;
        if (programList->isEmpty()) {
            view.body = Body::none;
            view.message = QStringLiteral("No active loyalty programs");
            return view;
        }
        QHash<QString, LoyaltyEnrollment> byProgram;
        for (const LoyaltyEnrollment& card : *cardList)
            byProgram.insert(card.programId, card);
        view.body = Body::cards;
        for (const LoyaltyProgram& program : *programList)
            view.cards.append(
                {program, byProgram.contains(program.id) ? byProgram.value(program.id) : fresh(program.id)});
        return view;
    }
    bool operator==(const LoyaltyAdjustView&) const = default;
};

}  // namespace brelvo
