/*
 * Declares a QWidget that holds one unfinished campaign as plain fields beside raw pointers to the
 * widgets that edit them. Callers drive it through pickChannel and save, and the inline getters
 * hand out the live widgets, not copies of what they hold. Both save and pickStart are coroutines,
 * so either may still be suspended when the screen is destroyed.
 */
#pragma once

// A new campaign in four steps: where people see it, whether it gives a discount, where its link
// goes, and its name, tag or code, start day and cost.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/online/model/campaign.h"
#include "features/online/model/campaign_draft_seed.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CampaignDestinationPicker;
class CampaignOfferFields;
class OfferDraft;
class PosSwitch;
class PrimaryButton;

class CampaignCreateScreen : public QWidget {
    Q_OBJECT
public:
    // The container is kept as a reference and must outlive the screen. An omitted leading is an
    // empty std::function, which throws if it is called without a test.
    CampaignCreateScreen(ProviderContainer& container, CampaignDraftSeed seed,
                         std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~CampaignCreateScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    void pickChannel(std::optional<CampaignChannel> channel);
    std::optional<CampaignChannel> channel() const { return m_channel; }
    QPushButton* channelCard(CampaignChannel channel) const;
    QWidget* filling() const { return m_filling; }
    PosSwitch* offerSwitch() const { return m_withOfferSwitch; }
    CampaignOfferFields* offerFields() const { return m_offerFields; }
    // A mutable reference from a const method: constness covers the pointer, not the draft behind
    // it, so edits made through it change the screen's own draft.
    OfferDraft& offerDraft() const { return *m_offer; }
    QCheckBox* noLinkBox() const { return m_noLinkBox; }
    QWidget* destinationBox() const { return m_destinationBox; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* tagField() const { return m_tag; }
    QLabel* tagLabel() const { return m_tagLabel; }
    QLabel* tagHelp() const { return m_tagHelp; }
    QLineEdit* costField() const { return m_cost; }
    QPushButton* startButton() const { return m_startButton; }
    QCheckBox* alreadyOutBox() const { return m_alreadyOutBox; }
    QLabel* error() const { return m_error; }
    PrimaryButton* saveButton() const { return m_save; }
    QCoro::Task<void> save();

private:
    void setupChannels();
    QVBoxLayout* setupFilling();
    QWidget* offerStep();
    QWidget* linkStep();
    QWidget* nameStep();
    void setupSave(QVBoxLayout* steps);
    void redraw();
    QCoro::Task<void> pickStart();

    ProviderContainer& m_container;
    CampaignDraftSeed m_seed;
    AppBarFrame* m_bar;
    std::optional<CampaignChannel> m_channel;
    CampaignDestination m_to;
    QDateTime m_start;
    bool m_tagEdited = false;
    bool m_alreadyOut = false;
    bool m_withOffer = false;
    bool m_noLink = false;
    bool m_saving = false;
    // Like the widget pointers below, it has no initialiser: it must be assigned before
    // offerDraft() dereferences it.
    OfferDraft* m_offer;
    QWidget* m_choosing;
    QList<QPushButton*> m_channelCards;
    QWidget* m_filling;
    QLabel* m_chosenTitle;
    QLabel* m_chosenText;
    PosSwitch* m_withOfferSwitch;
    CampaignOfferFields* m_offerFields;
    QCheckBox* m_noLinkBox;
    QWidget* m_noLinkRow;
    QWidget* m_destinationBox;
    CampaignDestinationPicker* m_destination;
    QLineEdit* m_name;
    QLabel* m_tagLabel;
    QLabel* m_tagPrefix;
    QLineEdit* m_tag;
    QLabel* m_tagHelp;
    QPushButton* m_startButton;
    QLineEdit* m_cost;
    QWidget* m_alreadyOutRow;
    QCheckBox* m_alreadyOutBox;
    QLabel* m_error;
    PrimaryButton* m_save;
    // Destroyed right after m_tasks and before the fields above it. Widgets parented to the screen
    // go later still, in the QWidget destructor.
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
