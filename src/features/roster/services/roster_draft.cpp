/*
 * Runs one AI turn that fills gaps in a roster week and counts what its tools did. A draft goes to
 * loading, sets the draft week, builds a session around the filled-in prompt, sends one message
 * and adds up the tool outcomes. The draft week is cleared before the loaded weeks are
 * invalidated, and the controller's own state is settled last, if the controller is still there.
 * Errors are carried past that cleanup as an exception pointer.
 */
#include "features/roster/services/roster_draft.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/model/shift.h"
#include "features/roster/services/roster_tools.h"
#include "utils/id_gen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace brelvo {

namespace {

// Built once and shared. The words in braces are placeholders that buildRosterDraftPrompt fills
// in, and the tool names in backquotes must match those the registry offers, since fromOutcomes
// looks for two of them by the same spelling.
const QStringList& rosterDraftPromptLines()
{
    static const QStringList lines{
        QStringLiteral("You are drafting one week of a shop's staff roster."),
        QString(),
        QStringLiteral("Today is {today}. The week you are drafting starts Monday"),
        QStringLiteral("{monday} and ends Sunday {sunday}. Those seven dates"),
        QStringLiteral("are: {dates}. Never work out a date yourself"),
        QStringLiteral("and never use a date outside that week."),
        QString(),
        QStringLiteral("Work in this order:"),
        QString(),
        QStringLiteral("1. `roster.week` for {monday}. Read what is already rostered, who"),
        QStringLiteral("   can be rostered, the hours each person is available and their weekly cap."),
        QStringLiteral("   Anything already on the week stays \u2014 you are filling gaps, not replacing"),
        QStringLiteral("   somebody's work."),
        QStringLiteral("2. `roster.demand`. This gives orders by weekday and hour (totals over the"),
        QStringLiteral("   whole window, not per week), `staffedByWeekdayHour` \u2014 how many people were"),
        QStringLiteral("   on the clock, on average, at each weekday and hour \u2014 and"),
        QStringLiteral("   `ordersPerClockedHour`, the shop's average. The staffing is the shop's own"),
        QStringLiteral("   shape: start from it. Add or take away people only where the orders per"),
        QStringLiteral("   person at that hour are clearly higher or lower than the shop's average."),
        QStringLiteral("   Do not invent a rule of thumb; if the ratio is null there is nothing to"),
        QStringLiteral("   reason from, so say so and stop."),
        QStringLiteral("3. `roster.propose` with the OPEN shifts the week needs \u2014 the shape of the"),
        QStringLiteral("   work, with nobody on them, in the roles the shop already uses. Never"),
        QStringLiteral("   propose a shift on a day or at an hour when nobody has been on the clock,"),
        QStringLiteral("   however many orders there were then: the shop is shut, and those are late"),
        QStringLiteral("   or stray sales. Do not propose a shift on a day or an hour with no trade"),
        QStringLiteral("   behind it either."),
        QStringLiteral("4. `roster.autofill` for the same week. This puts people into the open shifts"),
        QStringLiteral("   by availability, role and their weekly cap. You do not choose who works"),
        QStringLiteral("   what; it does, and it will leave a shift open rather than break one of"),
        QStringLiteral("   those."),
        QString(),
        QStringLiteral("Then write the manager three or four sentences in plain English: what the"),
        QStringLiteral("demand looked like, how many shifts you added and why, and anything auto-fill"),
        QStringLiteral("could not fill and what would fix it (somebody's availability, a missing role,"),
        QStringLiteral("a cap). Name people and times the way the tools gave them to you."),
        QString(),
        QStringLiteral("You cannot publish, and you must not claim to have. Everything you add is a"),
        QStringLiteral("draft the manager reviews and publishes themselves. Say that at the end."),
    };
    return lines;
}

// Reads a count given as a number or as text. Both go through toInt, so 3 and "3" give 3, while
// 2.5 becomes "2.5", fails to parse and counts as 0 instead of being cut to 2. A missing or null
// value also gives 0.
int rosterDraftCount(const QJsonValue& value)
{
    bool ok = false;
    const int count = (value.isString() ? value.toString() : QString::number(value.toDouble())).toInt(&ok);
    return ok && !value.isUndefined() && !value.isNull() ? count : 0;
}

// Clears the draft week however the draft ends.
class RosterDraftWeekHold {
public:
    RosterDraftWeekHold(ProviderContainer& container, const QDate& monday) : m_container(container)
    {
        m_container.read(rosterDraftWeekProvider.notifier()).set(monday);
    }
    // Runs on a normal end, on an exception and when a suspended coroutine frame is destroyed, so
    // the container has to outlive the frame.
    ~RosterDraftWeekHold() { m_container.read(rosterDraftWeekProvider.notifier()).set(std::nullopt); }
    // A copy would clear the week a second time, perhaps while the draft still runs.
    RosterDraftWeekHold(const RosterDraftWeekHold&) = delete;
    RosterDraftWeekHold& operator=(const RosterDraftWeekHold&) = delete;

private:
    ProviderContainer& m_container;
};

}  // namespace

