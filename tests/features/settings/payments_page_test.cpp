// The payments history: the day bar steps by the calendar over clock changes (Pacific/Auckland),
// the day's payments and one payment's details, opening a payment by its id among the last
// seven days, and pictures of the list and the details in both looks and widths.

#include "features/settings/site_page_fixture.h"
#include "right_edge.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/wrap_anywhere_label.h"
#include "exceptions/app_exception.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/payments_list_provider.h"
#include "utils/dynamo_service.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/ui/history/payments_page.h"
#include "routing/area_go_from.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace brelvo;

namespace payments_page_test_cases {

const QTimeZone kAuckland("Pacific/Auckland");

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kAuckland);
}

// Every payment made here belongs to r1, the one till of the site and the one register the
// replaced payments list answers for.
CartPayment payment(const QString& id, const QString& timestamp, std::optional<PaymentType> type,
                    std::optional<double> amount)
{
    CartPayment made;
    made.id = id;
    made.timestamp = timestamp;
    made.type = type;
    made.amount = amount;
    made.registerId = "r1";
    return made;
}

TEST(PaymentsDays, StepByTheCalendarOverClockChanges)
{
    // From the midnight after a 23-hour day, 24 hours back would land on Sat 28 Sep at 23:00.
    EXPECT_EQ(paymentsDayMoved(local(2024, 9, 30), -1), local(2024, 9, 29));
    // Checks the zone data and not the page: without a clock change on that weekend, the line
    // above would pass with plain 24-hour steps too.
    EXPECT_EQ(local(2024, 9, 30).addSecs(-24 * 3600).date(), QDate(2024, 9, 28));
    // Over a 25-hour day 24 hours on would stay on Sun 7 Apr at 23:00.
    EXPECT_EQ(paymentsDayMoved(local(2024, 4, 7), 1), local(2024, 4, 8));
    EXPECT_EQ(local(2024, 4, 7).addSecs(24 * 3600).date(), QDate(2024, 4, 7));
    EXPECT_EQ(paymentTitle(payment("p", "", std::nullopt, 1)), "Unknown Payment");
    EXPECT_EQ(paymentTitle(payment("p", "", PaymentType::card, 1)), "CARD Payment");
}

