#pragma once

// The whole application as the host starts it (`Startup` on the system clock, its own documents
// folder), against the local stack's shop: the sign-in service fake, DynamoDB Local behind a
// relay, moto and a loopback receipt printer. The end-to-end tests drive it only through its
// screens with Qt Test input; their waits run the event loop as the app's does.

#include "dynamo_table.h"
#include "fake_sign_in_service.h"
#include "log_capture.h"
#include "moto_bucket.h"
#include "peers.h"
#include "shop_seeds.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "app/startup.h"
#include "features/pos/model/cart.h"

#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace brelvo::test {

// Runs the event loop as the application's own would, deleting what was let go, until
// `condition` holds or the time passes.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

// An environment variable set for the test's length.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// One run of the local stack, as `scripts/run` starts it: fresh tables seeded with the shop,
// a sign-in service and a loopback printer of its own.
struct LocalStack {
    // What a till keeps of a run: the tables and buckets its settings name, and its session.
    struct Names {
        QString data, audit, bucket, backups;
        QJsonObject sessions;
    };
    explicit LocalStack(const QUrl& dynamo) : LocalStack(dynamo, nullptr) {}
    // The next run: `scripts/run` names the same tables, DynamoDB Local starts them empty, and
    // the sign-in service knows the sessions it handed out before.
    LocalStack(const QUrl& dynamo, const Names& again) : LocalStack(dynamo, &again) {}
    Names names() const { return {data.name(), audit.name(), bucket.name(), backups.name(), signIn.sessions()}; }

    TestTable data;
    TestTable audit;
    MotoBucket bucket;
    MotoBucket backups;
    RecordingTcpListener printer;
    devstack::ShopLogin login;
    devstack::SeededShop shop;
    FakeSignInService signIn;
    ScopedEnvironment authAt{"BRELVO_AUTH_ENDPOINT", signIn.baseAddress().toUtf8()};

private:
    LocalStack(const QUrl& dynamo, const Names* again);
};

class AppOnLocalStack : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the application as the host does over the device store in `documents`.
    void startApp();
    // Ends the application as quitting does; the device store stays.
    void stopApp();

    TestTable& data() const { return stack->data; }
    RecordingTcpListener& printer() const { return stack->printer; }
    const devstack::ShopLogin& login() const { return stack->login; }
    const devstack::SeededShop& shop() const { return stack->shop; }
    ProviderContainer& container() const { return *startup->container(); }
    QString location() const;

    template <typename W>
    W* shown() const
    {
        for (W* widget : window.findChildren<W*>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    template <typename W>
    W* waitForShown()
    {
        W* found = nullptr;
        waitFor([&] { return (found = shown<W>()) != nullptr; }, std::chrono::seconds(15));
        return found;
    }
    template <typename W = QWidget>
    W* waitForNamed(const QString& name)
    {
        W* found = nullptr;
        waitFor(
            [&] {
                found = nullptr;
                for (W* widget : window.findChildren<W*>(name))
                    if (widget->isVisible())
                        found = widget;
                return found != nullptr;
            },
            std::chrono::seconds(15));
        return found;
    }
    int visibleNamed(const QString& name) const;
    // Each step's picture: "<phase>_<n>_<step>.png"; none while the phase is empty (steps another
    // test already shows).
    void snap(const char* step);
    static void tap(QWidget* widget);

    Cart cart() const;
    // Two plain products: a tap adds each as a line of its own.
    QList<Product> plainProducts() const;

    // The order's item and its payment rows as DynamoDB Local holds them, read consistently.
    std::optional<QJsonObject> orderItem(const QString& cartId) const;
    QList<QJsonObject> paymentRows(const QString& cartId) const;
    int pendingChanges() const;

    // From the welcome screen to the choice of site.
    void signIn(const QString& email, const QString& password);
    void signInAndPickTheSite();
    void unlockWithThePin();
    // Taps each product's button; each adds a line of its own.
    void addProducts(const QList<Product>& products);
    // From the cart to the payment screen, opening the register with a $200 float when it asks.
    void goToPayment();
    // Opens a page from the menu, its group first when it is folded ("sales", "Laybys").
    void fromTheMenu(const QString& group, const QString& label);
    // Types `keys` on the payment screen's keypad and confirms them in cash; returns once the
    // payment is on the cart.
    void payCash(const QString& keys);
    // Once the last tender is done, the rest on the practice terminal, confirmed once it is paid.
    void payCard();

    // From before start-up: a normal start and sale print no warning and no error.
    LogCapture console;
    const QUrl dynamo = dynamoEndpoint();
    TcpRelay relay{dynamo.host(), static_cast<quint16>(dynamo.port())};
    std::unique_ptr<LocalStack> stack = std::make_unique<LocalStack>(dynamo);
    ScopedEnvironment dynamoAt{"BRELVO_DYNAMODB_ENDPOINT", relay.urlFor(dynamo).toString().toUtf8()};
    QTemporaryDir documents;
    QWidget window;
    std::unique_ptr<Startup> startup;
    QString m_phase = QStringLiteral("first_sale");
    int m_shots = 0;
};

}  // namespace brelvo::test
