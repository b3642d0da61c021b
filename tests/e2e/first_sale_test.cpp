// The first complete sale, end to end: the whole application as the host starts it, against the
// local stack's shop (the sign-in service fake, DynamoDB Local behind a relay, moto) and a
// loopback receipt printer, driven only through its screens with Qt Test input.

#include "dynamo_table.h"
#include "screen_check.h"
#include "fake_sign_in_service.h"
#include "log_capture.h"
#include "moto_bucket.h"
#include "peers.h"
#include "run_task.h"
#include "shop_seeds.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "app/startup.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/primary_button.h"
#include "base/async/start_detached.h"
#include "core/storage/local_database.h"
#include "core/sync/sync_coordinator.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "features/payments/ui/card_processing_panel.h"
#include "features/payments/ui/finalise_payment_dialog.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/payments/ui/payment_screen.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/cart_flight.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/product_button.h"
#include "features/settings/ui/site_select/site_select_screen.h"
#include "layout/router_view.h"
#include "routing/router.h"
#include "utils/dynamo_attributes.h"
#include "utils/error_handlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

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
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// One run of the local stack, as `scripts/run` starts it: fresh tables seeded with the shop,
// a sign-in service and a loopback printer of its own.
struct LocalStack {
    explicit LocalStack(const QUrl& dynamo)
    {
        const devstack::ShopCloud cloud{data.name(), audit.name(), bucket.name(), dynamo, test::motoEndpoint()};
        devstack::makeCloud(cloud);
        shop = test::runTask(devstack::seedShop(cloud, login, QStringLiteral("127.0.0.1:%1").arg(printer.port())),
                             std::chrono::seconds(60));
        devstack::seedSignIn(signIn, cloud, login, shop);
    }

    test::TestTable data;
    test::TestTable audit;
    test::MotoBucket bucket;
    test::RecordingTcpListener printer;
    devstack::ShopLogin login;
    devstack::SeededShop shop;
    test::FakeSignInService signIn;
    ScopedEnvironment authAt{"BRELVO_AUTH_ENDPOINT", signIn.baseAddress().toUtf8()};
};

class FirstSale : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(QStringLiteral(BRELVO_ARTIFACTS_DIR));
        LocalDatabase::resetForTests();
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        window.resize(1280, 800);
        (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(startApp());
    }
    void TearDown() override
    {
        stopApp();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
        PanelPrefs::setShared(nullptr);
    }
    // Starts the application as the host does over the device store in `documents`.
    void startApp()
    {
        auto* view = new QWidget(&window);
        view->setObjectName(QStringLiteral("engineView"));
        window.layout()->addWidget(view);
        startup = std::make_unique<Startup>(view);
        startDetached(startup->run());
        window.show();
        ASSERT_TRUE(waitFor([&] { return startup->finished(); }, std::chrono::seconds(30)));
    }
    // Ends the application as quitting does; the device store stays.
    void stopApp()
    {
        relay.restore();
        // The app's background work (the last prints and their audit events) goes on after a
        // sale; the container it reads must outlive it, so wait for the printer to go quiet.
        for (int quiet = 0, seen = -1; quiet < 3 && startup;) {
            const int now = printer().connectionCount();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
            QTest::qWait(150);
        }
        unregisterErrorHandlers();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        startup.reset();
        delete window.findChild<QWidget*>(QStringLiteral("engineView"), Qt::FindDirectChildrenOnly);
        LocalDatabase::resetForTests();
    }

    test::TestTable& data() const { return stack->data; }
    test::RecordingTcpListener& printer() const { return stack->printer; }
    const devstack::ShopLogin& login() const { return stack->login; }
    const devstack::SeededShop& shop() const { return stack->shop; }
    ProviderContainer& container() const { return *startup->container(); }
    QString location() const { return startup->root()->routerView()->router()->location(); }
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
    int visibleNamed(const QString& name) const
    {
        int count = 0;
        for (QWidget* widget : window.findChildren<QWidget*>(name))
            count += widget->isVisible() ? 1 : 0;
        return count;
    }
    // Each step's picture: "<phase>_<n>_<step>.png".
    void snap(const char* step)
    {
        QCoreApplication::processEvents();
        test::expectScreenshot(window, QStringLiteral("%1_%2_%3")
                                           .arg(m_phase)
                                           .arg(++m_shots, 2, 10, QLatin1Char('0'))
                                           .arg(QLatin1String(step)));
    }
    static void tap(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    Cart cart() const
    {
        const std::optional<Cart>* value = container().read(cartProvider).latestValue();
        return value && *value ? **value : Cart{};
    }
    // Two plain products: a tap adds each as a line of its own.
    QList<Product> plainProducts() const
    {
        QList<Product> plain;
        for (const Product& product : shop().products)
            if (product.options.isEmpty() && !product.hasSizes() && plain.size() < 2)
                plain << product;
        return plain;
    }

    // The order's item and its payment rows as DynamoDB Local holds them, read consistently.
    std::optional<QJsonObject> orderItem(const QString& cartId) const
    {
        const std::optional<QJsonObject> item = data().item("SITE#" + login().siteId, "ORDER#" + cartId);
        return item ? std::optional<QJsonObject>(ddbToJson(*item)) : std::nullopt;
    }
    QList<QJsonObject> paymentRows(const QString& cartId) const
    {
        const QJsonObject answer =
            test::dynamoCall(QStringLiteral("Query"),
                             {{"TableName", data().name()},
                              {"ConsistentRead", true},
                              {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :payment)"},
                              {"FilterExpression", "ordId = :order"},
                              {"ExpressionAttributeValues",
                               QJsonObject{{":pk", QJsonObject{{"S", "SITE#" + login().siteId}}},
                                           {":payment", QJsonObject{{"S", "PAYMENT#"}}},
                                           {":order", QJsonObject{{"S", cartId}}}}}});
        QList<QJsonObject> rows;
        for (const QJsonValue& item : answer.value("Items").toArray())
            rows << ddbToJson(item.toObject());
        return rows;
    }
    int pendingChanges() const
    {
        return static_cast<int>(container().read(syncCoordinatorProvider).getPending().size());
    }

    void signInAndPickTheSite();
    void unlockWithThePin();
    // Taps the products, sets the first line's quantity to two and goes to payment.
    void ringUp(const QList<Product>& products);
    // Pays `cash` in cash, then the rest on the practice terminal.
    void pay(const QString& cashKeys);

    // From before start-up: a normal start and sale print no warning and no error.
    test::LogCapture console;
    const QUrl dynamo = test::dynamoEndpoint();
    test::TcpRelay relay{dynamo.host(), static_cast<quint16>(dynamo.port())};
    std::unique_ptr<LocalStack> stack = std::make_unique<LocalStack>(dynamo);
    ScopedEnvironment dynamoAt{"BRELVO_DYNAMODB_ENDPOINT", relay.urlFor(dynamo).toString().toUtf8()};
    QTemporaryDir documents;
    QWidget window;
    std::unique_ptr<Startup> startup;
    QString m_phase = QStringLiteral("first_sale");
    int m_shots = 0;
};

