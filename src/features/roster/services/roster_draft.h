#pragma once

// "Draft with AI": one agent session that drafts the roster's week with the roster tools alone,
// each call run at once, and answers what it added, filled and left open with the model's note.
// The tools write drafts only; publishing stays with the manager.

#include "base/di/async_value.h"
#include "base/di/notifier_provider.h"
#include "features/ai/services/confirmation_gateway.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace brelvo {

class AgentSession;

struct RosterDraftResult {
    QString reply;       // the model's last text, trimmed
    int created = 0;     // shifts "roster.propose" wrote
    int assigned = 0;    // shifts "roster.autofill" filled
    int stillOpen = 0;   // what the last "roster.autofill" left open

    // Counted over the turn's outcomes that hold a map; error results add nothing.
    static RosterDraftResult fromOutcomes(const QList<ToolOutcome>& outcomes, const QString& reply);
};

// Ready, loading while a draft runs, or the failure of the last draft. Never disposed: a draft
// outlives the screen that started it.
class RosterDraftController : public Notifier<AsyncValue<std::monostate>> {
public:
    RosterDraftController();
    ~RosterDraftController() override;

    // `weekStart` is the week's Monday. None while another draft runs (nothing is started) or
    // when this one failed (the state holds why). However it ends, every loaded week reloads.
    QCoro::Task<std::optional<RosterDraftResult>> draft(QDate weekStart);

protected:
    AsyncValue<std::monostate> build(Ref&) override { return AsyncValue<std::monostate>::data({}); }

private:
    std::shared_ptr<AgentSession> m_session;   // the last draft's, kept so its telemetry is written
};

inline const NotifierProvider<RosterDraftController> rosterDraftControllerProvider;

// The system prompt for drafting the week of `weekStart` on `now`'s date.
QString buildRosterDraftPrompt(const QDateTime& now, const QDate& weekStart);

}  // namespace brelvo
