#pragma once

// What the profile form and its page work out: each field's problem as typed, the save the
// typed fields make, the page's body from the customer's read, and the sentence of a failed save.
// The save itself is the edit controller's.

#include "core/connectivity/staff_sentence.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_validator.h"
#include "features/customers/services/customers/customer_edit_controller.h"
#include "features/customers/services/record_page_view.h"
#include "utils/log_categories.h"

#include <QString>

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

}  // namespace brelvo
