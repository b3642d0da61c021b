#pragma once

// Turning the till's cart into a layby: the customer it is for (read again, as a layby needs a
// phone number), the way to fix the contact when it has none, and the layby made and linked to
// the cart. Widget-free: the dialog renders `view()` and answers through `LaybyCreateScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/layby.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/services/laybys/layby_service.h"
#include "features/pos/model/cart.h"
#include "utils/currency_formatter.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

struct LaybyCreateState {
    std::optional<Customer> customer{};  // the cart's
    std::optional<Customer> stored{};    // its record, once read
    std::optional<Layby> layby{};        // made
    bool creating = false;
    bool phoneProblem = false;  // refused for want of a phone number
    QString error{};
};

// What the dialog says of the layby it made.
struct LaybyCreatedLines {
    QString reference;
    QString customer;
    QString total;
    QString balance;
    bool operator==(const LaybyCreatedLines&) const = default;
};

struct LaybyCreateView {
    QString title = QStringLiteral("Create Layby");
    QString findHint = QStringLiteral("Find a customer");
    bool searchHint = true;                 // how to find one, until there is one
    std::optional<QString> customerName{};  // the customer's row
    QString phone{};                        // under the name, once read
    bool noPhone = false;                   // the record read has none
    bool contactEnabled = true;             // editing the contact and adding a phone
    QString error{};
    bool fixShown = false;
    bool cancelEnabled = true;
    bool createEnabled = false;
    bool busy = false;
    std::optional<LaybyCreatedLines> created{};

    static LaybyCreateView of(const LaybyCreateState& state, const CurrencyFormatter& money)
    {
        LaybyCreateView view;
        if (const std::optional<Layby>& layby = state.layby) {
            view.title = QStringLiteral("Layby Created");
            view.created =
                LaybyCreatedLines{.reference = layby->reference(),
                                  .customer = QStringLiteral("Customer: ") + layby->customerName,
                                  .total = QStringLiteral("Total: ") + money.format(layby->totalAmount),
                                  .balance = QStringLiteral("Balance: ") + money.format(layby->amountRemaining())};
        }
        const QString phone = state.stored ? state.stored->phone.value_or(QString()).trimmed() : QString();
        if (state.customer) {
            view.findHint = QStringLiteral("Find a different customer");
            view.customerName = state.customer->name;
            view.phone = phone;
            view.noPhone = state.stored && phone.isEmpty();
        }
        view.searchHint = !state.customer;
        view.contactEnabled = !state.creating;
        view.error = state.error;
        view.fixShown = state.phoneProblem && state.customer;
        view.cancelEnabled = !state.creating;
        view.createEnabled = !state.creating && state.customer;
        view.busy = state.creating;
        return view;
    }
    bool operator==(const LaybyCreateView&) const = default;
};

// What the controller asks of the dialog it serves.
class LaybyCreateScreenPort {
public:
    virtual ~LaybyCreateScreenPort() = default;
    virtual void redraw() = 0;
    // The contact as edited to give it a phone number; none when left unchanged.
    virtual QCoro::Task<std::optional<Customer>> editContact(Customer contact) = 0;
};

class LaybyCreateController {
public:
    LaybyCreateController(ProviderContainer& container, Cart cart, LaybyCreateScreenPort& screen)
        : m_container(container), m_cart(std::move(cart)), m_screen(screen), m_consumer(container)
    {
        m_state.customer = m_cart.account;
    }

    const Cart& cart() const { return m_cart; }
    const LaybyCreateState& state() const { return m_state; }
    LaybyCreateView view() const { return LaybyCreateView::of(m_state, m_container.read(currencyFormatterProvider)); }

    // Reads the cart's customer's record, and the customer the till holds now, which may have
    // changed since the dialog was asked for. After `alive` is cancelled nothing more is touched.
    QCoro::Task<void> open(CancellationToken alive)
    {
        watchCustomer();
        ProviderContainer& container = m_container;
        std::optional<Cart> live;
        try {
            live = co_await container.read(laybyOrdersProvider).currentCart();
        } catch (...) {
        }
        if (alive.isCancelled() || !live || live->id != m_cart.id)
            co_return;
        if (live->account != m_state.customer) {
            m_state.customer = live->account;
            watchCustomer();
            m_screen.redraw();
        }
    }

    QCoro::Task<void> createLayby(CancellationToken alive)
    {
        if (!m_state.customer || m_state.creating)
            co_return;
        m_state.creating = true;
        m_state.error.clear();
        m_state.phoneProblem = false;
        m_screen.redraw();
        ProviderContainer& container = m_container;
        const Cart cart = m_cart;
        const Customer customer = *m_state.customer;
        std::optional<Layby> made;
        std::exception_ptr failure;
        try {
            const Layby layby = co_await container.read(laybyServiceProvider).createLayby(cart, customer);
            co_await container.read(laybyOrdersProvider).linkCurrentCart(layby.id);
            made = layby;
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.isCancelled())
            co_return;
        m_state.creating = false;
        if (made) {
            m_state.layby = made;
        } else {
            try {
                std::rethrow_exception(failure);
            } catch (const LaybyValidationException& refused) {
                m_state.error = refused.userMessage();
                m_state.phoneProblem = m_state.error.contains(QStringLiteral("phone number"));
            } catch (...) {
                m_state.error = failureAfterLead(QStringLiteral("Failed to create layby: "), failure);
            }
        }
        m_screen.redraw();
    }

    // Puts `customer` on the till's cart and on the layby to be.
    QCoro::Task<void> selectCustomer(std::optional<Customer> customer, CancellationToken alive)
    {
        if (!customer)
            co_return;
        ProviderContainer& container = m_container;
        co_await container.read(laybyOrdersProvider).setCurrentCustomer(*customer);
        if (alive.isCancelled())
            co_return;
        m_state.customer = Customer{.id = customer->id, .name = customer->name};
        m_state.error.clear();
        m_state.phoneProblem = false;
        watchCustomer();
        m_screen.redraw();
    }

    // The contact edited from its stored record; with `retry` the layby is asked for again.
    QCoro::Task<void> fixCustomer(bool retry, CancellationToken alive)
    {
        if (!m_state.customer)
            co_return;
        ProviderContainer& container = m_container;
        LaybyCreateScreenPort& screen = m_screen;
        const Customer attached = *m_state.customer;
        std::optional<Customer> stored;
        try {
            stored = co_await container.read(customersRemoteRepositoryProvider).fetchCustomer(attached.id);
        } catch (...) {
        }
        if (alive.isCancelled())
            co_return;
        const std::optional<Customer> edited = co_await screen.editContact(stored.value_or(attached));
        if (!edited || alive.isCancelled())
            co_return;
        container.invalidate(customerFutureProvider(edited->id));
        co_await selectCustomer(*edited, alive);
        if (retry && !alive.isCancelled())
            co_await createLayby(alive);
    }

private:
    void watchCustomer()
    {
        m_state.stored.reset();
        m_consumer.clear();
        if (!m_state.customer)
            return;
        const QString id = m_state.customer->id;
        m_consumer.watch(customerFutureProvider(id), [this, id](const AsyncValue<std::optional<Customer>>& value) {
            if (!m_state.customer || m_state.customer->id != id)
                return;
            if (const std::optional<Customer>* read = value.valueOrNull())
                m_state.stored = read->value_or(Customer{});
            m_screen.redraw();
        });
    }

    ProviderContainer& m_container;
    Cart m_cart;
    LaybyCreateScreenPort& m_screen;
    LaybyCreateState m_state;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
