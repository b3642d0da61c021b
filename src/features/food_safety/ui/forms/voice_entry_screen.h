#pragma once

// Route "voice-entry" under "/food-safety": staff say one or more completed checks, and each
// entry the assistant made of them shows as a card to save, discard or open in the form. One of
// five views by the controller's phase: the big microphone, reading, the cards, a failed turn
// with the words kept, and how many were saved.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/shell_links.h"
#include "features/food_safety/ui/forms/voice_entry_controller.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class EntryReviewCard;

// Where the screen leads: back (or the food-safety home), and the form entry screen with the
// answers of a card, in place of this screen or over it.
struct VoiceEntryNav {
    std::function<void()> leave;
    std::function<void(const QString& formId, const QJsonObject& values, bool instead)> openForm;
};

// The 160-pixel microphone: outlined in the accent while idle, filled in the danger colour while
// recording, its wash following the voice's level.
class BigMicButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BigMicButton(QWidget* parent = nullptr);
    void setRecording(bool recording, double level);
    bool isRecording() const { return m_recording; }
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_recording = false;
    double m_level = 0;
};

class VoiceEntryScreen : public QWidget {
    Q_OBJECT
public:
    VoiceEntryScreen(ProviderContainer& container, ShellLinks links, Clock& clock, VoiceEntryNav nav,
                     QWidget* parent = nullptr);
    ~VoiceEntryScreen() override;

    enum class View { capture, working, reviewing, failedTurn, confirmed };
    View view() const { return m_view; }
    BigMicButton* micButton() const { return m_mic; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* liveWords() const { return m_live; }
    QList<EntryReviewCard*> cards() const;
    QPushButton* confirmAllButton() const { return m_confirmAll; }
    QWidget* body() const { return m_body; }

    // The live words as shown: the last 240 characters after "…" when longer.
    static QString shownLiveText(const QString& words);

private:
    void showState(const VoiceEntryState& state);
    void showDictation();
    void clearView();
    QWidget* captureView();
    QWidget* workingView();
    QWidget* reviewingView(const VoiceEntryState& state);
    QWidget* failedView(const VoiceEntryState& state);
    QWidget* confirmedView(const VoiceEntryState& state);
    void edit(const ProposedEntry& entry);
    VoiceEntryController& controller();

    ProviderContainer& m_container;
    Clock& m_clock;
    VoiceEntryNav m_nav;
    ProviderConsumer m_consumer;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_shown = nullptr;
    View m_view = View::capture;
    BigMicButton* m_mic = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_live = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_cancelSlot = nullptr;
    QPushButton* m_confirmAll = nullptr;
    std::optional<QString> m_lastError;
    bool m_shownOnce = false;
    TaskScope m_tasks;   // last: its token says whether the screen is still shown
};

}  // namespace brelvo
