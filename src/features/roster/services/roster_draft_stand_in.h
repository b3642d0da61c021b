#pragma once

// "Draft with AI" until the roster's AI tools exist: the draft's result and its controller, whose
// every draft fails with "AI drafting is not available yet". The AI draft replaces this file.

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <variant>

namespace brelvo {

struct RosterDraftResult {
    QString reply;
    int created = 0;
    int assigned = 0;
    int stillOpen = 0;
};

class RosterDraftController : public Notifier<AsyncValue<std::monostate>> {
public:
    // None while a draft runs, or when it failed (the state holds why).
    QCoro::Task<std::optional<RosterDraftResult>> draft(QDate weekStart)
    {
        Q_UNUSED(weekStart);
        if (state().isLoading())
            co_return std::nullopt;
        setState(AsyncValue<std::monostate>::error(
            std::make_exception_ptr(std::runtime_error("AI drafting is not available yet"))));
        co_return std::nullopt;
    }

protected:
    AsyncValue<std::monostate> build(Ref&) override { return AsyncValue<std::monostate>::data({}); }
};

inline const NotifierProvider<RosterDraftController> rosterDraftControllerProvider;

}  // namespace brelvo
