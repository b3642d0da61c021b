#pragma once

// The state behind the voice entry screen: one recording through the shared dictation, its words
// sent as one turn of a new conversation that may only propose "entries.create" calls, and each
// proposal held as a card until the person saves, discards or opens it in the form. Nothing is
// filed until a card is saved. Dropped, with its proposals, when the screen stops watching it.

#include "base/async/cancellation_token.h"
#include "base/di/notifier_provider.h"
#include "features/ai/services/confirmation_gateway.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class AgentSession;

enum class VoiceEntryPhase { idle, recording, transcribing, reviewing, confirmed };

// One held "entries.create" call, shown as a card.
struct ProposedEntry {
    std::shared_ptr<ToolProposal> proposal;   // what save and discard act on; cards are told apart by it
    QString formId;                           // empty when the call gave none
    std::optional<FoodSafetyForm> form{};     // none when the id is no form of the turn
    QJsonObject fieldValues{};
    QString verifiedBy{};
    // Set once saving it was refused or failed: it cannot be saved as it is, only opened in the
    // form or discarded. `missingLabels` names what it still needs, when the refusal said.
    std::optional<QString> refusal{};
    QStringList missingLabels{};

    bool isRefused() const { return refusal.has_value(); }
};

struct VoiceEntryState {
    VoiceEntryPhase phase = VoiceEntryPhase::idle;
    std::optional<QString> transcript{};   // of the turn reviewed, or of the turn that failed
    std::optional<QString> reply{};        // the model's text, trimmed; none when blank
    QList<ProposedEntry> proposals{};      // in the order of the model's calls
    int savedCount = 0;                    // saved since the turn's cards arrived
    std::optional<QString> error{};        // to show once

    // The same phase, words and reply with these cards and count, and no error.
    VoiceEntryState copyWith(QList<ProposedEntry> nextProposals, int nextSavedCount) const;
};

class VoiceEntryController : public Notifier<VoiceEntryState> {
public:
    static inline const QString noSiteText = QStringLiteral("No active site \u2014 select a site before voice entry.");
    static inline const QString nothingRecordedText = QStringLiteral("Nothing was recorded \u2014 try again.");

    VoiceEntryController();
    ~VoiceEntryController() override;

    bool isSupported();
    // From idle or confirmed only.
    QCoro::Task<void> startRecording();
    QCoro::Task<void> cancelRecording();
    // While recording only: the words, transcribed, become a turn.
    QCoro::Task<void> stopAndProcess();
    // Blank words change nothing; a failed turn keeps the words to send again.
    QCoro::Task<void> processTranscript(QString text);
    // True when the entry was filed and its card went. A refusal ("required fields missing")
    // keeps the card marked with what it still needs; a failure keeps it too and is thrown on.
    QCoro::Task<bool> confirm(ProposedEntry entry);
    // Saves the cards in order; stops at the first that is not filed.
    QCoro::Task<void> confirmAll();
    void discard(const ProposedEntry& entry);
    // Drops the card without saving and gives its answers for the form.
    QJsonObject reviseInForm(const ProposedEntry& entry);
    void reset();

protected:
    VoiceEntryState build(Ref& ref) override;

private:
    QCoro::Task<std::unique_ptr<AgentSession>> buildSession(ProviderContainer& container, CancellationToken alive);
    static QCoro::Task<std::optional<QString>> recentEntriesSummary(ProviderContainer& container, QString siteId);
    QList<ProposedEntry> projectEntries(const QList<std::shared_ptr<ToolProposal>>& proposals) const;
    void afterDecision(const ProposedEntry& entry, bool confirmed, bool handedOff = false);

    // Shared with the turn and the saves that use it, which may outlive the controller.
    std::shared_ptr<ReviewCardConfirmationGateway> m_gateway;
    QHash<QString, FoodSafetyForm> m_formsById;
};

inline const NotifierProvider<VoiceEntryController> voiceEntryControllerProvider{AutoDispose};

}  // namespace brelvo
