#pragma once

// Starting a payment onto a customer's account: a fresh sale on the till with the customer
// attached and one "Account Credit" line, prefilled with what the customer owes, which the till
// then opens so staff type the amount paid. The sale itself is the till's ordinary work.

#include "base/di/provider.h"
#include "features/customers/model/customer.h"
#include "features/pos/model/cart_item.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ProviderContainer;

// What the account payment asks of the till's cart service, which stands above the customers.
// Filled by the till's module; the plain defaults refuse, as no till is within reach.
struct AccountPaymentTill {
    std::function<QCoro::Task<void>()> startNewCart;
    std::function<QCoro::Task<void>(Customer customer)> setCustomer;
    std::function<QCoro::Task<void>(CartItem line)> addItem;

    static AccountPaymentTill defaults();
};

inline const Provider<AccountPaymentTill> accountPaymentTillProvider{
    [](Ref&) { return AccountPaymentTill::defaults(); }};

class CustomerAccountService {
public:
    explicit CustomerAccountService(ProviderContainer& container) : m_container(container) {}

    // The account payment line as the current cart holds it. Fails with "Customer account is not
    // enabled" before touching the till, and "Failed to add item to cart" when the line is not
    // found after adding it.
    QCoro::Task<CartItem> createAccountPaymentCart(Customer customer);

    // The "Account Credit" line for a customer: the owed amount as its one option, or no option
    // for a customer who owes nothing.
    static CartItem accountPaymentLine(const Customer& customer, QString lineId);

private:
    ProviderContainer& m_container;
};

inline const Provider<CustomerAccountService> customerAccountServiceProvider{
    [](Ref& ref) { return CustomerAccountService(ref.container()); }};

}  // namespace brelvo
