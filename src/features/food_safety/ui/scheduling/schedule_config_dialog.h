#pragma once

// "Schedule setup": the site's default reminder recipients, the default hour reminders fall due
// and the site's time zone, written straight to the cloud table.

#include "base/async/task_scope.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PickerRow;
class ProviderContainer;

// The zones offered: the usual thirteen and `current`, once each, in text order.
QStringList scheduleTimezones(const QString& current);

class ScheduleConfigDialog : public QDialog {
    Q_OBJECT
public:
    // `config` none: the signed-in user's country gives the start (as already loaded).
    ScheduleConfigDialog(ProviderContainer& container, std::optional<ScheduleConfig> config, QWidget* parent);

    bool saved() const { return m_saved; }
    QString timezone() const { return m_timezone; }
    int sendHour() const { return m_sendHour; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString recipientsMessage() const;

    QLineEdit* recipientsField() const { return m_recipients; }
    QComboBox* timezoneBox() const { return m_zones; }
    PickerRow* timeRow() const { return m_timeRow; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void setSendTime(const QTime& time);
    void reject() override {}

private:
    void setupRecipients(QVBoxLayout* column, const QString& emails);
    void setupSendTime(QVBoxLayout* column);
    void setupError(QVBoxLayout* column);
    void setupActions(QHBoxLayout* actions);
    void refresh();
    QCoro::Task<void> save();
    QCoro::Task<void> pickTime();

    ProviderContainer& m_container;
    int m_sendHour = 6;
    QString m_timezone;
    bool m_saving = false;
    bool m_saved = false;
    std::optional<QString> m_error;
    QWidget* m_recipientsBox = nullptr;
    QLineEdit* m_recipients = nullptr;
    QLabel* m_recipientsError = nullptr;
    PickerRow* m_timeRow = nullptr;
    QComboBox* m_zones = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// True when the settings were saved.
QCoro::Task<bool> showEditScheduleConfigDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<ScheduleConfig> config);

}  // namespace brelvo
