/*
 * Drives the whole app through its own widgets against local tables, buckets and a test printer.
 * LocalStack creates and seeds the cloud side, then startApp runs the app in a child of the test
 * window. The step methods follow a sale in order: sign in, pick the site, enter the PIN, add
 * products, go to payment, pay. Each waits for the screen it needs, because the app works
 * asynchronously while the event loop turns. Results are read from the app's container or, past
 * the app, straight from the table.
 */
#include "app_on_stack.h"

#include "run_task.h"
#include "screen_check.h"

#include "base/async/start_detached.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/primary_button.h"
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
#include "features/pos/ui/product_button.h"
#include "features/settings/ui/site_select/site_select_screen.h"
#include "layout/router_view.h"
#include "routing/router.h"
#include "utils/dynamo_attributes.h"
#include "utils/error_handlers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo::test {

// The old state is read in the initializers, before the body overwrites it. Whether the variable
// was set is kept apart from its value, since qgetenv gives an empty array both for an unset
// variable and for an empty one.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(name, value);
}

// A variable that was not set before is removed again, not left behind empty.
ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

// Without earlier names the stack makes new tables and buckets; with them it takes up the ones
// named, so a second stack can go on with the data of a first.
LocalStack::LocalStack(const QUrl& dynamo, const Names* again)
    : data(again ? TestTable::named(again->data) : TestTable()),
      audit(again ? TestTable::named(again->audit) : TestTable()),
      bucket(again ? MotoBucket::named(again->bucket) : MotoBucket()),
      backups(again ? MotoBucket::named(again->backups) : MotoBucket())
{
    const devstack::ShopCloud cloud{data.name(), audit.name(), bucket.name(), backups.name(), dynamo, motoEndpoint()};
    devstack::makeCloud(cloud);
    // The shop is seeded with the address of this stack's printer, so the printer must have its
    // port by now. The sign-in data needs the seeded shop and therefore comes after it.
    shop = runTask(devstack::seedShop(cloud, login, QStringLiteral("127.0.0.1:%1").arg(printer.port())),
                   std::chrono::seconds(60));
    devstack::seedSignIn(signIn, cloud, login, shop);
    if (again)
        signIn.keepSessions(again->sessions);
}

// The documents directory is redirected before the app starts, so that its database lands in the
// test's own folder. The fixed window size keeps screenshots comparable. A fatal failure inside
// startApp only leaves that method, hence the wrapping assertion.
void AppOnLocalStack::SetUp()
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    LocalDatabase::resetForTests();
    LocalDatabase::setDocumentsDirectoryOverride(documents.path());
    window.resize(1280, 800);
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    ASSERT_NO_FATAL_FAILURE(startApp());
}

// The app is stopped first, while its redirected directory is still in force.
void AppOnLocalStack::TearDown()
{
    stopApp();
    LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    PanelPrefs::setShared(nullptr);
}

// Can be called again after stopApp to imitate a restart, as each start gets a new view. The
// view's object name is what stopApp finds it by.
void AppOnLocalStack::startApp()
{
    auto* view = new QWidget(&window);
    view->setObjectName(QStringLiteral("engineView"));
    window.layout()->addWidget(view);
    startup = std::make_unique<Startup>(view);
    // The startup runs on by itself; waitFor below turns the event loop until it reports that it
    // has finished.
    startDetached(startup->run());
    window.show();
    ASSERT_TRUE(waitFor([&] { return startup->finished(); }, std::chrono::seconds(30)));
}

void AppOnLocalStack::stopApp()
{
    relay.restore();
    // The app's background work (the last prints and their audit events) goes on after a
    // sale; the container it reads must outlive it, so wait for the printer to go quiet.
    for (int quiet = 0, seen = -1; quiet < 3 && startup;) {
        // Three unchanged counts in a row mean quiet. Since seen begins at -1, the first reading
        // never counts: readings 2, 2, 2, 2 end the loop after four waits of 150 ms, and a new
        // connection starts the count again. Without a running app the loop is skipped.
        const int now = printer().connectionCount();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
        QTest::qWait(150);
    }
    unregisterErrorHandlers();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The startup was built on the view, so it goes before the view is deleted. Deleting is
    // harmless when no view is found, and the database is reset only once nothing uses it.
    startup.reset();
    delete window.findChild<QWidget*>(QStringLiteral("engineView"), Qt::FindDirectChildrenOnly);
    LocalDatabase::resetForTests();
}

