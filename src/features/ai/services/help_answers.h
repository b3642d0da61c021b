#pragma once

// Answers to staff's questions about the application, drawn only from the help pages: the
// pages come once from the AI gateway, a keyword ranking picks the sections a question is
// about, and one model call with one output tool gives the answer and the sections it used.

#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/help_section.h"
#include "features/ai/model/tool_spec.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class AiLogSink;
class LlmProvider;
class PartnerApiClient;

// The gateway refused the help pages or answered something else: "help pages " status code.
class HelpPagesException : public AppException {
public:
    using AppException::AppException;
};

class HelpAnswers {
public:
    static constexpr std::chrono::seconds pagesTimeout{15};

    HelpAnswers(std::shared_ptr<PartnerApiClient> gateway, LlmProvider& model, AiLogSink& sink,
                std::function<std::optional<QString>()> currentSiteId, std::function<QString()> aiApiUrl,
                Clock& clock = Clock::system());

    // Whether the gateway is set up ("aiApiUrl" is not empty).
    bool available() const;
    // The empty answer, without a model call, when no section is about the question; failures
    // of the pages or the model pass on.
    QCoro::Task<HelpAnswer> ask(QString question);

    static ToolSpec answerTool();
    static QString systemPrompt();

private:
    QCoro::Task<QList<HelpSection>> load();

    std::shared_ptr<PartnerApiClient> m_gateway;
    LlmProvider& m_model;
    AiLogSink& m_sink;
    std::function<std::optional<QString>()> m_currentSiteId;
    std::function<QString()> m_aiApiUrl;
    Clock& m_clock;
    std::optional<QList<HelpSection>> m_sections;
};

extern const Provider<HelpAnswers> helpAnswersProvider;

}  // namespace brelvo
