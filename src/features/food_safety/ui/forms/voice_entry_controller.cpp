/*
 * Takes a spoken or given text through an AI turn and turns the entries it proposes into cards the
 * user decides on. stopAndProcess() hands the dictated words to processTranscript(), which builds
 * a session, sends the text and moves the state to reviewing with the projected proposals. From
 * there confirm(), discard() and reviseInForm() settle one card at a time and meet in
 * afterDecision(), which removes the card and picks the next phase. Cards are copies that share
 * their ToolProposal, and the gateway made for the turn is needed to confirm them. Coroutines take
 * a cancellation token before waiting and leave the state alone once it is cancelled.
 */
#include "features/food_safety/ui/forms/voice_entry_controller.h"

#include "base/clock_provider.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/llm_provider.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/entry_system_prompt.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/reviewed_turn.h"
#include "utils/error_logger.h"
#include "utils/http_client.h"

#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace brelvo {

namespace {

const QString kEntriesCreate = QStringLiteral("entries.create");

// Cards are matched by the proposal they point to, not by content. Copies of a card therefore
// count as the same one, while two proposals with equal values stay separate.
bool sameCard(const ProposedEntry& a, const ProposedEntry& b) { return a.proposal.get() == b.proposal.get(); }

// The refusal's own sentence and the labels of what it lists as missing.
ProposedEntry refused(ProposedEntry entry, const QJsonObject& result)
{
    // Replaces what an earlier refusal left. A missing list of [{"label": "Temperature"}, {}]
    // gives one label, as an item without a label has nothing to show.
    entry.refusal = result.value("error").toString();
    entry.missingLabels.clear();
    for (const QJsonValue& item : result.value("missing").toArray()) {
        const QString label = item.toObject().value("label").toString();
        if (!label.isEmpty())
            entry.missingLabels.append(label);
    }
    return entry;
}

}  // namespace

// Keeps phase, transcript and reply, and clears the error: a message from before does not outlive
// a change to the cards.
VoiceEntryState VoiceEntryState::copyWith(QList<ProposedEntry> nextProposals, int nextSavedCount) const
{
    return {phase, transcript, reply, std::move(nextProposals), nextSavedCount, std::nullopt};
}

VoiceEntryController::VoiceEntryController() = default;

VoiceEntryController::~VoiceEntryController() = default;

VoiceEntryState VoiceEntryController::build(Ref& ref)
{
    // Read for its effect; the value itself is not used here.
    ref.read(foodSafetyToolsRegistrarProvider);
    // Held while the screen is: when it goes, the dictation goes and a recording stops.
    ref.listen(dictationControllerProvider, [](const DictationState&) {});
    return {};
}

bool VoiceEntryController::isSupported()
{
    return ref().container().read(dictationControllerProvider.notifier()).isSupported();
}

QCoro::Task<void> VoiceEntryController::startRecording()
{
    // A recording can begin from a fresh or a finished state. While cards are under review or a
    // turn runs, the call does nothing, so open proposals are not wiped by it.
    if (state().phase != VoiceEntryPhase::idle && state().phase != VoiceEntryPhase::confirmed)
        co_return;
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = ref().container();
    // No recording for a model that is not there to read it.
    if (const std::optional<QString> refused = aiEntryNotSetUp(container)) {
        setState({.phase = VoiceEntryPhase::idle, .error = refused});
        co_return;
    }
    co_await container.read(dictationControllerProvider.notifier()).start();
    if (alive.isCancelled())
        co_return;
    // Whether the recording began is read from the dictation's own state after start() returns,
    // and an error there sends the phase back to idle.
    const std::optional<QString> error = container.read(dictationControllerProvider).error;
    if (error)
        setState({.phase = VoiceEntryPhase::idle, .error = error});
    else
        setState({.phase = VoiceEntryPhase::recording});
}

QCoro::Task<void> VoiceEntryController::cancelRecording()
{
    const CancellationToken alive = ref().cancellationToken();
    co_await ref().container().read(dictationControllerProvider.notifier()).cancel();
    // The whole state goes back to its default, including an earlier error.
    if (!alive.isCancelled())
        setState({});
}

QCoro::Task<void> VoiceEntryController::stopAndProcess()
{
    if (state().phase != VoiceEntryPhase::recording)
        co_return;
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = ref().container();
    // The phase changes before the first wait, so a second call made meanwhile fails the check
    // above and does not stop the dictation twice.
    setState({.phase = VoiceEntryPhase::transcribing});
    const std::optional<QString> words = co_await container.read(dictationControllerProvider.notifier()).stopAndTranscribe();
    if (alive.isCancelled())
        co_return;
    if (words && !words->trimmed().isEmpty()) {
        co_await processTranscript(*words);
        co_return;
    }
    // Reached with no words or blank ones. The dictation's own error is preferred; without one,
    // the general sentence for an empty recording is shown.
    setState({.phase = VoiceEntryPhase::idle,
              .error = container.read(dictationControllerProvider).error.value_or(nothingRecordedText)});
}