QString AppOnLocalStack::location() const
{
    return startup->root()->routerView()->router()->location();
}

// Qt counts a widget as visible only if its parents are shown too, so those on a hidden page are
// left out.
int AppOnLocalStack::visibleNamed(const QString& name) const
{
    int count = 0;
    for (QWidget* widget : window.findChildren<QWidget*>(name))
        count += widget->isVisible() ? 1 : 0;
    return count;
}

// Pending events are handled even when no picture is taken. Without a phase there are no
// screenshots; with phase "sale" and no shots so far, the step "welcome" gives "sale_01_welcome".
void AppOnLocalStack::snap(const char* step)
{
    QCoreApplication::processEvents();
    if (m_phase.isEmpty())
        return;
    expectScreenshot(
        window,
        QStringLiteral("%1_%2_%3").arg(m_phase).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(QLatin1String(step)));
}

// A null widget, such as the result of a wait that ran out, becomes a test failure here and not a
// crash. The assertion leaves only this method, so the caller goes on.
void AppOnLocalStack::tap(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// No value yet and a value holding no cart both read as an empty cart, so callers can count its
// items at any time.
Cart AppOnLocalStack::cart() const
{
    const std::optional<Cart>* value = container().read(cartProvider).latestValue();
    return value && *value ? **value : Cart{};
}

// The first two products, at most, that have neither options nor sizes. addProducts expects a
// single tap to add a line, which leaves no room for a choice.
QList<Product> AppOnLocalStack::plainProducts() const
{
    QList<Product> plain;
    for (const Product& product : shop().products)
        if (product.options.isEmpty() && !product.hasSizes() && plain.size() < 2)
            plain << product;
    return plain;
}

// Asks the table and not the app, so it shows what has really reached the cloud.
std::optional<QJsonObject> AppOnLocalStack::orderItem(const QString& cartId) const
{
    const std::optional<QJsonObject> item = data().item("SITE#" + login().siteId, "ORDER#" + cartId);
    return item ? std::optional<QJsonObject>(ddbToJson(*item)) : std::nullopt;
}

// The order's id is not part of the key, so the query takes the site's payments by key prefix and
// filters on ordId. The consistent read sees payments written just before.
QList<QJsonObject> AppOnLocalStack::paymentRows(const QString& cartId) const
{
    const QJsonObject answer =
        dynamoCall(QStringLiteral("Query"),
                   {{"TableName", data().name()},
                    {"ConsistentRead", true},
                    {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :payment)"},
                    {"FilterExpression", "ordId = :order"},
                    {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#" + login().siteId}}},
                                                              {":payment", QJsonObject{{"S", "PAYMENT#"}}},
                                                              {":order", QJsonObject{{"S", cartId}}}}}});
    QList<QJsonObject> rows;
    for (const QJsonValue& item : answer.value("Items").toArray())
        rows << ddbToJson(item.toObject());
    return rows;
}

int AppOnLocalStack::pendingChanges() const
{
    return static_cast<int>(container().read(syncCoordinatorProvider).getPending().size());
}

// Must start on the welcome page, and returns once the site choice is reached. The sign-in door is
// tapped before the fields are typed into.
void AppOnLocalStack::signIn(const QString& email, const QString& password)
{
    ASSERT_EQ(location(), QStringLiteral("/welcome"));
    WelcomeScreen* welcome = waitForShown<WelcomeScreen>();
    ASSERT_NE(welcome, nullptr);
    snap("welcome");
    tap(welcome->doorsSignIn());
    QTest::keyClicks(welcome->emailText(), email);
    QTest::keyClicks(welcome->passwordText(), password);
    snap("sign_in");
    tap(welcome->mainButton());
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/selectSite"); }, std::chrono::seconds(15)))
        << location().toStdString();
}

void AppOnLocalStack::signInAndPickTheSite()
{
    ASSERT_NO_FATAL_FAILURE(signIn(login().email, login().password));
    SiteSelectScreen* sites = waitForShown<SiteSelectScreen>();
    ASSERT_NE(sites, nullptr);
    // The screen can be up before its list of sites is filled; until then there is no button for
    // the site.
    ASSERT_TRUE(waitFor([&] { return sites->openButton(login().siteId) != nullptr; }));
    snap("choose_site");
    tap(sites->openButton(login().siteId));
}

