#pragma once

// "Fridge temperatures": the site's active units one page at a time, each reading typed or
// spoken and saved on its own. A reading outside the unit's safe range waits for what was done
// about it. Every unit saved in one visit is a row of one by-hand record, so the visit shows in
// Records as one filled-in form.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/temperature_check.h"
#include "features/food_safety/services/quick_check_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace brelvo {

class PosChip;
class ProgressSpinner;
class StatusBanner;
class TemperatureInputField;

// The quick checks without units: the way to add them.
class NoFridges : public FsEmptyGuide {
public:
    explicit NoFridges(FsNav nav, QWidget* parent = nullptr);
    QPushButton* addButton() const { return m_add; }

private:
    QPushButton* m_add;
};

// "Outside the safe range." in the fail tone.
class OutOfRange : public QWidget {
public:
    explicit OutOfRange(QWidget* parent = nullptr);
    StatusBanner* banner() const { return m_banner; }

private:
    StatusBanner* m_banner;
};

class QuickChecksScreen : public QWidget {
    Q_OBJECT
public:
    QuickChecksScreen(ProviderContainer& container, bool startWithVoice, FsNav nav, QWidget* parent = nullptr);
    ~QuickChecksScreen() override;

    // "loading", "error", "empty" or "unit".
    QString shownBody() const;
    QString errorText() const;
    NoFridges* noFridges() const { return m_noFridges; }
    const QList<UnitCheckStatus>& walk() const { return m_walk; }
    int position() const { return m_position; }
    // Units filed in this visit, each once however often it was saved.
    int savedCount() const { return int(m_rowOf.size()); }
    const std::optional<FormEntry>& visitRecord() const { return m_record; }
    bool saving() const { return m_saving; }

    QString positionText() const;
    QString unitNameText() const;
    QString locationText() const;
    QString rangeText() const;
    QString lastCheckedText() const;
    TemperatureInputField* temperatureField() const { return m_temperature; }
    QPlainTextEdit* notesBox() const { return m_notes; }
    QProgressBar* progressBar() const { return m_progress; }
    // Shown only while the typed reading is out of range.
    QWidget* actionPart() const { return m_actionPart; }
    QLabel* actionHeading() const { return m_actionHeading; }
    QLabel* actionMissingLabel() const { return m_actionMissing; }
    QList<PosChip*> actionChips() const { return m_chips; }
    std::optional<CorrectiveActionType> chosenAction() const { return m_action; }
    QPushButton* speakButton() const { return m_speak; }
    QWidget* voiceStrip() const { return m_voiceStrip; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* closeButton() const { return m_close; }

    void save();
    void skip();
    void speak();

private:
    void follow();
    void buildWalk();
    void setupStates();
    void setupUnitDetails(QVBoxLayout* lines);
    void setupActionPart(QVBoxLayout* lines);
    void setupNotes(QVBoxLayout* lines);
    void setupVoiceStrip(QVBoxLayout* unitColumn);
    void setupBottomBar(QVBoxLayout* unitColumn);
    void showUnit();
    void go(int index);
    void keepPage();
    void finish();
    void close();
    void choose(CorrectiveActionType action);
    bool typedOutOfRange() const;
    QCoro::Task<void> saveCurrent();
    QCoro::Task<void> onSpeak();
    void tell(const QString& text, bool failure = false);

    ProviderContainer& m_container;
    FsNav m_nav;
    bool m_startWithVoice;
    bool m_walkBuilt = false;
    QList<UnitCheckStatus> m_walk;
    int m_position = 0;
    // What was typed on each page of the walk, so Back shows it again.
    struct Page {
        QString temperature;
        QString notes;
        std::optional<CorrectiveActionType> action;
    };
    QHash<int, Page> m_pages;
    // The row of the visit's record that holds each filed page: a unit saved again takes its place.
    QHash<int, qsizetype> m_rowOf;
    std::optional<CorrectiveActionType> m_action;
    bool m_missingAction = false;
    bool m_saving = false;
    bool m_closing = false;
    std::optional<bool> m_shownRecording;
    std::optional<FormEntry> m_record;
    // The visit's record as first prepared, until a save of it succeeds: a Save pressed again
    // after a failure files that record, never a second one.
    std::optional<FormEntry> m_unfiled;

    QToolButton* m_close;
    QStackedWidget* m_body;
    QWidget* m_loading;
    QLabel* m_error;
    NoFridges* m_noFridges;
    QWidget* m_empty = nullptr;
    QWidget* m_unitBody;
    QProgressBar* m_progress;
    QScrollArea* m_area;
    QLabel* m_positionLine;
    QLabel* m_name;
    QLabel* m_location;
    QLabel* m_range;
    QLabel* m_last;
    TemperatureInputField* m_temperature;
    QWidget* m_speakHolder;
    QPushButton* m_speak;
    ProgressSpinner* m_transcribing;
    QWidget* m_actionPart;
    QLabel* m_actionHeading;
    QList<PosChip*> m_chips;
    QLabel* m_actionMissing;
    QPlainTextEdit* m_notes;
    QPushButton* m_skip;
    QWidget* m_voiceStrip;
    QPushButton* m_back;
    QPushButton* m_save;
    ProgressSpinner* m_saveSpinner;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
