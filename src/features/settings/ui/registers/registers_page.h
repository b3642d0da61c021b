#pragma once

// "Registers setup": the site's registers with this device's choice, on or off, the receipt
// printer and the live state of each card terminal; add, rename, delete, switch on or off, and
// the terminal setup from a row. Every change is a site write through the site service; a row is
// built again from the site read again only when what it shows changed.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/soon_call.h"
#include "features/payments/model/payment_api_config.h"
#include "features/settings/model/site.h"
#include "features/settings/services/registers_view.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brelvo {

class AppBarFrame;

// "Add Register": a trimmed, non-empty name is added once the dialog has closed.
QCoro::Task<void> showAddRegisterDialog(QWidget* context, ProviderContainer& container);
QCoro::Task<void> showRenameRegisterDialog(QWidget* context, ProviderContainer& container, Register till);
// Asks first; refuses the only register and an open one (its cash is still to be counted), and
// clears this device's choice when it was the register removed.
QCoro::Task<void> showDeleteRegisterDialog(QWidget* context, ProviderContainer& container, Register till);

// The printers that print the site's receipts, in the site's order.
QList<Printer> siteReceiptPrinters(const Site& site);
class RegistersPage : public QWidget {
    Q_OBJECT
public:
    explicit RegistersPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                           QWidget* parent = nullptr);
    ~RegistersPage() override;

    // The row of a register ("register-row-" and its id), none when not shown.
    QWidget* row(const QString& registerId) const;
    QWidget* addButton() const { return m_add; }

private:
    using ConfigValue = AsyncValue<std::optional<PaymentApiConfig>>;
    QWidget* setupList();
    QWidget* setupEmpty();
    void redraw();
    QWidget* buildRow(const RegisterRowLook& look);
    QWidget* buildRowMenu(const RegisterRowLook& look);
    void openTerminalSetup(const Register& till);
    void runRowMenu(const Register& till, const QString& choice, const QList<Printer>& receiptPrinters);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QWidget* m_add;
    QWidget* m_filled;
    QWidget* m_empty;
    std::unique_ptr<KeyedLooks<QWidget, RegisterRowLook>> m_rows;  // by register id
    std::map<QString, ProviderSubscription> m_configWatches;
    // Changes come in bursts (the site, then each terminal's settings) and from inside the
    // container's own notifications: one redraw after them.
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
