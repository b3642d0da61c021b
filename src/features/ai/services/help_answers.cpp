/*
 * Answers a question about using the app from its help pages, with a language model that may draw
 * only on the sections it is given. The pages are fetched once and kept; for each question the
 * matching sections are picked, numbered and sent along with a tool whose input is the structured
 * answer. The numbers the model returns are mapped back to the picked sections, so numbering and
 * lookup have to agree. The exchange is logged before the answer is returned.
 */
#include "features/ai/services/help_answers.h"

#include "base/clock_provider.h"
#include "core/clients/partner_api_client.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "features/ai/model/ai_interaction_log.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "utils/id_gen.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace brelvo {

namespace {

const QString kSurface = QStringLiteral("helpAnswer");
// The prompt calls it "help_answer", the form in which the Bedrock provider sends tool names,
// while replies are matched against this dotted name.
const QString kToolName = QStringLiteral("help.answer");

QString userMessage(const QList<HelpSection>& picked, const QString& question)
{
    QStringList blocks;
    // Numbered from 1 in the order picked; ask subtracts 1 to find the section again.
    for (qsizetype i = 0; i < picked.size(); ++i)
        blocks.push_back(QStringLiteral("[%1] ").arg(i + 1) + picked[i].label() + QLatin1Char('\n') + picked[i].text);
    return QStringLiteral("Help sections:\n\n") + blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nQuestion: ") +
           question;
}

}  // namespace

HelpAnswers::HelpAnswers(std::shared_ptr<PartnerApiClient> gateway, LlmProvider& model, AiLogSink& sink,
                         std::function<std::optional<QString>()> currentSiteId, std::function<QString()> aiApiUrl,
                         Clock& clock)
    : m_gateway(std::move(gateway)), m_model(model), m_sink(sink), m_currentSiteId(std::move(currentSiteId)),
      m_aiApiUrl(std::move(aiApiUrl)), m_clock(clock)
{
}

bool HelpAnswers::available() const
{
    // Read at each call, so the feature becomes available as soon as the address is set.
    return !m_aiApiUrl().isEmpty();
}

ToolSpec HelpAnswers::answerTool()
{
    const QJsonObject string{{"type", "string"}};
    // The schema asks for sources as plain numbers, not integers, which is why ask truncates and
    // range-checks them.
    return {kToolName, QStringLiteral("Gives the answer and the sections it came from."),
            QJsonObject{{"type", "object"},
                        {"properties", QJsonObject{{"answer", string},
                                                   {"sources", QJsonObject{{"type", "array"},
                                                                           {"items", QJsonObject{{"type", "number"}}}}},
                                                   {"covered", QJsonObject{{"type", "boolean"}}}}},
                        {"required", QJsonArray{"answer", "sources", "covered"}}}};
}

QString HelpAnswers::systemPrompt()
{
    return QStringLiteral(
        "You answer questions from people using Brelvo, a point-of-sale app, about how to use it. They run shops, "
        "cafes and restaurants and are not technical.\n\n"
        "Answer only from the help sections given. Never use anything else you know about Brelvo or other apps. If "
        "the sections do not answer the question, say so in one sentence and set covered to false.\n\n"
        "How to answer:\n"
        "- Short: a sentence or two, or a few numbered steps. Plain everyday words.\n"
        "- Use the names of buttons and screens exactly as the sections write them.\n"
        "- Say what to tap, then what happens.\n"
        "- No markdown headings or bold; plain text, steps as \"1. ...\" lines.\n\n"
        "Call help_answer once, with the numbers of the sections you used.");
}

QCoro::Task<QList<HelpSection>> HelpAnswers::load()
{
    // A copy: the task's result is moved out of what it returns.
    if (m_sections) {
        QList<HelpSection> kept = *m_sections;
        co_return kept;
    }
    // Without a current site the request carries a null siteId rather than leaving the key out.
    const std::optional<QString> siteId = m_currentSiteId();
    const QByteArray body = OrderedJsonObject()
                                .insert(QStringLiteral("op"), QStringLiteral("helpPages"))
                                .insert(QStringLiteral("siteId"), siteId ? QJsonValue(*siteId) : QJsonValue())
                                .toJson();
    // The local pointer keeps the client alive while the reply is awaited.
    std::shared_ptr<PartnerApiClient> gateway = m_gateway;
    const HttpResponse response = co_await gateway->post(QString(), body, pagesTimeout);
    // A body that is not a JSON object becomes an empty one, so its missing "ok" fails the check
    // below even with status 200.
    const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
    if (response.status != 200 || reply.value(QStringLiteral("ok")) != QJsonValue(true))
        throw HelpPagesException(QStringLiteral("help pages %1 %2")
                                     .arg(response.status)
                                     .arg(reply.value(QStringLiteral("code")).toString()));
    QList<HelpSection> sections = helpSectionsFrom(reply.value(QStringLiteral("docs")).toArray());
    // Kept only after a successful reply, so a failed load is tried again at the next question. An
    // empty list is kept too.
    m_sections = sections;
    co_return sections;
}

