#pragma once

// What the food-safety assistant's surfaces that read a held call share: a conversation whose
// calls of one tool wait on a review card, one turn of it whose first call of that tool is read
// and rejected (so it never runs), and the name the prompts call the person by.

#include "base/di/provider_container.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class AgentSession;
class ReviewCardConfirmationGateway;

// Offers the model exactly `toolName` (so "entries.recent" is not offered with "entries.create"),
// eight tool iterations, telemetry under `surface` with a new conversation id.
std::unique_ptr<AgentSession> openReviewedSession(ProviderContainer& container, ReviewCardConfirmationGateway& gateway,
                                                  const QString& surface, const QString& toolName, QString systemPrompt);

struct HeldCall {
    std::optional<QJsonObject> input{};   // the first held call of the tool; none when it made none
    std::optional<QString> reply{};       // the model's text, trimmed; none when blank
};

// One user turn in a new conversation; every call stays unrun.
QCoro::Task<HeldCall> firstHeldCall(ProviderContainer& container, QString surface, QString toolName, QString systemPrompt,
                                    QString userText);

// What every prompt of these surfaces names: the current site (none or empty fails with
// `noSiteText`, before anything is read), the acting person's name once the signed-in user has
// loaded (else "the current user") and the site's rules text (none without rules).
struct AssistantSite {
    QString siteId;
    QString userName;
    std::optional<QString> rules;
};
QCoro::Task<AssistantSite> assistantSite(ProviderContainer& container, QString noSiteText);

// The text trimmed; none when nothing is left.
std::optional<QString> trimmedOrNone(const QString& text);

}  // namespace brelvo
