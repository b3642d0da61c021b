#pragma once

// Every save and delete of a customer from the customer screens. Writes go straight to the
// cloud table, never to the offline queue: offline the save fails and staff type the name on
// the order instead.

#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_validator.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct CustomerEditState {
    enum class Kind { idle, busy, failed };
    Kind kind = Kind::idle;
    std::exception_ptr error{};   // with `failed` only

    bool isBusy() const { return kind == Kind::busy; }
};

// What a save changes. The name and the account flag always replace the stored ones; a field
// left none keeps the stored value.
struct CustomerSave {
    Customer customer{};  // as it was loaded, or made for an add
    bool adding = false;  // a customer not stored yet
    QString name{};
    bool accountEnabled = false;
    std::optional<QString> email{};
    std::optional<QString> phone{};
    std::optional<QString> notes{};
    std::optional<double> balance{};       // a value other than the loaded one books an override
    std::optional<double> creditLimit{};   // as typed: a positive limit is held negated
};

class CustomerEditController : public Notifier<CustomerEditState> {
public:
    static constexpr std::chrono::seconds writeLimit{15};
    static inline const QString offlineMessage =
        QStringLiteral("Can't save customers while offline. You can still type a name on the order.");

    // The saved customer, or none when the save failed (the state then holds why).
    QCoro::Task<std::optional<Customer>> upsertCustomer(CustomerSave save);
    // Whether the customer item was deleted; its ledger and cards stay. A customer whose account
    // holds a balance is not deleted.
    QCoro::Task<bool> deleteCustomer(Customer customer);

protected:
    CustomerEditState build(Ref& ref) override;

private:
    ProviderContainer* m_container = nullptr;
};

// Dropped once no page or dialog watches it; one instance serves a page and its dialog.
inline const NotifierProvider<CustomerEditController> customerEditControllerProvider{AutoDispose};
inline const Provider<CustomerValidator> customerValidatorProvider{[](Ref&) { return CustomerValidator{}; }};

}  // namespace brelvo