void AppOnLocalStack::unlockWithThePin()
{
    // The step before ends with a tap and doesn't wait for its effect, so the wait is here. Only
    // the start of the path is compared, as more may follow it.
    ASSERT_TRUE(
        waitFor([&] { return location().startsWith(QStringLiteral("/selectStaff")); }, std::chrono::seconds(15)))
        << location().toStdString();
    PinCodeDialog* pad = waitForShown<PinCodeDialog>();
    ASSERT_NE(pad, nullptr);
    snap("staff_pin");
    // Every digit has a key of its own, named after it: "pin-key-4" for 4.
    for (QChar digit : login().staffPin)
        tap(pad->findChild<QAbstractButton*>(QStringLiteral("pin-key-") + digit));
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/"); }, std::chrono::seconds(15)))
        << location().toStdString();
}

// Waits until the cart has one more line before the next tap, so that each product is counted
// against a settled cart.
void AppOnLocalStack::addProducts(const QList<Product>& products)
{
    for (const Product& product : products) {
        const qsizetype before = cart().items.size();
        tap(waitForNamed<ProductButton>(QStringLiteral("product-button-") + product.id));
        ASSERT_TRUE(waitFor([&] { return cart().items.size() == before + 1; }));
    }
}

void AppOnLocalStack::goToPayment()
{
    ASSERT_TRUE(waitFor([&] { return shown<CartFlightChip>() == nullptr; }));  // landed
    tap(waitForNamed<QPushButton>(QStringLiteral("cart-pay-button")));
    // Either the register must be opened first or the payment screen comes at once, so both are
    // waited for and only the dialog needs an answer.
    ASSERT_TRUE(waitFor([&] { return shown<OpenRegisterDialog>() || shown<PaymentScreen>(); }));
    if (OpenRegisterDialog* opening = shown<OpenRegisterDialog>()) {
        // The text is selected first, so that typing 200 replaces any amount already there and
        // isn't added to it.
        opening->amountField()->selectAll();
        QTest::keyClicks(opening->amountField(), QStringLiteral("200"));
        tap(opening->openButton());
    }
    ASSERT_NE(waitForShown<PaymentScreen>(), nullptr);
}

void AppOnLocalStack::fromTheMenu(const QString& group, const QString& label)
{
    tap(waitForNamed<QToolButton>(QStringLiteral("appBarMenu")));
    const QString row = QStringLiteral("menu-%1-%2").arg(group, label);
    // The group is tapped only if the row has not shown within two seconds. Tapping without
    // looking could fold a group that was already open.
    if (!waitFor([&] { return visibleNamed(row) > 0; }, std::chrono::seconds(2)))
        tap(waitForNamed(QStringLiteral("menu-group-") + group));
    tap(waitForNamed<QAbstractButton>(row));
}

void AppOnLocalStack::payCash(const QString& keys)
{
    PaymentScreen* payment = waitForShown<PaymentScreen>();
    ASSERT_NE(payment, nullptr);
    snap("payment");
    // Counted before the payment, so the method also works for the second part of a split bill.
    const qsizetype before = cart().payments.size();
    for (QChar key : keys)
        tap(payment->keyButton(key));
    // The amount is keyed in before the tender is chosen. The payment counts only after the
    // confirming dialog, so the cart is watched after that tap.
    tap(payment->tenderButton(QStringLiteral("Cash")));
    FinalisePaymentDialog* confirming = waitForShown<FinalisePaymentDialog>();
    ASSERT_NE(confirming, nullptr);
    snap("cash");
    tap(confirming->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName));
    ASSERT_TRUE(waitFor([&] { return cart().payments.size() == before + 1; }));
}

void AppOnLocalStack::payCard()
{
    PaymentScreen* payment = waitForShown<PaymentScreen>();
    ASSERT_NE(payment, nullptr);
    // An earlier payment may still be under way, so the tender buttons must be free before Card is
    // tapped.
    ASSERT_TRUE(waitFor([&] { return !payment->isTenderBusy(); }));
    tap(payment->tenderButton(QStringLiteral("Card")));
    CardProcessingPanel* terminal = waitForShown<CardProcessingPanel>();
    ASSERT_NE(terminal, nullptr);
    snap("card");
    // The button's text tells when the terminal has accepted the card. The method returns right
    // after tapping it, without waiting for the cart, so a caller that needs the payment recorded
    // must wait for it.
    ASSERT_TRUE(waitFor([&] { return terminal->actionButton()->text() == QStringLiteral("PAID IN FULL"); }));
    snap("card_accepted");
    tap(terminal->actionButton());
}

}  // namespace brelvo::test