void FirstSale::signInAndPickTheSite()
{
    ASSERT_EQ(location(), QStringLiteral("/welcome"));
    WelcomeScreen* welcome = waitForShown<WelcomeScreen>();
    ASSERT_NE(welcome, nullptr);
    snap("welcome");
    tap(welcome->doorsSignIn());
    QTest::keyClicks(welcome->emailText(), login().email);
    QTest::keyClicks(welcome->passwordText(), login().password);
    snap("sign_in");
    tap(welcome->mainButton());
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/selectSite"); }, std::chrono::seconds(15)))
        << location().toStdString();

    SiteSelectScreen* sites = waitForShown<SiteSelectScreen>();
    ASSERT_NE(sites, nullptr);
    ASSERT_TRUE(waitFor([&] { return sites->openButton(login().siteId) != nullptr; }));
    snap("choose_site");
    tap(sites->openButton(login().siteId));
}

void FirstSale::unlockWithThePin()
{
    ASSERT_TRUE(
        waitFor([&] { return location().startsWith(QStringLiteral("/selectStaff")); }, std::chrono::seconds(15)))
        << location().toStdString();
    PinCodeDialog* pad = waitForShown<PinCodeDialog>();
    ASSERT_NE(pad, nullptr);
    snap("staff_pin");
    for (QChar digit : login().staffPin)
        tap(pad->findChild<QAbstractButton*>(QStringLiteral("pin-key-") + digit));
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/"); }, std::chrono::seconds(15)))
        << location().toStdString();
}

void FirstSale::ringUp(const QList<Product>& products)
{
    for (const Product& product : products) {
        const qsizetype before = cart().items.size();
        tap(waitForNamed<ProductButton>(QStringLiteral("product-button-") + product.id));
        ASSERT_TRUE(waitFor([&] { return cart().items.size() == before + 1; }));
    }
    ASSERT_TRUE(waitFor([&] { return shown<CartFlightChip>() == nullptr; }));  // landed
    snap("two_products");

    const QString firstLine = cart().items.first().id.value_or(QString());
    tap(waitForNamed(QStringLiteral("cart-line-") + firstLine));
    CartLineDrawer* drawer = waitForShown<CartLineDrawer>();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(waitFor([&] { return drawer->graphicsEffect() == nullptr; }));  // faded in
    snap("line_drawer");
    tap(drawer->findChild<QToolButton*>(QStringLiteral("increment")));
    ASSERT_TRUE(waitFor([&] { return cart().items.first().quantity == 2; }));
    snap("quantity_two");
    // The totals are redrawn, not added to; the footer redraws after the cart's change settles.
    EXPECT_TRUE(waitFor([&] { return visibleNamed(QStringLiteral("cart-total")) == 1; }))
        << visibleNamed(QStringLiteral("cart-total"));
    tap(drawer->actionButton());                               // "Done"
    ASSERT_TRUE(waitFor([&] { return shown<CartLineDrawer>() == nullptr; }));

    tap(waitForNamed<QPushButton>(QStringLiteral("cart-pay-button")));
}