// Created and assigned add up over the turn, while stillOpen is overwritten, because each
// auto-fill reports afresh what remains. Two proposals of 3 and 2 with auto-fills leaving 4 and
// then 1 open give 5 created and 1 still open.
RosterDraftResult RosterDraftResult::fromOutcomes(const QList<ToolOutcome>& outcomes, const QString& reply)
{
    RosterDraftResult result{.reply = reply.trimmed()};
    for (const ToolOutcome& outcome : outcomes) {
        if (!outcome.result || !outcome.result->isObject())
            continue;
        const QJsonObject map = outcome.result->toObject();
        if (outcome.call.name == QStringLiteral("roster.propose")) {
            result.created += rosterDraftCount(map.value(QStringLiteral("created")));
        } else if (outcome.call.name == QStringLiteral("roster.autofill")) {
            result.assigned += static_cast<int>(map.value(QStringLiteral("assigned")).toArray().size());
            // An auto-fill answer without this list keeps the earlier number instead of resetting
            // it to 0.
            if (map.value(QStringLiteral("stillOpen")).isArray())
                result.stillOpen = static_cast<int>(map.value(QStringLiteral("stillOpen")).toArray().size());
        }
    }
    return result;
}

RosterDraftController::RosterDraftController() = default;

RosterDraftController::~RosterDraftController() = default;

QCoro::Task<std::optional<RosterDraftResult>> RosterDraftController::draft(QDate weekStart)
{
    // Nothing suspends between this check and the loading state below, so a second call on the
    // same thread finds the first one running.
    if (state().isLoading())
        co_return std::nullopt;
    setState(AsyncValue<std::monostate>::loading());
    // The controller may be gone after a wait: only the token and the container are used then.
    ProviderContainer& container = ref().container();
    // Taken before the wait, because ref() is itself reached through the controller.
    const CancellationToken alive = ref().cancellationToken();
    // Worked out once, so the held week, the prompt and the message all name the same Monday.
    const QDate monday = startOfRosterWeek(weekStart);
    std::optional<RosterDraftResult> result;
    std::exception_ptr failure;
    {
        // The inner block ends this hold before the weeks are invalidated, so their reload no
        // longer finds a draft week set.
        const RosterDraftWeekHold hold(container, monday);
        try {
            // The value is not used; the read is there for its effect and comes before the session
            // is handed the tool registry.
            container.read(rosterToolsRegistrarProvider);
            Clock& clock = container.read(clockProvider);
            AgentPromptOptions prompt;
            // Today's date is worked out when the builder is called, not when the session is made.
            // The clock is captured by reference, so it must outlive the session, which the
            // controller keeps after the turn.
            prompt.systemPromptBuilder = [&clock, monday] { return buildRosterDraftPrompt(clock.now(), monday); };
            // The prompt's four steps take four rounds at one call each, which leaves two to
            // spare.
            prompt.maxToolIterations = 6;
            // Held by this frame too: the turn runs on whatever becomes of the controller.
            const auto session = std::make_shared<AgentSession>(
                container.read(llmProviderProvider), container.read(toolRegistryProvider),
                InlineConfirmationGateway::shared(),
                AgentSessionConfig::withToolPrefixes({QStringLiteral("roster.")},
                                                     {QStringLiteral("rosterDraft"), idGen14()}, std::move(prompt)),
                container.read(aiLogSinkProvider), clock);
            // Stored before the wait, since the member may not exist after it. This lets go of the
            // previous draft's session.
            m_session = session;
            const AgentTurnResult turn =
                co_await session->send(QStringLiteral("Draft the week starting ") + dayKey(monday) + QLatin1Char('.'));
            // Reached only when the turn returns; if send throws, the result stays empty even when
            // tools had already written shifts.
            result = RosterDraftResult::fromOutcomes(turn.outcomes, turn.text);
        } catch (...) {
            // Kept instead of rethrown, so that the invalidation and the final state below still
            // happen.
            failure = std::current_exception();
        }
    }
    // Drafts the tools wrote before a failure show at once too.
    rosterWeekProvider.invalidateAll(container);
    // Setting the state would touch a controller that is gone. The caller then gets none even if
    // the draft succeeded, though the weeks have been invalidated by now.
    if (alive.isCancelled())
        co_return std::nullopt;
    setState(failure ? AsyncValue<std::monostate>::error(failure) : AsyncValue<std::monostate>::data({}));
    co_return failure ? std::nullopt : result;
}

// Joins the lines and fills the placeholders over the whole text, so each replacement reaches
// every occurrence: {monday} stands both in the opening and in step 1. The seven keys are written
// out so the model need not work out dates. The first and last keys are taken unchecked, so the
// list of days must not be empty.
QString buildRosterDraftPrompt(const QDateTime& now, const QDate& weekStart)
{
    const QList<QDate> days = rosterWeekDays(weekStart);
    QStringList keys;
    for (const QDate& day : days)
        keys.append(dayKey(day));
    QString prompt;
    for (const QString& line : rosterDraftPromptLines())
        prompt += line + QLatin1Char('\n');
    return prompt.replace(QStringLiteral("{today}"), dayKey(now.date()))
        .replace(QStringLiteral("{monday}"), keys.front())
        .replace(QStringLiteral("{sunday}"), keys.back())
        .replace(QStringLiteral("{dates}"), keys.join(QStringLiteral(", ")));
}

}  // namespace brelvo
