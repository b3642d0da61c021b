#pragma once

// The top of the forms hub: the forms due today, each to start by hand or by voice, the forms
// already filed today, and "Dismiss all" for a day the checks were not needed.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/soon_call.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProgressSpinner;

// Glyphs of the icon font that `PosIcon` does not name.
inline constexpr char16_t kEditNoteGlyph = 0xe745;
inline constexpr char16_t kWarningAmberGlyph = 0xf083;
inline constexpr char16_t kScheduleGlyph = 0xe8b5;
inline constexpr char16_t kNotificationsActiveGlyph = 0xe7f7;

// "Dismissed 1 form for today", "Dismissed 3 forms for today".
QString dismissedMessage(int count);

// The microphone that opens a form in voice fill.
QToolButton* speakItButton(const QString& formId, const FsNav& nav);

// One form due now: its state's colours and icon, the name ("Form" when blank), the in-progress
// note or "Overdue", "Speak it" and "Fill" or "Resume".
class DueFormTile : public FsToneFrame {
public:
    DueFormTile(const FormDueToday& item, bool hasDraft, const QDateTime& now, FsNav nav, QWidget* parent = nullptr);
    FormStatus status() const { return m_status; }
    char16_t icon() const { return m_icon; }
    QString titleText() const;
    QString subtitleText() const;
    QPushButton* fillButton() const { return m_fill; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FormStatus m_status;
    char16_t m_icon;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_fill;
    std::function<void()> m_open;
};

class DueTodaySection : public QWidget {
    Q_OBJECT
public:
    DueTodaySection(ProviderContainer& container, FsNav nav, QWidget* parent = nullptr);
    ~DueTodaySection() override;

    // "hidden", "none" ("Nothing due today") or "due".
    QString shown() const { return m_shown; }
    QString headerText() const;
    QList<DueFormTile*> tiles() const { return m_tiles->widgets(); }
    QList<FiledTodayChip*> filedChips() const { return m_chips->widgets(); }
    // While forms are due and no dismissal runs.
    QPushButton* dismissAllButton() const;
    bool dismissing() const { return m_busy; }

private:
    // What a due form's tile shows; a tile whose look is unchanged stays.
    struct TileLook {
        FormDueToday item;
        bool hasDraft = false;
        qint64 minute = 0;   // its note reads the clock
        bool operator==(const TileLook&) const = default;
    };

    void setupSection();
    void rebuild();
    QCoro::Task<void> confirmAndDismiss(QList<FormDueToday> items);

    ProviderContainer& m_container;
    FsNav m_nav;
    QVBoxLayout* m_column;
    QString m_shown;
    QWidget* m_none = nullptr;
    QWidget* m_headerRow = nullptr;
    QLabel* m_header = nullptr;
    QPushButton* m_dismiss = nullptr;
    ProgressSpinner* m_dismissing = nullptr;
    QWidget* m_tileBox = nullptr;
    QWidget* m_filedRow = nullptr;
    QWidget* m_divider = nullptr;
    bool m_busy = false;
    QList<FormDueToday> m_due;   // what "Dismiss all" dismisses
    std::unique_ptr<KeyedLooks<DueFormTile, TileLook>> m_tiles;
    std::unique_ptr<KeyedLooks<FiledTodayChip, FiledTodaySummary>> m_chips;
    SoonCall m_rebuildSoon{this, [this] { rebuild(); }};
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
