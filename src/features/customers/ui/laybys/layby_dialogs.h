#pragma once

// The payment screen's layby dialogs: turning the till's current cart into a layby for a
// customer with a phone number, and what a layby stands at after a payment on its order.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "core/theme/text_role.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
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

class LaybyCreateDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString phoneRequired = QStringLiteral("Required for a layby");

    LaybyCreateDialog(ProviderContainer& container, Cart cart, QWidget* parent);
    ~LaybyCreateDialog() override;

    const std::optional<Layby>& created() const { return m_layby; }
    const std::optional<Customer>& customer() const { return m_customer; }
    bool creating() const { return m_creating; }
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
    void setupActions(const SetupDialogFrame& frame);
    void refresh();
    void showCustomer();
    QCoro::Task<void> readCurrentCustomer();

    ProviderContainer& m_container;
    Cart m_cart;
    std::optional<Customer> m_customer;
    std::optional<Customer> m_stored;   // the attached customer's record, once read
    std::optional<Layby> m_layby;
    bool m_creating = false;
    bool m_phoneProblem = false;
    QString m_error;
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
    QVBoxLayout* m_successLines;
    QPushButton* m_cancel;
    QPushButton* m_create;
    QPushButton* m_close;
    QPushButton* m_print;
    ProviderConsumer m_consumer;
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
