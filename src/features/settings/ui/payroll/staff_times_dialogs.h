#pragma once

// Correcting one staff member's clock records for a pay period: the list of the records, and
// the form that changes or adds one. Every change goes straight to the cloud table.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/staff.h"
#include "features/settings/services/payroll.h"
#include "features/settings/services/staff_times_view.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProgressSpinner;

class EditStaffTimesDialog : public QDialog {
    Q_OBJECT
public:
    EditStaffTimesDialog(ProviderContainer& container, Staff staff, QDateTime fromDate, QDateTime toDate,
                         QWidget* parent);
    ~EditStaffTimesDialog() override;

    // Per record: date, time in, time out and hours, joined by " | ".
    QStringList rowTexts() const;
    QPushButton* addButton() const { return m_add; }
    // Opens the form for the record at `row`, or asks to delete it.
    class TimeEntryFormDialog* openEdit(int row);
    class TimeEntryFormDialog* openAdd();
    void askDelete(int row);
    QWidget* card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* setupList();
    QWidget* timeRow(const StaffTimeRowLook& look);
    int rowOf(const QString& key) const;
    void showTimes(const AsyncValue<QList<StaffTime>>& times);
    QCoro::Task<void> deleteEntry(StaffTime time);

    ProviderContainer& m_container;
    Staff m_staff;
    ProviderConsumer m_reads;
    QWidget* m_card;
    QWidget* m_scroll;
    ProgressSpinner* m_spinner;
    QLabel* m_message;
    QWidget* m_rowsBox;
    std::optional<KeyedLooks<QWidget, StaffTimeRowLook>> m_rows;
    QList<StaffTime> m_times;
    QPushButton* m_add;
    TaskScope m_tasks;   // last: goes first
};

// "Edit Time Entry" for a record, or "Add Time Entry" for a member.
class TimeEntryFormDialog : public QDialog {
    Q_OBJECT
public:
    TimeEntryFormDialog(ProviderContainer& container, Staff staff, std::optional<StaffTime> editing, QWidget* parent);
    ~TimeEntryFormDialog() override;

    TimeEntryDraft& draft() { return m_draft; }
    // Shows the draft's values on the buttons, after a change made outside the pickers.
    void refresh();
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* clearTimeOutButton() const { return m_clear; }
    QStringList buttonTexts() const;
    bool busy() const { return m_busy; }

private:
    QCoro::Task<void> pick(bool timeOut, bool day);
    QCoro::Task<void> confirm();

    ProviderContainer& m_container;
    Staff m_staff;
    std::optional<StaffTime> m_editing;
    TimeEntryDraft m_draft;
    QPushButton* m_inDay;
    QPushButton* m_inTime;
    QPushButton* m_outDay;
    QPushButton* m_outTime;
    QPushButton* m_clear;
    QPlainTextEdit* m_note;
    QPushButton* m_confirm;
    bool m_busy = false;
    TaskScope m_tasks;   // last: goes first
};

// Shows the list of `staff`'s records from `fromDate` to `toDate` over `context` and returns at once.
EditStaffTimesDialog* showEditStaffTimesDialog(QWidget* context, ProviderContainer& container, QDateTime fromDate,
                                               Staff staff, QDateTime toDate);

}  // namespace brelvo
