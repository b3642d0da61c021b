#pragma once

// What the profile form and its page work out: each field's problem as typed, the save the
// typed fields make, the page's body from the customer's read, the sentence of a failed save, and
// the page's save and delete behind `CustomerProfilePageScreenPort`. The writes themselves are
// the edit controller's.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "core/connectivity/staff_sentence.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_validator.h"
#include "features/customers/services/customers/customer_edit_controller.h"
#include "features/customers/services/record_page_view.h"
#include "utils/log_categories.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The form's fields as typed.
struct CustomerProfileTyped {
    QString name{};
    QString phone{};
    QString email{};
    QString notes{};
};

// A message under each field that does not pass; none under one that does.
struct CustomerProfileChecks {
    std::optional<QString> name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};

    bool passes() const { return !name && !phone && !email; }

    // `phoneRequired`, when given, is said for an empty phone.
    static CustomerProfileChecks of(const CustomerProfileTyped& typed, const std::optional<QString>& phoneRequired,
                                    const CustomerValidator& validator)
    {
        return {.name = validator.nameValidator(typed.name),
                .phone = phoneRequired && typed.phone.trimmed().isEmpty() ? phoneRequired
                                                                          : validator.phoneValidator(typed.phone),
                .email = validator.emailValidator(typed.email)};
    }
    bool operator==(const CustomerProfileChecks&) const = default;
};

// As typed: the record leaves blank fields out. The account stays as it is: a profile save never
// moves a balance.
inline CustomerSave customerProfileSave(const Customer& loaded, bool adding, const CustomerProfileTyped& typed)
{
    return CustomerSave{.customer = loaded,
                        .adding = adding,
                        .name = typed.name,
                        .accountEnabled = loaded.accountEnabled,
                        .email = typed.email,
                        .phone = typed.phone,
                        .notes = typed.notes};
}

// The edit page's body: the form once the customer is read, or why not.
inline RecordPageView<Customer> customerProfilePageView(const AsyncValue<std::optional<Customer>>& read)
{
    return RecordPageView<Customer>::of(read, QStringLiteral("Couldn't load the customer."),
                                        QStringLiteral("Customer not found"));
}

// What the "Error" alert says of a save or a delete that failed.
inline QString customerEditFailureSentence(const CustomerEditState& state)
{
    return staffSentence(state.error, QStringLiteral("Couldn't change the customer."), lcCustomers());
}

// What the profile page's controller asks of the page it serves.
class CustomerProfilePageScreenPort {
public:
    virtual ~CustomerProfilePageScreenPort() = default;
    // A customer with a charge account is deleted from its account page, never from here.
    virtual QCoro::Task<void> refuseAccountDelete() = 0;
    // Whether to delete; none when the page went while asking.
    virtual QCoro::Task<std::optional<bool>> confirmDelete() = 0;
    // The save or the delete landed: the page says `said`, when there is something to say, and closes.
    virtual void leave(std::optional<QString> said) = 0;
};

// The profile page's save and delete: one at a time, and the page left once, after one landed.
class CustomerProfilePageController {
public:
    CustomerProfilePageController(ProviderContainer& container, bool adding, CustomerProfilePageScreenPort& page)
        : m_container(container), m_adding(adding), m_page(page)
    {
    }

    bool isClosing() const { return m_closing; }
    bool canSave() const { return !m_closing && !m_container.read(customerEditControllerProvider).isBusy(); }

    // The form's save as it runs (its field checks first): none leaves the page as it is. After
    // `alive` is cancelled (the page went) nothing more is touched.
    QCoro::Task<void> save(QCoro::Task<std::optional<Customer>> submitting, CancellationToken alive)
    {
        const std::optional<Customer> saved = co_await std::move(submitting);
        if (!saved || !alive || m_closing)
            co_return;
        m_closing = true;
        m_page.leave(m_adding ? QStringLiteral("Contact added") : QStringLiteral("Contact updated"));
    }

    QCoro::Task<void> remove(Customer customer, CancellationToken alive)
    {
        if (m_closing)
            co_return;
        CustomerProfilePageScreenPort& page = m_page;
        if (customer.accountEnabled) {
            co_await page.refuseAccountDelete();
            co_return;
        }
        const std::optional<bool> answer = co_await page.confirmDelete();
        if (answer != true || !alive)
            co_return;
        ProviderContainer& container = m_container;
        const bool deleted =
            co_await container.read(customerEditControllerProvider.notifier()).deleteCustomer(customer);
        if (!deleted || !alive)
            co_return;
        m_closing = true;
        m_page.leave(std::nullopt);
    }

private:
    ProviderContainer& m_container;
    bool m_adding;
    CustomerProfilePageScreenPort& m_page;
    bool m_closing = false;
};

}  // namespace brelvo
