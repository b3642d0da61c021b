#pragma once

// The one place staff type a customer's contact details: the profile editor page, and the dialog
// the till's customer field and the lay-by dialog open to add a customer or fix a phone on the spot.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/customers/model/customer.h"
#include "features/customers/services/customers/customer_profile_view.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace brelvo {

class AppBarFrame;

enum class CustomerProfileField { name, phone, email };

class CustomerProfileForm : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Customer customer{};
        CustomerProfileField autofocusField = CustomerProfileField::name;
        // When given the phone is required, and this is said for an empty one.
        std::optional<QString> phoneRequiredMessage{};
        QWidget* footer = nullptr;   // under the fields; the form takes it
        bool adding = false;         // the customer is made by this form, not stored yet
    };

    CustomerProfileForm(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);

    // Checks every field and shows its message; true when all pass.
    bool validate();
    // The saved customer; none when a field is invalid or the save failed.
    QCoro::Task<std::optional<Customer>> submit();
    // Puts the keyboard focus on the first field.
    void focusFirstField();

    const Customer& customer() const { return m_customer; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* emailField() const { return m_email; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // The message under a field; hidden while the field passes.
    QLabel* messageOf(CustomerProfileField field) const;

private:
    CustomerProfileTyped typed() const;

    ProviderContainer& m_container;
    Customer m_customer;
    CustomerProfileField m_autofocus;
    std::optional<QString> m_phoneRequired;
    bool m_adding;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QPlainTextEdit* m_notes;
    QLabel* m_nameMessage;
    QLabel* m_phoneMessage;
    QLabel* m_emailMessage;
};

// The profile editor: with no id it adds a customer ("New customer"), with one it edits it.
class CustomerEditProfileScreen : public QWidget, private CustomerProfilePageScreenPort {
    Q_OBJECT
public:
    CustomerEditProfileScreen(ProviderContainer& container, std::optional<QString> customerId,
                              std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~CustomerEditProfileScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    // None until the customer is loaded.
    CustomerProfileForm* form() const { return m_form; }
    // What the body shows: "loading", "error", "missing", "busy" or "form".
    QString shownBody() const;

    // What closes the page once saved; the router's pop unless a caller sets its own.
    void setCloser(std::function<void()> close) { m_close = std::move(close); }

    QCoro::Task<void> submit();
    QCoro::Task<void> deleteCustomer();

private:
    void showLoaded(const std::optional<Customer>& customer);
    void showBusy(bool busy);
    void showMessage(QWidget* body, const QString& name);
    QCoro::Task<void> refuseAccountDelete() override;
    QCoro::Task<std::optional<bool>> confirmDelete() override;
    void leave(std::optional<QString> said) override;

    ProviderContainer& m_container;
    bool m_adding;
    CustomerProfilePageController m_controller;
    AppBarFrame* m_bar;
    QPushButton* m_save;
    QStackedWidget* m_bodies;
    QWidget* m_formPage = nullptr;
    QWidget* m_busy;
    CustomerProfileForm* m_form = nullptr;
    QPushButton* m_delete = nullptr;
    std::function<void()> m_close;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// The dialog form; its answer is the saved customer, none when cancelled. Taps beside it do not
// close it.
class CustomerQuickEditDialog : public QDialog {
    Q_OBJECT
public:
    CustomerQuickEditDialog(ProviderContainer& container, const QString& title, CustomerProfileForm::Inputs inputs,
                            QWidget* parent);
    ~CustomerQuickEditDialog() override;

    CustomerProfileForm* form() const { return m_form; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    std::optional<Customer> saved() const { return m_saved; }

    QCoro::Task<void> submit();
    void reject() override;

private:
    void showBusy(bool busy);

    CustomerProfileForm* m_form;
    QPushButton* m_save;
    QPushButton* m_cancel;
    std::optional<Customer> m_saved;
    bool m_busy = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;
};

QCoro::Task<std::optional<Customer>> showCustomerQuickEditDialog(ProviderContainer& container, QWidget* context,
                                                                 CustomerProfileField autofocusField, Customer customer,
                                                                 std::optional<QString> phoneRequiredMessage,
                                                                 QString title, bool adding = false);

// Shows the controller's failures as the "Error" alert over `screen` while it stands.
void alertOnCustomerEditFailure(ProviderConsumer& consumer, QWidget* screen, TaskScope& tasks);
// The page's content at the usual width, scrolling down.
QScrollArea* customerPageScroll(QWidget* content, const QString& name);
// What an edit page shows: "form", "busy" (saving), "loading", or the name its message carries.
QString customerPageShows(const QStackedWidget* bodies, const QWidget* form, const QWidget* spinner, bool loaded);
// Closes the page on top, out of the running step.
void closeCustomerPage(ProviderContainer& container);

}  // namespace brelvo