// Fixes today at Thursday 3 October 2024 in Auckland, soon after the clocks went forward on 29
// September. The payments come from the stored list and not the table, so a test sets stored and
// failing and then moves the day.
class PaymentsPages : public test::SitePageTest {
protected:
    void SetUp() override
    {
        cloud.clock.setTimeZone(kAuckland);
        cloud.clock.setNow(local(2024, 10, 3, 15, 30));
        Register till;
        till.id = "r1";
        // The spaces around the name are there to be trimmed: the page's register line is expected
        // to read "Front counter".
        till.name = "  Front counter ";
        site.registers = {till};
    }
    PaymentsPage* start(std::optional<QString> id = std::nullopt)
    {
        startContainer({
            paymentsListFutureProvider.overrideWith([this](Ref&, const PaymentsRange& range) -> QCoro::Task<QList<CartPayment>> {
                // Counted before the failure below, so a day that cannot be read counts as a read
                // too.
                ++reads;
                if (failing.contains(range.start.date()))
                    throw AppException(QStringLiteral("The payments could not be read"));
                QList<CartPayment> day;
                if (range.registerId != "r1")
                    co_return day;
                // Gives payments only for a range that starts and ends on the same date. A range
                // reaching into a second day returns nothing, so a wrong end shows up as an empty
                // list. The date beside the payment decides its day, not its timestamp.
                for (const auto& [date, each] : stored)
                    if (date == range.start.date() && range.end.date() == date)
                        day.append(each);
                co_return day;
            }),
            areaGoFromProvider.overrideWith([this](Ref&) {
                return AreaGoFrom([this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters&) {
                    went.append(name);
                });
            }),
            // The till's side of the order link: the cloud out of reach, the device's copies.
            localEventLogProvider.overrideWithValue(log),
            currentCartLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<CurrentCartLocalRepository>(*database, cloud.clock); }),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(cloud.clock, database.get()); }),
            dynamoServiceProvider.overrideWith([](Ref&) {
                return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                     [] { return QStringLiteral("nowhere"); });
            }),
        });
        return show<PaymentsPage>([id](ProviderContainer& c) { return new PaymentsPage(c, id); });
    }
    PaymentsPage* payments() const { return static_cast<PaymentsPage*>(page.get()); }
    // Sets the day through the provider that the chevrons also move, so the page has to follow it.
    void setDay(const QDateTime& day) { container->read(paymentsDateProvider.notifier()).set(day); }
    // Gives empty text when the row or its label is missing, so a failed lookup shows as a wrong
    // text and not as a crash.
    QString rowText(const QString& id, const char* name) const
    {
        QWidget* row = payments()->row(id);
        auto* label = row ? row->findChild<QLabel*>(QString::fromUtf8(name)) : nullptr;
        return label ? label->text() : QString();
    }

    // The order matters: the folder must exist before the database opens its file there, and the
    // database before the event log that works on it.
    QTemporaryDir folder;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(folder.filePath("local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, cloud.clock);
    QList<std::pair<QDate, CartPayment>> stored;
    QSet<QDate> failing;
    QStringList went;
    int reads = 0;
};

TEST_F(PaymentsPages, TheChevronsStepByCalendarDaysAndNextStopsAtToday)
{
    start();
    EXPECT_EQ(payments()->dayButton()->text(), "Thu, 03 Oct 2024");
    // The page opens on today, and there is no later day to step to.
    EXPECT_FALSE(payments()->nextButton()->isEnabled());
    EXPECT_EQ(payments()->registerLine(), "Front counter");

    setDay(local(2024, 9, 30));
    ASSERT_TRUE(test::waitUntil([&] { return payments()->dayButton()->text() == "Mon, 30 Sep 2024"; }));
    EXPECT_TRUE(payments()->nextButton()->isEnabled());
    // The step back from 30 September crosses the 23-hour day, where 24 hours would land on the
    // 28th.
    payments()->previousButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return payments()->dayButton()->text() == "Sun, 29 Sep 2024"; }));
    EXPECT_EQ(container->read(paymentsDateProvider).date(), QDate(2024, 9, 29));

    setDay(local(2024, 4, 7));
    // Clicked without waiting for the label, so the step has to start from the day just set. It
    // crosses the 25-hour day, where 24 hours would stay on 7 April.
    payments()->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return payments()->dayButton()->text() == "Mon, 08 Apr 2024"; }));

    setDay(local(2024, 10, 2));
    payments()->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return payments()->dayButton()->text() == "Thu, 03 Oct 2024"; }));
    // The step from 2 October reaches today, and the button goes off again.
    EXPECT_FALSE(payments()->nextButton()->isEnabled());
}