// The text is taken by value, so the coroutine owns it across its waits. Blank text returns before
// the state is touched.
QCoro::Task<void> VoiceEntryController::processTranscript(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        co_return;
    const CancellationToken alive = ref().cancellationToken();
    ProviderContainer& container = ref().container();
    setState({.phase = VoiceEntryPhase::transcribing});
    std::optional<QString> failure;
    try {
        // buildSession() also sets m_gateway and m_formsById. The gateway is therefore picked up
        // after it, and projectEntries() below finds the forms of this same turn.
        const std::unique_ptr<AgentSession> session = co_await buildSession(container, alive);
        // The turn holds its gateway: a controller that goes meanwhile takes none of it away.
        const std::shared_ptr<ReviewCardConfirmationGateway> gateway = m_gateway;
        const AgentTurnResult result = co_await session->send(text);
        if (alive.isCancelled())
            co_return;
        // A new turn replaces the cards of the one before and starts the saved count again. A turn
        // without proposals also ends in reviewing, with the reply alone.
        setState({.phase = VoiceEntryPhase::reviewing,
                   .transcript = text,
                   .reply = trimmedOrNone(result.text),
                   .proposals = projectEntries(result.proposals)});
        co_return;
    } catch (...) {
        failure = ErrorLogger::errorText(std::current_exception());
    }
    // The transcript is kept with the error, so the words are not lost when the turn fails. A
    // cancelled build also arrives here as an exception, and the check keeps it from being shown.
    if (!alive.isCancelled())
        setState({.phase = VoiceEntryPhase::idle, .transcript = text, .error = failure});
}

QCoro::Task<std::unique_ptr<AgentSession>> VoiceEntryController::buildSession(ProviderContainer& container,
                                                                              CancellationToken alive)
{
    // Throws rather than returns, since the caller expects a session. It is called after each wait
    // and before members are written, and processTranscript() catches what it throws.
    const auto stillHere = [&alive] {
        if (alive.isCancelled())
            throw RequestCancelledException("closed");
    };
    const AssistantSite site = co_await assistantSite(container, noSiteText);
    stillHere();
    QList<FoodSafetyForm> forms = co_await container.read(formServiceProvider).getFormsForSite(site.siteId);
    stillHere();
    // Hand-taken temperatures have their own screen.
    forms.removeIf([](const FoodSafetyForm& form) { return form.id == ManualTemperatureForm::id; });
    // Holds the forms offered in this turn, without the one removed above, so that a proposal's
    // form id can be matched to its form later.
    m_formsById.clear();
    for (const FoodSafetyForm& form : forms)
        m_formsById.insert(form.id, form);
    const QDateTime now = container.read(clockProvider).now();
    const std::optional<QString> recent = co_await recentEntriesSummary(container, site.siteId);
    stillHere();
    const QString prompt = buildEntrySystemPrompt(site.userName, forms, now, recent, site.siteId, site.rules);
    // A new gateway for each session. Cards from an earlier turn do not carry over, as the state
    // is replaced when this turn ends well.
    m_gateway = std::make_shared<ReviewCardConfirmationGateway>();
    co_return openReviewedSession(container, *m_gateway, QStringLiteral("voiceEntry"), kEntriesCreate, prompt);
}

// The recent entries are an extra for the prompt: a failure here does not stop the turn and reads
// the same as having none.
QCoro::Task<std::optional<QString>> VoiceEntryController::recentEntriesSummary(ProviderContainer& container, QString siteId)
{
    try {
        QStringList lines;
        // Five entries are fetched and the unfinished ones dropped afterwards, so with two
        // unfinished among five the summary has three lines.
        for (const FormEntry& entry : co_await container.read(formServiceProvider).recentEntries(siteId, 5))
            if (entry.isComplete)
                lines.append(QStringLiteral("- ") + entry.formName + QStringLiteral(" at ") +
                             entry.submittedAt.toString(Qt::ISODate) + QStringLiteral(" by ") + entry.verifiedBy);
        if (!lines.isEmpty())
            co_return lines.join(QLatin1Char('\n'));
    } catch (...) {
        // The turn goes on without them.
    }
    co_return std::nullopt;
}

