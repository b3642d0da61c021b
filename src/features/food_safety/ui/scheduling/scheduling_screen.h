#pragma once

// "Scheduling": the site's pending recurring schedules and one-off reminders with their state
// today, the week ahead, and the site's schedule defaults. It keeps no state of its own: every
// change of a provider it watches shows the view read from them again.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/model/scheduled_task.h"
#include "features/food_safety/services/scheduling_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ClampedLabel;
class StatusPill;
class ToneGlyph;
class WeekView;

// "Every Monday · 06:00 · Email + in-app".
QString scheduleMetaLine(const ScheduledTask& task);
// "Sends: weekly summary" or "Reminds: " and the forms.
QString scheduleContentLine(const ScheduledTask& task);

// One task: its icon, title, meta and content lines, the state pill and a chevron; a tap opens
// the editor.
class ScheduledTaskTile : public QWidget {
public:
    ScheduledTaskTile(std::function<void(const ScheduledTask&)> onTap, QWidget* parent = nullptr);
    void setTask(const ScheduledTask& task, const SchedulePill& pill);
    const ScheduledTask& task() const { return m_task; }
    QString titleText() const;
    QString metaText() const;
    QString contentText() const;
    QString pillText() const;
    FormStatus pillStatus() const { return m_pill.status; }

private:
    ScheduledTask m_task;
    SchedulePill m_pill;
    ToneGlyph* m_icon;
    QLabel* m_title;
    QLabel* m_meta;
    ClampedLabel* m_content;
    QWidget* m_pillHolder;
    StatusPill* m_pillView = nullptr;
};

class SchedulingScreen : public QWidget {
    Q_OBJECT
public:
    SchedulingScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                     QWidget* parent = nullptr);
    ~SchedulingScreen() override;

    // "loading", "error" or "list".
    QString shownBody() const { return m_body; }
    QString errorText() const;
    QString defaultsText() const;
    QToolButton* refreshButton() const { return m_refresh; }
    WeekView* weekView() const { return m_week; }
    FsEmptyGuide* emptyGuide() const { return m_guide; }
    QPushButton* newScheduleButton() const { return m_new; }
    QWidget* defaultsRow() const { return m_defaults; }
    // The section headings shown, as "Schedules (2)".
    QStringList sectionTitles() const;
    QList<ScheduledTaskTile*> tiles() const;

    void refresh();

private:
    void rebuild();
    void showView(const SchedulingView& view);
    void setupStates(QVBoxLayout* lines);
    void setupDefaults(QVBoxLayout* lines);
    void setupGuide(QVBoxLayout* lines);
    void setupSchedules(QVBoxLayout* lines);
    QCoro::Task<void> openNew();
    QCoro::Task<void> openTask(ScheduledTask task);
    QCoro::Task<void> openDefaults();

    ProviderContainer& m_container;
    QString m_body;
    AppBarFrame* m_bar;
    QToolButton* m_refresh;
    QScrollArea* m_area;
    QWidget* m_spinner;
    QLabel* m_error;
    WeekView* m_week;
    QWidget* m_defaults;
    QLabel* m_defaultsText;
    FsEmptyGuide* m_guide;
    QLabel* m_recurringTitle;
    QWidget* m_recurringBox;
    QLabel* m_oneOffTitle;
    QWidget* m_oneOffBox;
    QWidget* m_newRow;
    QPushButton* m_new;
    std::unique_ptr<KeyedWidgets<ScheduledTaskTile>> m_recurringTiles;
    std::unique_ptr<KeyedWidgets<ScheduledTaskTile>> m_oneOffTiles;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