void FirstSale::pay(const QString& cashKeys)
{
    PaymentScreen* payment = waitForShown<PaymentScreen>();
    ASSERT_NE(payment, nullptr);
    snap("payment");
    for (QChar key : cashKeys)
        tap(payment->keyButton(key));
    tap(payment->tenderButton(QStringLiteral("Cash")));
    FinalisePaymentDialog* confirming = waitForShown<FinalisePaymentDialog>();
    ASSERT_NE(confirming, nullptr);
    snap("cash");
    tap(confirming->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName));
    ASSERT_TRUE(waitFor([&] { return cart().payments.size() == 1; }));

    ASSERT_TRUE(waitFor([&] { return !payment->isTenderBusy(); }));
    tap(payment->tenderButton(QStringLiteral("Card")));
    CardProcessingPanel* terminal = waitForShown<CardProcessingPanel>();
    ASSERT_NE(terminal, nullptr);
    snap("card");
    ASSERT_TRUE(waitFor([&] { return terminal->actionButton()->text() == QStringLiteral("PAID IN FULL"); }));
    snap("card_accepted");
    tap(terminal->actionButton());
}

// The sale's payments in DynamoDB Local, by type: exactly one cash and one card row.
void expectPaymentRows(const QList<QJsonObject>& rows, double cash, double card)
{
    ASSERT_EQ(rows.size(), 2);
    QHash<QString, double> amounts;
    for (const QJsonObject& row : rows)
        amounts.insert(row.value("type").toString(), row.value("amt").toDouble());
    EXPECT_EQ(amounts, (QHash<QString, double>{{"CASH", cash}, {"CARD", card}}));
}

TEST_F(FirstSale, FromSignInToAPrintedReceiptAndTheOrderInTheCloudThenASaleWhileTheCloudIsCut)
{
    const QList<Product> products = plainProducts();
    ASSERT_EQ(products.size(), 2);
    const double total = 2 * products[0].price.value_or(0) + products[1].price.value_or(0);
    ASSERT_GT(total, 10);
    const QByteArray totalText = QByteArray::number(total, 'f', 2);

    ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    ASSERT_NO_FATAL_FAILURE(unlockWithThePin());
    ASSERT_NO_FATAL_FAILURE(ringUp(products));
    OpenRegisterDialog* opening = waitForShown<OpenRegisterDialog>();
    ASSERT_NE(opening, nullptr);
    opening->amountField()->selectAll();
    QTest::keyClicks(opening->amountField(), QStringLiteral("200"));
    snap("open_register");
    tap(opening->openButton());
    const QString firstId = cart().id;
    ASSERT_NO_FATAL_FAILURE(pay(QStringLiteral("500")));
    ASSERT_TRUE(waitFor([&] { return cart().id != firstId; }, std::chrono::seconds(20)));
    snap("new_cart");
    EXPECT_TRUE(cart().items.isEmpty());
    EXPECT_TRUE(cart().payments.isEmpty());

    ASSERT_TRUE(waitFor([&] { return printer().received().contains(totalText); })) << printer().received().toStdString();
    for (const Product& product : products)
        EXPECT_TRUE(printer().received().contains(product.name.toUtf8())) << product.name.toStdString();
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(20))) << pendingChanges();
    const std::optional<QJsonObject> first = orderItem(firstId);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->value("total").toObject().value("paid").toDouble(), total);
    EXPECT_EQ(first->value("total").toObject().value("bal").toDouble(), 0);
    expectPaymentRows(paymentRows(firstId), 5, total - 5);
    EXPECT_EQ(console.problems(), QStringList()) << "a normal start and sale print no warning or error";

    // The register is open now; the cloud goes away until after the next payment.
    m_phase = QStringLiteral("offline_sale");
    printer().clear();
    relay.cut();
    ASSERT_NO_FATAL_FAILURE(ringUp(products));
    const QString secondId = cart().id;
    ASSERT_NO_FATAL_FAILURE(pay(QStringLiteral("1000")));
    ASSERT_TRUE(waitFor([&] { return cart().id != secondId; }, std::chrono::seconds(20)));
    snap("new_cart");
    EXPECT_TRUE(cart().items.isEmpty());
    ASSERT_TRUE(waitFor([&] { return printer().received().contains(totalText); })) << printer().received().toStdString();
    EXPECT_GT(pendingChanges(), 0);

    relay.restore();
    ASSERT_TRUE(waitFor([&] { return pendingChanges() == 0; }, std::chrono::seconds(60))) << pendingChanges();
    snap("back_online");
    const std::optional<QJsonObject> second = orderItem(secondId);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->value("total").toObject().value("paid").toDouble(), total);
    // The kitchen docket printed while the cloud was away: its copy went with the queued order.
    EXPECT_EQ(second->value("kit").toArray().size(), 2);
    expectPaymentRows(paymentRows(secondId), 10, total - 10);
    expectPaymentRows(paymentRows(firstId), 5, total - 5);
}

}  // namespace
