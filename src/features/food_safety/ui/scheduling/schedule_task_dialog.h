/*
 * Keeps one schedule draft and the widgets that edit it, and leaves the state of the save to a
 * controller. The draft and the error text live in the dialog, while the saving and saved flags
 * are read from the controller. Results come back through the port the dialog implements: setError
 * carries an error text, closeSaved ends the dialog as accepted. The two functions at the end open
 * the editor from other screens and give a bool once awaited.
 */
#pragma once

// The schedule editor: creates, edits or cancels one form reminder or summary report of the
// current site, written straight to the cloud table (online only; a failure stays in the
// dialog with everything typed).

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/scheduled_task.h"
#include "features/food_safety/services/schedule_draft.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brelvo {

class PickerRow;
class PosSwitch;

// The port is a private base, so outside code can't convert a dialog to a ScheduleTaskScreenPort;
// a member has to hand it over. The overrides are private too and are reached by virtual calls
// through the base.
class ScheduleTaskDialog : public QDialog, private ScheduleTaskScreenPort {
    Q_OBJECT
public:
    // The task and the form ids come by value, so the dialog doesn't depend on the caller's
    // copies. The container is held by reference and must outlive the dialog.
    ScheduleTaskDialog(ProviderContainer& container, std::optional<ScheduledTask> editing, QSet<QString> initialFormIds,
                       QWidget* parent);
    ~ScheduleTaskDialog() override;

    // The live draft, not a snapshot: later edits show through the reference, which is valid as
    // long as the dialog is.
    const ScheduleDraft& draft() const { return m_draft; }
    // Both flags are asked of the controller on each call, so there is no second copy here to keep
    // in step.
    bool saved() const { return m_controller.isSaved(); }
    bool saving() const { return m_controller.isSaving(); }
    QString errorText() const;
    QString recipientsMessage() const;
    QString formsSummaryText() const;
    QStringList listedFormNames() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* recipientsField() const { return m_recipients; }
    QPushButton* kindButton(ScheduledTaskType type) const;
    QPushButton* rangeButton(const QString& range) const;
    QPushButton* recurringButton(bool recurring) const;
    QComboBox* repeatsBox() const { return m_repeats; }
    QCheckBox* formTick(const QString& formId) const;
    PickerRow* dateRow() const { return m_dateRow; }
    PickerRow* timeRow() const { return m_timeRow; }
    QLabel* previewLabel() const { return m_preview; }
    PosSwitch* emailSwitch() const { return m_emailSwitch; }
    PosSwitch* inAppSwitch() const { return m_inAppSwitch; }
    QPushButton* cancelScheduleButton() const { return m_cancelSchedule; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }

    // What the pickers give.
    void setDate(const QDate& day);
    void setSendTime(const QTime& time);

    // A press outside or Escape does not close it.
    void reject() override {}

private:
    void refresh();
    void showForms();
    void showFormsPart(QWidget* shown);
    void setupKind(QVBoxLayout* column);
    void setupSummary(QVBoxLayout* column);
    void setupForms(QVBoxLayout* column);
    void setupRecurrence(QVBoxLayout* column);
    void setupWhen(QVBoxLayout* column);
    void setupDelivery(QVBoxLayout* column);
    void setupFoot(QVBoxLayout* column);
    // A member coroutine keeps just the this pointer in its frame, so none of these three may
    // resume once the dialog is destroyed.
    QCoro::Task<void> save();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickTime();
    // ScheduleTaskScreenPort
    void setError(const std::optional<QString>& text) override;
    // Goes through done() because reject() is empty here: anything else meant to close the dialog
    // has to call done() or accept() as well.
    void closeSaved() override { done(QDialog::Accepted); }

    ProviderContainer& m_container;
    // Const, so an open dialog can't change from editing one task to creating another.
    const std::optional<ScheduledTask> m_editing;
    ScheduleTaskController m_controller;
    ScheduleDraft m_draft;
    std::optional<QString> m_error;

    // The raw widget pointers from here down are null until set, so the accessors above return
    // null before that. They don't delete what they point to.
    QLineEdit* m_name = nullptr;
    QPushButton* m_reminderKind = nullptr;
    QPushButton* m_summaryKind = nullptr;
    QWidget* m_summaryBox = nullptr;
    QPushButton* m_daily = nullptr;
    QPushButton* m_weekly = nullptr;
    QLabel* m_summaryNote = nullptr;
    QWidget* m_formsBox = nullptr;
    QWidget* m_formsLoading = nullptr;
    QLabel* m_formsError = nullptr;
    QLabel* m_noForms = nullptr;
    QWidget* m_formsList = nullptr;
    QScrollArea* m_formsScroll = nullptr;
    std::unique_ptr<KeyedWidgets<QCheckBox>> m_ticks;   // by form id
    QLabel* m_formsSummary = nullptr;
    QWidget* m_recurringBox = nullptr;
    QPushButton* m_recurringChoice = nullptr;
    QPushButton* m_oneOffChoice = nullptr;
    QWidget* m_repeatsBox = nullptr;
    QComboBox* m_repeats = nullptr;
    PickerRow* m_dateRow = nullptr;
    PickerRow* m_timeRow = nullptr;
    QLabel* m_preview = nullptr;
    PosSwitch* m_emailSwitch = nullptr;
    PosSwitch* m_inAppSwitch = nullptr;
    QWidget* m_recipientsBox = nullptr;
    QLineEdit* m_recipients = nullptr;
    QLabel* m_recipientsError = nullptr;
    QPushButton* m_cancelSchedule = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    ProviderConsumer m_consumer;
    // Add new fields above this one. Members are destroyed in reverse order of declaration, so a
    // field below it would be gone while the scope still exists.
    TaskScope m_tasks;  // last: goes first
};

// The editor for a new schedule with these forms ticked; true when one was saved.
QCoro::Task<bool> showCreateScheduleDialog(QWidget* context, ProviderContainer& container,
                                           QSet<QString> initialFormIds = {});
// The editor for `task`; true when it was saved or cancelled.
QCoro::Task<bool> showEditScheduleDialog(QWidget* context, ProviderContainer& container, ScheduledTask task);

}  // namespace brelvo
