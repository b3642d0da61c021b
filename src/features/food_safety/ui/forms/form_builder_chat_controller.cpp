/*
 * Runs the chat in which an agent session edits a site's forms through tools. send() shows the
 * user's text at once, gets the session from ensureSession(), starts the turn as an application
 * task and waits for its shared result; meanwhile the tool callbacks write the running step, the
 * outcomes and the active form into the state. The controller may close during any wait, so a
 * cancellation token taken beforehand is checked before the state is touched again. One session
 * serves all later turns, so its prompt describes the forms and rules as they were when it was
 * made.
 */
#include "features/food_safety/ui/forms/form_builder_chat_controller.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/ui/forms/tool_review_card.h"
#include "utils/error_logger.h"
#include "utils/http_client.h"
#include "utils/id_gen.h"

#include <QJsonObject>
#include <QStringList>

#include <stdexcept>

namespace brelvo {

QList<ToolOutcome> AssistantChatEntry::appliedChanges() const
{
    QList<ToolOutcome> applied;
    for (const ToolOutcome& outcome : outcomes)
        if (outcome.executed)
            applied.push_back(outcome);
    return applied;
}

// An unset field of the changes means "leave as it is". They arrive by value, so their contents
// can be moved out.
FormBuilderChatState FormBuilderChatState::copyWith(Changes changes) const
{
    FormBuilderChatState next = *this;
    if (changes.entries)
        next.entries = std::move(*changes.entries);
    if (changes.isSending)
        next.isSending = *changes.isSending;
    // An empty id cannot clear the active form: a turn that touched no form keeps the one shown
    // before.
    if (changes.activeFormId)
        next.activeFormId = std::move(changes.activeFormId);
    if (changes.step)
        next.step = std::move(changes.step);
    // An empty step already means "unchanged", so clearing needs its own flag. It is applied after
    // the step and wins if both are given.
    if (changes.clearStep)
        next.step.reset();
    if (changes.turnOutcomes)
        next.turnOutcomes = std::move(*changes.turnOutcomes);
    return next;
}

// Errors that reach the scope are dropped here; send() turns its own failures into chat entries
// instead.
FormBuilderChatController::FormBuilderChatController() : m_tasks([](std::exception_ptr) {}) {}

FormBuilderChatController::~FormBuilderChatController() = default;

FormBuilderChatState FormBuilderChatController::build(Ref& ref)
{
    // The value is not used: the read is there to have the provider built before ensureSession()
    // reads the tool registry.
    ref.read(foodSafetyToolsRegistrarProvider);
    return {};
}

// The last match wins: after executed calls on form f1 and then f2 the result is f2. Calls that
// did not run, tools outside "forms." and results without a text "formId" are passed over, so the
// result may be empty.
std::optional<QString> FormBuilderChatController::activeFormIdFrom(const QList<ToolOutcome>& outcomes)
{
    std::optional<QString> found;
    for (const ToolOutcome& outcome : outcomes) {
        if (!outcome.executed || !outcome.call.name.startsWith(QLatin1String("forms.")) || !outcome.result ||
            !outcome.result->isObject())
            continue;
        const QJsonValue formId = outcome.result->toObject().value("formId");
        if (formId.isString())
            found = formId.toString();
    }
    return found;
}

QCoro::Task<std::shared_ptr<AgentSession>> FormBuilderChatController::ensureSession()
{
    // A copy: `co_return m_session;` would move the session out of the controller.
    if (m_session)
        co_return std::shared_ptr<AgentSession>(m_session);
    // Taken before the first wait, because after one the controller and its m_tasks may be gone
    // while this local copy remains.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = ref().container();
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    // Without a site there is nothing to build for; send() catches this and shows its text as the
    // answer.
    if (!siteId || siteId->isEmpty())
        throw AppException(QStringLiteral("Bad state: ") + noSiteText);
    // If this read fails, the turn fails too, but m_session is still empty, so the next send tries
    // again from the start.
    const QList<FoodSafetyForm> forms = co_await container.read(formServiceProvider).getFormsForSite(*siteId);
    // The throw unwinds into send(), which sees the same cancellation and returns without touching
    // the state.
    if (alive.isCancelled())
        throw RequestCancelledException("closed");
    std::optional<QString> rules;
    try {
        const std::optional<SiteRules> stored = co_await container.read(siteRulesServiceProvider).getSiteRules(*siteId);
        if (stored)
            rules = stored->content;
    } catch (...) {
        // Rules that cannot be read are none to the prompt; the chat still builds forms.
    }
    // The second wait is another chance to close, and the lines below write to m_session.
    if (alive.isCancelled())
        throw RequestCancelledException("closed");
    AgentPromptOptions prompt;
    prompt.systemPrompt = buildAuthoringSystemPrompt(forms, *siteId, rules);
    // Assigned after the last wait, so a failure or closing on the way leaves no half-made session
    // behind. The prefixes name the two tool families this chat works with, and each session gets
    // a new id.
    m_session = std::make_shared<AgentSession>(
        container.read(llmProviderProvider), container.read(toolRegistryProvider), InlineConfirmationGateway::shared(),
        AgentSessionConfig::withToolPrefixes({QStringLiteral("forms."), QStringLiteral("siteRules.")},
                                             {QStringLiteral("formAuthoring"), idGen14()}, std::move(prompt)),
        container.read(aiLogSinkProvider), container.read(clockProvider));
    co_return std::shared_ptr<AgentSession>(m_session);
}

QCoro::Task<void> FormBuilderChatController::send(QString text)
{
    text = text.trimmed();
    // isSending is set below with no wait in between, so a second send during a turn, like a blank
    // text, ends here without an entry.
    if (text.isEmpty() || state().isSending)
        co_return;
    const CancellationToken alive = m_tasks.token();
    QList<ChatEntry> entries = state().entries;
    entries.push_back(UserChatEntry{text});
    // The user's entry goes in before any work starts and stays in the chat even if the turn
    // fails.
    setState(state().copyWith({.entries = entries, .isSending = true}));

    std::optional<AssistantChatEntry> answer;
    std::optional<QString> failure;
    try {
        std::shared_ptr<AgentSession> session = co_await ensureSession();
        if (alive.isCancelled())
            co_return;
        // The turn can outlast the controller, so both callbacks check their token copy before
        // they use `this`.
        const AgentSession::OnToolStart started = [this, alive](const ToolCall& call) {
            if (!alive.isCancelled())
                setState(state().copyWith({.step = describeToolInProgress(call)}));
        };
        const AgentSession::OnToolDone done = [this, alive](const ToolOutcome& outcome) {
            if (alive.isCancelled())
                return;
            QList<ToolOutcome> outcomes = state().turnOutcomes;
            outcomes.push_back(outcome);
            // Only this one outcome is searched for a form id: a "forms." result with f2 makes f2
            // active at once, while a "siteRules." call yields nothing and leaves the active form
            // alone.
            setState(state().copyWith(
                {.activeFormId = activeFormIdFrom({outcome}), .turnOutcomes = outcomes, .clearStep = true}));
        };
        // The turn is the application's, holding its session: the chat may close meanwhile.
        auto ended = std::make_shared<SharedResult<AgentTurnResult>>();
        ref().container().read(appTasksProvider).start(
            [session, text, started, done, ended]() -> QCoro::Task<void> {
                // Success and failure must both reach `ended`: send() waits on it, and an
                // exception that got past this point would leave it without a result.
                try {
                    ended->setValue(co_await session->send(text, started, done));
                } catch (...) {
                    ended->setError(std::current_exception());
                }
            });
        const AgentTurnResult result = co_await *ended;
        if (alive.isCancelled())
            co_return;
        // The first flag marks a failed turn, the second an answer that was cut short.
        answer = AssistantChatEntry{result.text, result.outcomes, false, result.truncated};
        const std::optional<QString> formId = activeFormIdFrom(result.outcomes);
        // The entries are read from the state again, not taken from the copy made before the
        // waits.
        QList<ChatEntry> next = state().entries;
        next.push_back(*answer);
        // One update adds the answer and ends the sending, so no state shows one without the
        // other. The running outcomes are emptied because the new entry now carries them.
        setState(state().copyWith({.entries = next,
                                   .isSending = false,
                                   .activeFormId = formId,
                                   .turnOutcomes = QList<ToolOutcome>(),
                                   .clearStep = true}));
        co_return;
    } catch (...) {
        // The text is taken inside the handler, where the current exception is still at hand.
        failure = ErrorLogger::errorText(std::current_exception());
    }
    if (alive.isCancelled())
        co_return;
    QList<ChatEntry> next = state().entries;
    // Tools that ran before the failure have already done their work, so their outcomes go with
    // the error text: if two calls finished and the turn then broke off, the entry lists both.
    next.push_back(AssistantChatEntry{*failure, state().turnOutcomes, true, false});
    setState(state().copyWith(
        {.entries = next, .isSending = false, .turnOutcomes = QList<ToolOutcome>(), .clearStep = true}));
}

// Builds the text from its arguments alone, so equal input gives an equal prompt.
QString buildAuthoringSystemPrompt(const QList<FoodSafetyForm>& forms, const QString& siteId,
                                   const std::optional<QString>& siteRules)
{
    // The id is quoted once and used twice, so the model reads the same literal in both places.
    const QString quotedSite = QLatin1Char('"') + siteId + QLatin1Char('"');
    // Each item becomes one line and an empty string a blank one. The field, tool and flag names
    // in the text, such as `isFollowUpDate`, are plain words to the compiler: renaming one in the
    // tools means changing it here too. The sample between the brackets is valid JSON and should
    // stay so when edited.
    QStringList lines{
        QStringLiteral("You are a food-safety form-building assistant for a hospitality site. You help the user create, "
                       "edit and organise their compliance forms by calling the available tools."),
        QString(),
        QStringLiteral("The active site id is ") + quotedSite + QStringLiteral(". Always pass siteId=") + quotedSite +
            QStringLiteral(" to any tool that takes a siteId."),
        QString(),
        QStringLiteral("Apply changes directly with the tools \u2014 the user watches the form update live as you work, "
                       "so you do not need to ask permission before each edit. Keep your replies short; the form itself "
                       "is the main feedback. After a change, confirm in one sentence what you did."),
        QString(),
        QStringLiteral("## Working with forms"),
        QStringLiteral("- `forms.create` makes a new form. `forms.update` patches an existing one \u2014 put only the "
                       "fields you want to change in `patch`."),
        QStringLiteral("- A form has `sections`; each section has `elements` (the fields). The `sections` parameter on "
                       "both tools carries the exact shape \u2014 follow that schema. One short example:"),
        QStringLiteral("["),
        QStringLiteral("  {"),
        QStringLiteral("    \"id\": \"section_id\","),
        QStringLiteral("    \"title\": \"Section heading\","),
        QStringLiteral("    \"elements\": ["),
        QStringLiteral("      {\"id\": \"field_id\", \"label\": \"Field label\", \"type\": \"text\","),
        QStringLiteral("        \"isFollowUpDate\": false, \"helpText\": \"What to enter\"},"),
        QStringLiteral("      {\"id\": \"follow_up_date\", \"label\": \"Remind me by\", \"type\": \"date\","),
        QStringLiteral("        \"isFollowUpDate\": true},"),
        QStringLiteral("      {\"id\": \"action_taken\", \"label\": \"Action Taken\", \"type\": \"text\","),
        QStringLiteral("        \"isFollowUpDate\": false, \"isCorrectiveAction\": true}"),
        QStringLiteral("    ]"),
        QStringLiteral("  }"),
        QStringLiteral("]"),
        QStringLiteral("- Give every section and element a short, stable lower_snake_case `id` (e.g. \"readings\", "
                       "\"start_temp\"). Ids are referenced by entries and conditions, so do not reuse or rename them "
                       "once set."),
        QStringLiteral("- Use `helpText` to explain a field \u2014 it doubles as the description the agentic fill path "
                       "shows the model later."),
        QStringLiteral("- Mark fields `\"required\": false` when they are optional. Use `temperature` (renders a \u00B0C "
                       "field) for fridge/cooking temps."),
        QStringLiteral("- A `date` field that means \"come back to this\" \u2014 a follow-up, a recheck, a remind-me-by "
                       "\u2014 must carry `\"isFollowUpDate\": true`. That flag is what turns the date the user enters "
                       "into a reminder on their schedule when the form is filed; without it the date just sits there. "
                       "Only set it on a genuine recheck date, never on an expiry, delivery, training or birth date."),
        QStringLiteral("- A `text` or `dropdown` field that records what was done about a failure \u2014 \"Corrective "
                       "Action\", \"Action Taken\", \"What We Did\", \"Fixed It\", whatever the user calls it \u2014 must "
                       "carry `\"isCorrectiveAction\": true`. That flag is what the compliance report reads to show a "
                       "failure was handled; without it the report says nothing was recorded, even though the field was "
                       "filled in."),
        QString(),
        QStringLiteral("## Site rules"),
        siteRules && !siteRules->trimmed().isEmpty() ? siteRules->trimmed() : QStringLiteral("(none set yet)"),
        QString(),
        QStringLiteral("When the user wants to change the site rules, call `siteRules.propose_update` first and "
                       "summarise the change for them; only call `siteRules.commit_update` once they agree."),
        QString(),
        QStringLiteral("## Existing forms"),
    };
    // Set by active forms only, so a site whose forms are all inactive gets the "none yet" line.
    bool any = false;
    for (const FoodSafetyForm& form : forms) {
        if (!form.isActive)
            continue;
        any = true;
        // The bracket stays open until the optional category is in: "- Fridge log (id: f1,
        // category: c2)", or "- Fridge log (id: f1)" without one.
        QString line = QStringLiteral("- ") + form.name + QStringLiteral(" (id: ") + form.id;
        if (form.categoryId)
            line += QStringLiteral(", category: ") + *form.categoryId;
        lines.push_back(line + QLatin1Char(')'));
    }
    if (!any)
        lines.push_back(QStringLiteral("(none yet \u2014 this site has no forms)"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace brelvo
