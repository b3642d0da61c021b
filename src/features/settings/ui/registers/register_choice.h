#pragma once

// Which register this device sells as: the choice from the till's app bar, and the
// confirmation that moves the device. Only this device changes; the site record is not written.

#include "base/di/provider_container.h"
#include "features/print/model/printer_device.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace brelvo {

// "Switch this device to": one option per register, the current one marked "Now".
class RegisterChoiceDialog : public QDialog {
    Q_OBJECT
public:
    RegisterChoiceDialog(const QList<Register>& registers, const std::optional<QString>& currentId, QWidget* parent);

    // The option of a register, named "register-" and its id.
    QPushButton* option(const QString& registerId) const;
    const std::optional<Register>& chosen() const { return m_chosen; }

private:
    std::optional<Register> m_chosen;
};

// The confirmation's text: receipts, card terminal, cash, and that other devices stay.
QString switchThisDeviceText(const Register& till, const QList<PrinterDevice>& receiptPrinters);

// Offers the registers to sell on; a register other than the current one goes on to the
// confirmation.
QCoro::Task<void> pickRegisterToSellAs(QWidget* context, ProviderContainer& container);
// Explains what selling as `till` means here and, once confirmed, makes this device sell as it.
QCoro::Task<void> switchThisDevice(QWidget* context, ProviderContainer& container, Register till);

}  // namespace brelvo
