/*
 * Puts a ProviderConsumer inside a QLabel and checks that provider changes reach the text and that
 * destroying the label ends its subscription.
 */
#include "base/di/notifier_provider.h"
#include "base/di/provider_consumer.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

class CartTotal : public Notifier<int> {
public:
    void add(int cents) { setState(state() + cents); }

protected:
    int build(Ref&) override { return 0; }
};

const NotifierProvider<CartTotal> cartTotalProvider{AutoDispose};

class TotalLabel : public QLabel {
public:
    explicit TotalLabel(ProviderContainer& container) : m_consumer(container)
    {
        // The callback runs once right here with the current total, so the label shows "0" before
        // any change and add(250) brings refreshes to 2. It captures this, so the subscription
        // must not outlive the label.
        m_consumer.watch(cartTotalProvider, [this](int cents) {
            setText(QString::number(cents));
            ++refreshes;
        });
    }
    int refreshes = 0;

private:
    ProviderConsumer m_consumer;
};

TEST(ProviderConsumer, RefreshesTheWidgetAndEndsWithIt)
{
    ProviderContainer container;
    auto label = std::make_unique<TotalLabel>(container);
    EXPECT_EQ(label->text(), "0");

    container.read(cartTotalProvider.notifier()).add(250);
    EXPECT_EQ(label->text(), "250");
    EXPECT_EQ(label->refreshes, 2);

    label.reset();
    // The widget held the only subscription, so the auto-dispose total went with it.
    EXPECT_FALSE(container.exists(cartTotalProvider));
}

}  // namespace