TEST_F(PaymentsPages, TheDaysPaymentsAndOnesDetails)
{
    CartPayment card = payment("p2", "2024-10-03T12:05:00.000+13:00", PaymentType::card, 24.5);
    card.received = 25;
    card.cardFee = 0.5;
    card.orderId = "o-77";
    card.transactionId = "T-1";
    // Taken on a till in Perth: the time it recorded shows, not the Auckland equivalent.
    const CartPayment perth = payment("p1", "2024-10-03T09:15:00.000+08:00", std::nullopt, std::nullopt);
    // The list keeps the order it is given, with the later payment first.
    stored = {{QDate(2024, 10, 3), card}, {QDate(2024, 10, 3), perth}};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return payments()->listedIds() == QStringList({"p2", "p1"}); }));
    EXPECT_EQ(rowText("p2", "payment-title"), "CARD Payment");
    EXPECT_EQ(rowText("p2", "payment-time"), "12:05");
    EXPECT_EQ(rowText("p2", "payment-amount"), "$24.50");
    EXPECT_EQ(rowText("p1", "payment-title"), "Unknown Payment");
    // 09:15 in Perth is 14:15 in Auckland on that day, so showing 14:15 would mean the time had
    // been converted.
    EXPECT_EQ(rowText("p1", "payment-time"), "09:15");
    EXPECT_EQ(rowText("p1", "payment-amount"), "$0.00");

    // Choosing a payment redraws its row alone: the other row stays the same widget.
    QWidget* perthRow = payments()->row("p1");
    QTest::mouseClick(payments()->row("p2"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !payments()->detailRows().isEmpty(); }));
    // Compares the widget's address, which would change if the whole list were built again.
    EXPECT_EQ(payments()->row("p1"), perthRow);
    EXPECT_TRUE(payments()->row("p2")->property("selected").toBool());
    const QList<std::pair<QString, QString>> expected{
        {"ID", "p2"},         {"Type", "CARD"}, {"Amount", "$24.50"}, {"Received", "$25.00"}, {"Card Fee", "$0.50"},
        {"Date", "Thu, 03 Oct 2024, 12:05"}, {"Order", "o-77"}, {"Register ID", "r1"}, {"Transaction ID", "T-1"}};
    EXPECT_EQ(payments()->detailRows(), expected);
    ASSERT_NE(payments()->orderLink(), nullptr);

    QTest::mouseClick(payments()->row("p1"), Qt::LeftButton);
    // The details are already filled from the first payment, so waiting for any rows would pass at
    // once. The type is what tells the second payment from the first.
    ASSERT_TRUE(test::waitUntil([&] { return payments()->detailRows().value(1).second == "Unknown"; }));
    EXPECT_EQ(payments()->detailRows().value(2), (std::pair<QString, QString>("Amount", "$0.00")));
    // The payment has no order id, so the link of the payment chosen before must be gone.
    EXPECT_EQ(payments()->orderLink(), nullptr);
    page->findChild<QToolButton*>("detail-close")->click();
    // Closing the details goes to the payments route. It is the one entry, so choosing the two
    // payments did not navigate.
    EXPECT_EQ(went, QStringList({"payments"}));

    // Another day: nothing, then a failure in place of the list with the day bar still there.
    setDay(local(2024, 10, 1));
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QLabel*>("payments-empty") != nullptr; }));
    EXPECT_EQ(page->findChild<QLabel*>("payments-empty")->text(), "No payments found");
    // Set before the click, because the step back from 1 October starts the read of this day.
    failing.insert(QDate(2024, 9, 30));
    payments()->previousButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return page->findChild<AsyncDataViewBase*>("payments-view")->shows() == AsyncDataViewBase::Shows::error;
    }));
    // A failed day must not trap the user: the day bar still lets them move on to another.
    EXPECT_TRUE(payments()->previousButton()->isEnabled());
}

TEST_F(PaymentsPages, TheOrderLinkOpensItsOrderAsTheCurrentCartAndThenTheOrders)
{
    Cart order;
    order.id = QStringLiteral("20241003120100#o1");
    order.timestamp = QStringLiteral("2024-10-03T12:01:00.000+13:00");
    order.customer = QStringLiteral("Mere");
    CartPayment card = payment("p2", "2024-10-03T12:05:00.000+13:00", PaymentType::card, 24.5);
    card.orderId = order.id;
    stored = {{QDate(2024, 10, 3), card}};
    start();
    // The cloud cannot be reached in this test, so the order has to come from the device's cache.
    // It is put there after start(), which creates the container that holds the cache.
    test::runTask(container->read(ordersLocalCacheProvider).put("s1", order));
    ASSERT_TRUE(test::waitUntil([&] { return payments()->listedIds() == QStringList({"p2"}); }));
    QTest::mouseClick(payments()->row("p2"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return payments()->orderLink() != nullptr; }));
    payments()->orderLink()->click();
    ASSERT_TRUE(test::waitUntil([&] { return went.contains("carts"); }, std::chrono::seconds(15)));
    EXPECT_EQ(went, QStringList({"carts"}));
    // Read as soon as the route is recorded, so the order must already be the current cart before
    // the page navigates.
    const Cart current = test::runTask(container->read(currentCartLocalRepositoryProvider).fetchCart());
    EXPECT_EQ(current.id, order.id);
    EXPECT_EQ(current.customer, order.customer);
}

