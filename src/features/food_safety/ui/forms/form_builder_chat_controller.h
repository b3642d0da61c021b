#pragma once

// The state behind the build-with-AI screen: the conversation, one agent session per visit with
// the forms and site-rules tools applied at once, the wording of the call now running, and the
// form the chat is working on. Dropped, session and all, when the screen stops watching it; a
// turn that runs then goes on to its end on the application's scope, its changes applied.

#include "base/async/task_scope.h"
#include "base/di/notifier_provider.h"
#include "features/ai/services/confirmation_gateway.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace brelvo {

class AgentSession;

struct UserChatEntry {
    QString text;   // trimmed
};

struct AssistantChatEntry {
    QString text;   // the model's last text, or a failed turn's description
    QList<ToolOutcome> outcomes;
    bool isError = false;
    bool truncated = false;   // stopped at the session's iteration limit

    // The calls that ran, in order.
    QList<ToolOutcome> appliedChanges() const;
};

using ChatEntry = std::variant<UserChatEntry, AssistantChatEntry>;

struct FormBuilderChatState {
    QList<ChatEntry> entries;
    bool isSending = false;
    std::optional<QString> activeFormId{};   // once set, only ever replaced
    std::optional<QString> step{};           // the running call's wording
    QList<ToolOutcome> turnOutcomes{};       // of the running turn, in the order they finished

    struct Changes {
        std::optional<QList<ChatEntry>> entries{};
        std::optional<bool> isSending{};
        std::optional<QString> activeFormId{};
        std::optional<QString> step{};
        std::optional<QList<ToolOutcome>> turnOutcomes{};
        bool clearStep = false;
    };
    FormBuilderChatState copyWith(Changes changes) const;
};

class FormBuilderChatController : public Notifier<FormBuilderChatState> {
public:
    static inline const QString noSiteText =
        QStringLiteral("No active site \u2014 select a site before building forms with AI.");

    FormBuilderChatController();
    ~FormBuilderChatController() override;

    // One turn; never fails: a failure becomes an error entry.
    QCoro::Task<void> send(QString text);

    // The "formId" of the last outcome of a forms tool that ran and reported one.
    static std::optional<QString> activeFormIdFrom(const QList<ToolOutcome>& outcomes);

protected:
    FormBuilderChatState build(Ref& ref) override;

private:
    QCoro::Task<std::shared_ptr<AgentSession>> ensureSession();

    // Shared with the turn that runs: leaving the screen ends the controller, never a turn.
    std::shared_ptr<AgentSession> m_session;
    TaskScope m_tasks;   // last: its token says whether the controller is still here
};

inline const NotifierProvider<FormBuilderChatController> formBuilderChatControllerProvider{AutoDispose};

// The form-authoring prompt: the rules, the site, the rules text (none or blank: "(none set
// yet)") and the active forms.
QString buildAuthoringSystemPrompt(const QList<FoodSafetyForm>& forms, const QString& siteId,
                                   const std::optional<QString>& siteRules);

}  // namespace brelvo