QCoro::Task<HelpAnswer> HelpAnswers::ask(QString question)
{
    const QList<HelpSection> sections = co_await load();
    const QList<HelpSection> picked = pickHelpSections(question, sections);
    // With no matching section the model is not called and nothing is logged.
    if (picked.isEmpty())
        co_return HelpAnswer{};

    const QDateTime started = m_clock.nowUtc();
    // Taken after the pages are loaded, so the logged latency leaves out their download.
    const qint64 startedMicros = m_clock.nowMicros();
    const ChatResponse reply = co_await m_model.generate({ChatMessage::user(userMessage(picked, question))}, kSurface,
                                                         systemPrompt(), {answerTool()});
    QJsonObject input;
    // The first call of the answer tool counts. If there is none, input stays empty: the reply's
    // plain text becomes the answer and no sources are listed.
    for (const ToolCall& call : reply.toolCalls) {
        if (call.name == kToolName) {
            input = call.input;
            break;
        }
    }
    HelpAnswer answer;
    const QJsonValue text = input.value(QStringLiteral("answer"));
    answer.answer = (text.isString() ? text.toString() : reply.text).trimmed();
    for (const QJsonValue& source : input.value(QStringLiteral("sources")).toArray()) {
        if (!source.isDouble())
            continue;
        const double number = std::trunc(source.toDouble());
        // Checked while still a double, because converting an out-of-range double to an integer is
        // undefined. With three sections 2.9 becomes 2, while 0.5 and 4 are dropped.
        if (number < 1 || number > double(picked.size()))
            continue;
        const HelpSection& section = picked[qsizetype(number) - 1];
        // A section cited twice is listed once, in the place of its first mention.
        if (!answer.sources.contains(section))
            answer.sources.push_back(section);
    }
    // Only an explicit false marks the question as not covered; if the field is missing, any
    // non-empty answer counts as covered. An empty answer never does.
    answer.covered = input.value(QStringLiteral("covered")) == QJsonValue(false) ? false : !answer.answer.isEmpty();

    // The logged text is the answer, marked if not covered, followed by the location of each
    // source on its own line.
    QStringList said{(answer.covered ? QString() : QStringLiteral("[not covered] ")) + answer.answer};
    for (const HelpSection& source : answer.sources)
        said.push_back(source.location);
    AiInteractionLog log;
    log.surface = kSurface;
    // Each question is logged as a conversation of its own, so the turn index is always 0.
    log.conversationId = idGen14();
    log.turnIndex = 0;
    log.ts = started;
    log.latencyMs = (m_clock.nowMicros() - startedMicros) / 1000;
    log.userText = question;
    // Without sources a line break still follows the answer, so the first line ends the same way
    // in both cases.
    log.assistantText = said.size() == 1 ? said.front() + QLatin1Char('\n') : said.join(QLatin1Char('\n'));
    log.stopReason = reply.stopReason;
    log.usage = reply.usage;
    // Awaited, so the caller gets the answer only once the log call has finished.
    co_await m_sink.record(std::move(log));
    co_return answer;
}

const Provider<HelpAnswers> helpAnswersProvider{[](Ref& ref) {
    AwsCredentialProvider& credentials = ref.watch(awsCredentialProviderProvider);
    // The address is given as a function and read from the settings when asked for, so one that
    // arrives later is used without a new client.
    auto gateway = std::make_shared<PartnerApiClient>(
        credentials, [&credentials] { return AppConfig(&credentials).aiApiUrl(); }, ref.read(clockProvider));
    ref.onDispose([gateway] { gateway->close(); });
    ProviderContainer& container = ref.container();
    return std::make_unique<HelpAnswers>(
        gateway, ref.watch(llmProviderProvider), ref.watch(aiLogSinkProvider),
        [&container] { return container.read(currentSiteIdProvider); },
        [&credentials] { return AppConfig(&credentials).aiApiUrl(); }, ref.read(clockProvider));
}};

}  // namespace brelvo
