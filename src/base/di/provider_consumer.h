#pragma once

#include "provider_container.h"

#include <vector>

namespace brelvo {

// A widget's subscriptions. Keep it as a member of the widget: the subscriptions end when the
// widget is destroyed, so a closed screen is never refreshed.
//   m_consumer.watch(cartProvider, [this](const Cart& cart) { showCart(cart); });
class ProviderConsumer {
public:
    explicit ProviderConsumer(ProviderContainer& container) : m_container(container) {}

    ProviderContainer& container() const { return m_container; }

    // Calls `refresh` with the current value at once and again on every change.
    template <typename P, typename F>
    void watch(const P& provider, F refresh)
    {
        m_subscriptions.push_back(m_container.listen(provider, refresh));
        refresh(m_container.read(provider));
    }

    // Ends every subscription, for a widget that is about to be shown other data.
    void clear() { m_subscriptions.clear(); }

private:
    ProviderContainer& m_container;
    std::vector<ProviderSubscription> m_subscriptions;
};

}  // namespace brelvo