// Makes a card from each entry proposal; proposals of other tools are passed over. Values of the
// wrong type are left unset on the card rather than guessed.
QList<ProposedEntry> VoiceEntryController::projectEntries(const QList<std::shared_ptr<ToolProposal>>& proposals) const
{
    QList<ProposedEntry> entries;
    for (const std::shared_ptr<ToolProposal>& proposal : proposals) {
        if (proposal->call.name != kEntriesCreate)
            continue;
        // A reference, not a copy: the mark is written into the held call itself, so it is part of
        // the input when the gateway confirms the proposal.
        QJsonObject& input = proposal->call.input;
        input.insert("createdVia", "voiceAgent");
        ProposedEntry entry{.proposal = proposal};
        if (const QJsonValue formId = input.value("formId"); formId.isString()) {
            entry.formId = formId.toString();
            // An id that matches no offered form keeps its formId on the card but has no form with
            // it.
            if (const auto form = m_formsById.constFind(entry.formId); form != m_formsById.constEnd())
                entry.form = *form;
        }
        entry.fieldValues = input.value("fieldValues").toObject();
        if (const QJsonValue verifiedBy = input.value("verifiedBy"); verifiedBy.isString())
            entry.verifiedBy = verifiedBy.toString();
        entries.append(entry);
    }
    return entries;
}

QCoro::Task<bool> VoiceEntryController::confirm(ProposedEntry entry)
{
    // Without a turn there is no gateway to confirm through, and a refused card has already had
    // its one run.
    if (!m_gateway || entry.isRefused())
        co_return false;
    const CancellationToken alive = ref().cancellationToken();
    // The local copy keeps the gateway alive during the wait, even if a new turn replaces
    // m_gateway.
    const std::shared_ptr<ReviewCardConfirmationGateway> gateway = m_gateway;
    // A second tap while the first save runs is the gateway's to refuse; the card stays as it is.
    const bool wasPending = entry.proposal->status == ProposalStatus::pending;
    QJsonValue result;
    std::exception_ptr failure;
    try {
        result = co_await gateway->confirm(*entry.proposal);
    } catch (...) {
        // The exception is held instead of passed on at once, so that the card can be marked
        // before the caller sees it.
        failure = std::current_exception();
    }
    // With the controller gone the state may not be touched, but the caller still learns whether
    // the entry was saved.
    if (alive.isCancelled())
        co_return !failure && !result.toObject().contains("error");
    // The tool can fail in two ways: by throwing, or by returning an object with an "error" key.
    // Both count as not saved.
    if (failure || result.toObject().contains("error")) {
        // The held call has run: it cannot be saved again, only corrected in the form or dropped.
        if (wasPending) {
            const ProposedEntry marked =
                failure ? refused(entry, QJsonObject{{"error", ErrorLogger::errorText(failure)}}) : refused(entry, result.toObject());
            // The cards are read again after the wait, since others may have been settled
            // meanwhile; only the matching one is replaced.
            QList<ProposedEntry> cards = state().proposals;
            for (ProposedEntry& card : cards)
                if (sameCard(card, entry))
                    card = marked;
            setState(state().copyWith(cards, state().savedCount));
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return false;
    }
    afterDecision(entry, true);
    co_return true;
}

QCoro::Task<void> VoiceEntryController::confirmAll()
{
    const CancellationToken alive = ref().cancellationToken();
    // Works on a copy of the list, because each successful confirm() takes its card out of the
    // state.
    const QList<ProposedEntry> cards = state().proposals;
    for (const ProposedEntry& card : cards) {
        // Stops at the first card that is not saved. With three cards and the second refused, the
        // first is saved and the third stays open for the user.
        if (!co_await confirm(card) || alive.isCancelled())
            co_return;
    }
}

void VoiceEntryController::discard(const ProposedEntry& entry)
{
    if (m_gateway)
        ReviewCardConfirmationGateway::reject(*entry.proposal);
    afterDecision(entry, false);
}

// Settles the card like discard() and gives its values to the caller, who goes on with them in the
// form. The hand-off is passed on so that no closing screen appears for a card that is still being
// worked on.
QJsonObject VoiceEntryController::reviseInForm(const ProposedEntry& entry)
{
    if (m_gateway)
        ReviewCardConfirmationGateway::reject(*entry.proposal);
    afterDecision(entry, false, true);
    return entry.fieldValues;
}

void VoiceEntryController::reset()
{
    setState({});
}

// Picks the next phase once a card is settled. Two cards, one saved and one dropped, end in
// confirmed with a count of 1; a single dropped card ends there with 0. A single card handed to
// the form, with nothing saved before, returns to the blank state instead.
void VoiceEntryController::afterDecision(const ProposedEntry& entry, bool confirmed, bool handedOff)
{
    QList<ProposedEntry> remaining = state().proposals;
    // A card that went meanwhile (start over, a new turn) moves nothing.
    if (!remaining.removeIf([&entry](const ProposedEntry& card) { return sameCard(card, entry); }))
        return;
    const int count = state().savedCount + (confirmed ? 1 : 0);
    // While cards remain the phase is kept, and the count carries the saves made so far in this
    // turn.
    if (!remaining.isEmpty())
        setState(state().copyWith(remaining, count));
    else if (!handedOff || count > 0)
        setState({.phase = VoiceEntryPhase::confirmed, .savedCount = count});
    else
        setState({});
}

}  // namespace brelvo
