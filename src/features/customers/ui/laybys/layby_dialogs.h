#pragma once

// The payment screen's layby dialogs: turning the till's current cart into a layby for a
// customer with a phone number, and what a layby stands at after a payment on its order.

#include "base/async/task_scope.h"
#include "core/theme/text_role.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/customers/services/laybys/layby_create_controller.h"
#include "features/pos/model/cart.h"
#include "utils/currency_formatter.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

class CustomerField;
class ProviderContainer;
struct SetupDialogFrame;

// Puts `icon` before the dialog's title.
void addTitleIcon(const SetupDialogFrame& frame, QWidget* icon);
// A rounded panel washed in the tone by the theme, named `name`.
QFrame* laybyPanel(TextTone tone, const QString& name);

// The cart's first lines as the dialog lists them ("2 x Blue jumper - $45.00"), and the line
// after them when there are more ("+ 2 more items...").
QStringList laybyCartLines(const Cart& cart, const CurrencyFormatter& money);
std::optional<QString> laybyMoreLines(const Cart& cart);

class LaybyCreateDialog : public QDialog, private LaybyCreateScreenPort {
    Q_OBJECT
public:
    static inline const QString phoneRequired = QStringLiteral("Required for a layby");

    LaybyCreateDialog(ProviderContainer& container, Cart cart, QWidget* parent);
    ~LaybyCreateDialog() override;

    const std::optional<Layby>& created() const { return m_controller.state().layby; }
    const std::optional<Customer>& customer() const { return m_controller.state().customer; }
    bool creating() const { return m_controller.state().creating; }
    QString errorText() const;
    CustomerField* customerField() const { return m_field; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* fixContactButton() const { return m_fix; }
    QPushButton* addPhoneButton() const { return m_addPhone; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* printButton() const { return m_print; }

    QCoro::Task<void> createLayby();
    QCoro::Task<void> selectCustomer(std::optional<Customer> customer);
    QCoro::Task<void> fixCustomer(bool retry = true);

    void reject() override;

private:
    void setupCustomer(QVBoxLayout* form);
    void setupItems(QVBoxLayout* form);
    void setupNotes(QVBoxLayout* form);
    void setupSuccess(QVBoxLayout* lines);
    void setupActions(const SetupDialogFrame& frame);
    void redraw() override;
    QCoro::Task<std::optional<Customer>> editContact(Customer contact) override;

    ProviderContainer& m_container;
    LaybyCreateController m_controller;
    QLabel* m_title = nullptr;
    QWidget* m_check = nullptr;
    QWidget* m_form;
    QWidget* m_success;
    CustomerField* m_field = nullptr;
    QLabel* m_searchHint;
    QWidget* m_customerRow;
    QLabel* m_customerName;
    QLabel* m_customerPhone;
    QPushButton* m_editContact;
    QWidget* m_noPhone;
    QPushButton* m_addPhone;
    QWidget* m_errorBox;
    QLabel* m_errorLabel;
    QPushButton* m_fix;
    QLabel* m_createdReference = nullptr;
    QLabel* m_createdCustomer = nullptr;
    QLabel* m_createdTotal = nullptr;
    QLabel* m_createdBalance = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_create;
    QPushButton* m_close;
    QPushButton* m_print;
    TaskScope m_tasks;  // last: goes first
};

// The created layby, or none when cancelled; a tap outside does not close it.
QCoro::Task<std::optional<Layby>> showLaybyCreateDialog(ProviderContainer& container, QWidget* context, Cart cart);

class LaybyPaymentSummaryDialog : public QDialog {
    Q_OBJECT
public:
    LaybyPaymentSummaryDialog(ProviderContainer& container, const Cart& cart, QWidget* parent);
    bool paidInFull() const { return m_paidInFull; }
    QPushButton* doneButton() const { return m_done; }

private:
    bool m_paidInFull;
    QPushButton* m_done;
};

QCoro::Task<void> showLaybyPaymentSummaryDialog(ProviderContainer& container, QWidget* context, Cart cart);

}  // namespace brelvo
