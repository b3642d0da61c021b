/*
 * Puts an account payment on the till: it starts a new cart, sets the customer, adds one line
 * under a fresh id, then reads the cart back and returns the line with that id. The till is
 * reached through functions taken from a provider, whose defaults all throw, so the flow works
 * only once they are replaced.
 */
#include "features/customers/services/customers/customer_account_service.h"

#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/products/model/system_products.h"
#include "utils/id_gen.h"

namespace brelvo {

namespace {

QCoro::Task<void> accountTillRefuses()
{
    throw AppException(QStringLiteral("The till is not available here."));
    // Never reached, but it makes the function a coroutine, so the exception is held in the task
    // and comes out where that is awaited.
    co_return;
}

}  // namespace

AccountPaymentTill AccountPaymentTill::defaults()
{
    return AccountPaymentTill{
        .startNewCart = [] { return accountTillRefuses(); },
        .setCustomer = [](Customer) { return accountTillRefuses(); },
        .addItem = [](CartItem) { return accountTillRefuses(); },
    };
}

CartItem CustomerAccountService::accountPaymentLine(const Customer& customer, QString lineId)
{
    const Product product = SystemProducts::accountCredit();
    const double balance = customer.balance.value_or(0);
    // A negative balance is debt: -12.5 gives 12.5 owed. Credit, zero or no balance gives 0 and a
    // line without an option.
    const double owed = balance < 0 ? -balance : 0;
    CartItem line{.id = std::move(lineId),
                  .productId = product.id,
                  .productType = product.type,
                  .name = product.name,
                  .basePrice = product.price,
                  .discountType = DiscountType::percent,
                  .quantity = 1};
    if (owed > 0 && !product.options.isEmpty()) {
        const ProductOption& option = product.options.first();
        line.options.append(CartItemOption{.id = option.id, .name = option.name, .price = owed});
    }
    // Computed last, when the base price, quantity and option are all on the line.
    line.price = line.totalPrice();
    return line;
}

QCoro::Task<CartItem> CustomerAccountService::createAccountPaymentCart(Customer customer)
{
    if (!customer.accountEnabled)
        throw AppException(QStringLiteral("Customer account is not enabled"));
    ProviderContainer& container = m_container;
    const AccountPaymentTill till = container.read(accountPaymentTillProvider);
    // The new cart comes first so that the customer and the line are put on it.
    co_await till.startNewCart();
    co_await till.setCustomer(customer);
    const CartItem line = accountPaymentLine(customer, idGen8());
    co_await till.addItem(line);
    const Cart cart = co_await container.read(currentCartLocalRepositoryProvider).fetchCart();
    // Returns the cart's own copy, not the line built above.
    for (const CartItem& item : cart.items)
        if (item.id == line.id)
            co_return item;
    throw AppException(QStringLiteral("Failed to add item to cart"));
}

}  // namespace brelvo
