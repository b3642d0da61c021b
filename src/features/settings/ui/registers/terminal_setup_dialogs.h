#pragma once

// Connecting a register to its card terminal, or disconnecting it: the provider choice, then one
// dialog per provider (Windcave, Verifone, Smartpay, the practice terminal). A configured
// register's dialog shows what is stored, read-only, with "Disconnect".

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_container.h"
#include "features/payments/model/payment_api_config.h"
#include "features/settings/model/site.h"
#include "features/settings/services/terminal_setup_view.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class PrimaryButton;

class TerminalSetupDialog : public QDialog {
    Q_OBJECT
public:
    using Provider = TerminalProvider;

    TerminalSetupDialog(ProviderContainer& container, Provider provider, Site site, Register till,
                        std::optional<PaymentApiConfig> config, QWidget* parent);

    // A tap outside does not close it; only "Cancel" does.
    void reject() override {}

    bool configured() const { return m_config.has_value(); }
    // The text field of a key: "hitUserId", "hitKey", "stationId", "merchantName", "merchantId",
    // "serial", "registerName", "pairingCode"; none when this dialog has no such field.
    QLineEdit* field(const QString& key) const;
    // The check's message under a field; empty while it passes.
    QString fieldError(const QString& key) const;
    QToolButton* eyeButton() const { return m_eye; }
    QComboBox* resultChoice() const { return m_result; }
    PrimaryButton* primaryButton() const { return m_primary; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    struct Field {
        QString key;
        QLineEdit* edit = nullptr;
        QLabel* error = nullptr;
    };
    void setupParts(QVBoxLayout* content);
    void addEye(QVBoxLayout* content, QLineEdit* key);
    void setupResults(QVBoxLayout* content, const QString& label);
    QLineEdit* addField(QLayout* layout, const QString& key, const QString& label, const QString& hint,
                        const QString& text, bool readOnly);
    bool checkFields();
    void press();
    QCoro::Task<void> run();

    ProviderContainer& m_container;
    Provider m_provider;
    Site m_site;
    Register m_till;
    std::optional<PaymentApiConfig> m_config;
    TerminalSetupView m_view;
    QList<Field> m_fields;
    QToolButton* m_eye = nullptr;
    QComboBox* m_result = nullptr;
    PrimaryButton* m_primary = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
    // The set-up runs in the app's scope; this one's token tells it whether the dialog still stands.
    TaskScope m_standing;  // last: goes first
};

// "Select Payment Provider": the provider name chosen, none when cancelled.
QCoro::Task<std::optional<QString>> selectPaymentProvider(QWidget* context);

// From a row of the registers page, with the row's configuration value.
QCoro::Task<void> paymentConfigDialog(QWidget* context, ProviderContainer& container, Site site, Register till,
                                      AsyncValue<std::optional<PaymentApiConfig>> value);

// For other screens: reads the register's configuration itself, and has the terminal status
// worked out again when it is over.
QCoro::Task<void> showTerminalSetup(QWidget* context, ProviderContainer& container, Register till);

}  // namespace brelvo
