#include "features/ai/services/reporting_chat_controller.h"

#include "base/clock_provider.h"
#include "core/connectivity/offline_error.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/reporting_tools.h"
#include "features/ai/services/tool_registry.h"
#include "utils/id_gen.h"

#include <QJsonArray>

namespace brelvo {

ReportingChatController::ReportingChatController() : m_tasks([](std::exception_ptr) {}) {}

ReportingChatController::~ReportingChatController() = default;

ReportingChatState ReportingChatController::build(Ref& ref)
{
    ref.read(reportingToolsRegistrarProvider);
    return {};
}

AgentSession& ReportingChatController::ensureSession()
{
    if (!m_session) {
        Clock& clock = ref().read(clockProvider);
        AgentPromptOptions prompt;
        prompt.systemPromptBuilder = [&clock] { return buildReportingSystemPrompt(clock.now()); };
        m_session = std::make_unique<AgentSession>(
            ref().read(llmProviderProvider), ref().read(toolRegistryProvider), InlineConfirmationGateway::shared(),
            AgentSessionConfig::withToolPrefixes({QStringLiteral("reporting.")},
                                                 {QStringLiteral("reportingChat"), idGen14()}, std::move(prompt)),
            ref().read(aiLogSinkProvider), clock);
    }
    return *m_session;
}

QCoro::Task<void> ReportingChatController::send(QString question)
{
    question = question.trimmed();
    if (question.isEmpty() || state().isSending)
        co_return;
    const CancellationToken alive = m_tasks.token();
    QList<ReportingChatEntry> entries = state().entries;
    entries.push_back(ReportingChatEntry::user(question));
    setState(state().copyWith(entries, true));

    std::optional<ReportingChatEntry> answer;
    try {
        // No question goes to a model that could never run its queries.
        const AppConfig config(boundCredentialProvider(ref()));
        if (config.hasFacts() && config.dsqlProxyUrl().isEmpty())
            throw AiNotSetUpException(QStringLiteral("Questions about sales need \"dsqlProxyUrl\", the reporting "
                                                     "service's address, in its settings from the sign-in service."));
        AgentSession& session = ensureSession();
        const AgentTurnResult result = co_await session.send(question);
        if (alive.isCancelled())
            co_return;
        answer = ReportingChatEntry::assistant(result.text, rowsFrom(result.outcomes), result.truncated);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (alive.isCancelled())
            co_return;
        QString text = offlineText;
        if (!isOfflineError(failure)) {
            QString details;
            try {
                std::rethrow_exception(failure);
            } catch (const AiNotSetUpException& notSetUp) {
                text = notSetUp.userMessage();
            } catch (const std::exception& error) {
                details = QString::fromUtf8(error.what());
            } catch (...) {
                details = QStringLiteral("unknown failure");
            }
            if (!details.isEmpty())
                text = QStringLiteral(
                           "Something went wrong answering that. Try again, or ask it a different way.\n\nDetails: ")
                       + details;
        }
        answer = ReportingChatEntry::assistant(text, std::nullopt, false, true, question);
    }
    QList<ReportingChatEntry> next = state().entries;
    next.push_back(*answer);
    setState(state().copyWith(next, false));
}

QCoro::Task<void> ReportingChatController::retry()
{
    const ReportingChatState& now = state();
    if (now.isSending || now.entries.isEmpty() || !now.entries.last().isError || !now.entries.last().retryText)
        co_return;
    const QString question = *now.entries.last().retryText;
    QList<ReportingChatEntry> entries = now.entries;
    entries.removeLast();
    if (!entries.isEmpty() && entries.last().isUser)
        entries.removeLast();
    setState(state().copyWith(entries));
    co_await send(question);
}

std::optional<ReportingRows> ReportingChatController::rowsFrom(const QList<ToolOutcome>& outcomes)
{
    for (auto it = outcomes.crbegin(); it != outcomes.crend(); ++it) {
        if (it->call.name != kReportingQueryTool || !it->result || !it->result->isObject())
            continue;
        const QJsonObject result = it->result->toObject();
        const QJsonValue rows = result.value(QStringLiteral("rows"));
        if (!rows.isArray())
            continue;
        ReportingRows found;
        for (const QJsonValue& row : rows.toArray()) {
            if (row.isObject())
                found.rows.push_back(row.toObject());
        }
        for (const QJsonValue& column : result.value(QStringLiteral("columns")).toArray())
            found.columns.push_back(column.toString());
        if (!found.rows.isEmpty() && found.columns.size() != found.rows.front().size())
            found.columns = found.rows.front().keys();
        return found;
    }
    return std::nullopt;
}

}  // namespace brelvo