TEST_F(PaymentsPages, APaymentIsOpenedByItsIdAmongTheLastSevenDays)
{
    // The seven days run from 3 October back to 27 September. The payment of 30 September is
    // inside them, and the one of 26 September falls just outside. Its offset is +12:00 because it
    // was taken before the clocks changed.
    stored = {{QDate(2024, 9, 30), payment("p-old3", "2024-09-30T10:00:00.000+13:00", PaymentType::cash, 5)},
              {QDate(2024, 9, 26), payment("p-old7", "2024-09-26T10:00:00.000+12:00", PaymentType::cash, 7)}};
    failing.insert(QDate(2024, 10, 2));   // a day that cannot be read is skipped
    start(QStringLiteral("p-old3"));
    // Finding the payment moves the day bar and the list to its day as well as opening its
    // details.
    ASSERT_TRUE(test::waitUntil([&] { return payments()->dayButton()->text() == "Mon, 30 Sep 2024"; }));
    ASSERT_TRUE(test::waitUntil([&] { return payments()->detailRows().value(0).second == "p-old3"; }));
    ASSERT_TRUE(test::waitUntil([&] { return payments()->listedIds() == QStringList({"p-old3"}); }));

    // Taken down from the page to the container that it uses. The counter goes back to 0, so it
    // counts the second page's reads alone.
    page.reset();
    siteKept = {};
    container.reset();
    reads = 0;
    start(QStringLiteral("p-old7"));
    ASSERT_TRUE(test::waitUntil([&] { return reads >= 8; }));
    // The search has had its reads by now. The extra 200 ms let a late result arrive, which would
    // wrongly move the day or open the details.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(payments()->dayButton()->text(), "Thu, 03 Oct 2024");
    EXPECT_TRUE(payments()->detailRows().isEmpty());
}

TEST_F(PaymentsPages, PicturesOfThePaymentsHistory)
{
    CartPayment card = payment("20241003120500#p0000002#pi_3QpLm8AbCdEfGh12IjKlMnOpQrStUv", "2024-10-03T12:05:00.000+13:00", PaymentType::card, 24.5);
    card.received = 25;
    card.cardFee = 0.5;
    card.orderId = "20241003120100#o1";
    stored = {{QDate(2024, 10, 3), card},
              {QDate(2024, 10, 3), payment("20241003094500#p0000001", "2024-10-03T09:45:00.000+13:00", PaymentType::cash, 8.4)},
              {QDate(2024, 10, 3), payment("20241003081000#p0000000", "2024-10-03T08:10:00.000+13:00", PaymentType::account, 12)}};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return payments()->listedIds().size() == 3; }));
    pictures("payments_history", 800, [&] { EXPECT_EQ(rowText(card.id, "payment-amount"), "$24.50"); });
    QTest::mouseClick(payments()->row(card.id), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !payments()->detailRows().isEmpty(); }));
    const auto panelMotion = [&] {   // the side panel's motion runs on the clock's frames
        // Thirty frames of 16 ms move the clock on by 480 ms, and the short wait after each lets
        // the event loop handle that frame before the next.
        for (int frame = 0; frame < 30; ++frame) {
            cloud.clock.advance(std::chrono::milliseconds(16));
            QTest::qWait(1);
        }
    };
    pictures(
        "payments_history_detail", 800,
        [&] {
            EXPECT_EQ(payments()->detailRows().value(2).second, "$24.50");
            // The id, one word wider than the panel's value column, breaks inside the word.
            EXPECT_EQ(payments()->detailRows().value(0).second, card.id);
            // Lists what is cut off at the right edge of the page. It must be empty at each width,
            // even with the long id.
            EXPECT_EQ(test::cutAtTheRight(*page), QStringList());
            const QList<WrapAnywhereLabel*> values = page->findChildren<WrapAnywhereLabel*>();
            // An assert, because first() must not be called on an empty list. The id's label is
            // the first one, and more than one line shows that it wrapped.
            ASSERT_FALSE(values.isEmpty());
            EXPECT_GT(values.first()->lineCount(), 1) << page->width();
        },
        panelMotion);
}

}  // namespace payments_page_test_cases
