#pragma once

// The service hours of the ordering screen: named schedules of weekly rows (days, opening time,
// last orders) that made-to-order categories follow, paused, edited, added and removed, and which
// category follows which. Every change is saved at once.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/online/services/service_hours_view.h"
#include "features/settings/model/category.h"
#include "features/settings/model/service_hours.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class PosChip;
class PosSwitch;

// One row of hours while it is edited.
struct WindowDraft {
    QSet<int> days;
    QTime opens;
    QTime last;   // the last minute an order is accepted

    static WindowDraft fresh();
    // Unreadable times become 09:00 and 17:00.
    static WindowDraft from(const ServiceWindow& window);
    static std::optional<QTime> parse(const QString& text);
    static QString wire(QTime time);
    bool runsPastMidnight() const;
    ServiceWindow toWindow() const;
};

// One row of hours in the schedule dialog: its day chips, its two times, and its remove button
// while the dialog has more than one row.
class WindowEditor : public QWidget {
    Q_OBJECT
public:
    explicit WindowEditor(WindowDraft draft, QWidget* parent = nullptr);
    const WindowDraft& draft() const { return m_draft; }
    // The first row has no divider above it; a row can be removed while there are others.
    void setPlace(bool first, bool removable);
    PosChip* dayChip(int weekday) const { return m_days.value(weekday - 1); }
    QPushButton* opensButton() const { return m_opens; }
    QPushButton* lastButton() const { return m_last; }
    QPushButton* removeButton() const;   // none while it cannot be removed
    QLabel* midnightLine() const { return m_midnight; }
    // A time picked for the opening (`opens`) or last orders.
    void setTime(bool opens, QTime time);

signals:
    void changed();
    void pickRequested(bool opens);
    void removeRequested();

private:
    void showTimes();

    WindowDraft m_draft;
    QFrame* m_divider;
    QList<PosChip*> m_days;
    QPushButton* m_opens;
    QPushButton* m_last;
    QPushButton* m_remove;
    QLabel* m_midnight;
};

// Adds or edits one schedule; closes with it only when the schedule has no problem.
class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 14;

    ScheduleDialog(std::optional<ServiceSchedule> editing, QStringList ids, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QList<WindowEditor*> editors() const { return m_editors; }
    QPushButton* addRowButton() const { return m_addRow; }
    QLabel* error() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }
    std::optional<ServiceSchedule> result() const { return m_result; }
    void addRow();
    void submit();

private:
    void setupName(QVBoxLayout* content);
    void setupHours(QVBoxLayout* content);
    // A key for a new row of `draft`, shown by the next `showRows`.
    QString makeRow(WindowDraft draft);
    void showRows();
    void clearError();
    QCoro::Task<void> pick(QPointer<WindowEditor> editor, bool opens);

    std::optional<ServiceSchedule> m_editing;
    QStringList m_ids;
    std::optional<ServiceSchedule> m_result;
    QStringList m_rowKeys;
    QHash<QString, WindowDraft> m_drafts;   // rows made and not shown yet
    int m_madeRows = 0;
    std::unique_ptr<KeyedWidgets<WindowEditor>> m_rowEditors;
    QList<WindowEditor*> m_editors;
    QLineEdit* m_name;
    QPushButton* m_addRow;
    QLabel* m_error;
    QPushButton* m_save;
    TaskScope m_tasks;   // last: goes first
};

class ServiceHoursSection : public QWidget {
    Q_OBJECT
public:
    explicit ServiceHoursSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~ServiceHoursSection() override;

    bool isBusy() const { return m_busy; }
    // A row's parts are named "hours-title", "hours-paused", "hours-subtitle", "hours-running",
    // "hours-edit" and "hours-remove".
    QList<QWidget*> rows() const { return m_rows->widgets(); }
    QLabel* loadError() const { return m_loadError; }
    QPushButton* addButton() const { return m_add; }
    QWidget* bindings() const { return m_bindings; }
    QToolButton* setAllButton() const { return m_setAll; }
    // The category's schedule choice, by the category's id.
    QComboBox* categoryChoice(const QString& categoryId) const { return m_choices.value(categoryId); }
    ServiceHours hours() const;

    QCoro::Task<void> addOrEdit(std::optional<ServiceSchedule> schedule);
    QCoro::Task<void> remove(ServiceSchedule schedule);
    QCoro::Task<void> writeHours(ServiceHours hours);
    QCoro::Task<void> setAll(std::optional<QString> scheduleId);
    QCoro::Task<void> setOne(QString categoryId, std::optional<QString> scheduleId);

private:
    void redraw();
    QWidget* scheduleRow(const ScheduleRowLook& look);
    QWidget* bindingRow(const BindingRowLook& look);
    void redrawBindings(const ServiceHoursView& view);
    QList<Category> categories() const;
    QCoro::Task<void> run(QCoro::Task<void> change);

    ProviderContainer& m_container;
    bool m_busy = false;
    QProgressBar* m_loading;
    QLabel* m_loadError;
    std::unique_ptr<KeyedLooks<QWidget, ScheduleRowLook>> m_rows;
    QPushButton* m_add;
    QWidget* m_bindings;
    QToolButton* m_setAll;
    QLabel* m_noCategories;
    std::unique_ptr<KeyedLooks<QWidget, BindingRowLook>> m_bindingRows;
    QHash<QString, QComboBox*> m_choices;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
