#pragma once

// One reporting conversation: each question is one agent turn with the reporting tool, its
// answer one entry with the rows of the turn's last successful query; a failure is an entry
// that can be asked again. Dropped, session and all, when no screen watches it.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "features/ai/model/reporting_chat.h"
#include "features/ai/services/confirmation_gateway.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class AgentSession;

class ReportingChatController : public Notifier<ReportingChatState> {
public:
    static inline const QString offlineText = QStringLiteral("Can't ask questions while offline.");

    ReportingChatController();
    ~ReportingChatController() override;

    QCoro::Task<void> send(QString question);
    QCoro::Task<void> retry();

    // The rows of the last "reporting.query" outcome that has them, none without one.
    static std::optional<ReportingRows> rowsFrom(const QList<ToolOutcome>& outcomes);

protected:
    ReportingChatState build(Ref& ref) override;

private:
    AgentSession& ensureSession();

    std::unique_ptr<AgentSession> m_session;
    TaskScope m_tasks;   // last: its token says whether the controller is still here
};

inline const NotifierProvider<ReportingChatController> reportingChatControllerProvider{AutoDispose};

}  // namespace brelvo
