#pragma once

// The price adjustments page's writes: each one a site-service change whose progress is this
// holder's state (idle, busy, or failed with the error), so the page can say what went wrong.
// An operation never throws to its caller.

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"
#include "features/settings/model/site.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <variant>

namespace brelvo {

class AdjustmentsController : public Notifier<AsyncValue<std::monostate>> {
public:
    QCoro::Task<void> addAdjustment(Adjustment adjustment);
    QCoro::Task<void> updateAdjustment(Adjustment adjustment);
    QCoro::Task<void> deleteAdjustment(QString id);
    // The current site's adjustment with that id, switched; an id the site lacks fails.
    QCoro::Task<void> toggleAdjustmentEnabled(QString id, bool enabled);

protected:
    AsyncValue<std::monostate> build(Ref& ref) override;

private:
    template <typename Write>
    QCoro::Task<void> run(Write write);
};

inline const NotifierProvider<AdjustmentsController> adjustmentsControllerProvider{AutoDispose};

}  // namespace brelvo
