#pragma once

// A hub joins the site by the code on its sticker: the rule for a code, the registration of one
// (a pending activation the monitoring service pairs the hub by), and the hub dialog, which adds
// another hub or changes who gets a hub's alert e-mails. Writes go straight to the cloud table.

#include "base/async/task_scope.h"
#include "features/food_safety/model/sensor_records.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// None for a valid code (letters, digits, "_" and "-" once trimmed); else the field's message.
std::optional<QString> validateHubCode(const std::optional<QString>& text);

// Registers the trimmed code for the current site, then reloads the monitoring data. Without a
// site nothing is written; a failed write is raised.
QCoro::Task<void> addHub(ProviderContainer& container, QString code);

// What a failed hub write says: the table's refusal in its own words ("This hub is already being
// connected to another site", "This hub is no longer listed"), else "Could not save. Check your
// connection and try again."
QString hubSaveFailureText(const std::exception_ptr& failure);

// The hub code field: a QR-code icon in front, monospace text, no autocorrection.
QLineEdit* hubCodeField(const QString& key);
// A field's message under it, in the danger colour, hidden until `markField` gives it a text.
QLabel* fieldMessage(const QString& key);
// Shows `text` under the field and marks the field, or clears both for none.
void markField(QLineEdit* field, QLabel* message, const std::optional<QString>& text);

// "Add another hub" without a hub, "Hub settings" with one.
class DeviceFormDialog : public QDialog {
    Q_OBJECT
public:
    DeviceFormDialog(ProviderContainer& container, std::optional<DeviceRecord> device, QWidget* parent);

    bool isEditing() const { return m_device.has_value(); }
    // The registered code (adding) or the hub with its new recipients (settings), once saved.
    std::optional<QString> registeredCode() const { return m_registered; }
    std::optional<DeviceRecord> savedDevice() const { return m_saved; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString codeMessage() const;
    QString recipientsMessage() const;

    QLineEdit* codeField() const { return m_code; }
    QLineEdit* recipientsField() const { return m_recipients; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A press outside or Escape does not close it; only Cancel does.
    void reject() override {}

private:
    void setupCode(QVBoxLayout* column);
    void setupRecipients(QVBoxLayout* column);
    void setupActions(QHBoxLayout* actions);
    void refresh();
    bool check();
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    std::optional<DeviceRecord> m_device;
    std::optional<QString> m_registered;
    std::optional<DeviceRecord> m_saved;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLineEdit* m_code = nullptr;
    QLabel* m_codeError = nullptr;
    QLineEdit* m_recipients = nullptr;
    QLabel* m_recipientsError = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The registered code once the dialog closed after registering it; none when cancelled.
QCoro::Task<std::optional<QString>> showAddDeviceDialog(QWidget* context, ProviderContainer& container);
// The hub with its new recipients once saved; none when cancelled.
QCoro::Task<std::optional<DeviceRecord>> showEditDeviceDialog(QWidget* context, ProviderContainer& container,
                                                              DeviceRecord device);

}  // namespace brelvo
