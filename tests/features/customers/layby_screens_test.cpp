/*
 * Checks the layby list, detail page and dialogs, and the voucher batch dialog and page, from
 * plain rule functions up to painted widgets. The plain tests call the rules directly with built
 * records, while the LaybyScreens fixture builds a provider container whose overrides answer from
 * the fixture's own lists. A test therefore steers a page by changing those lists before it opens
 * or refreshes the page, then reads the shown widgets and the recorded calls. Loading, printing
 * and dialogs run as coroutines on the Qt event loop, so a test waits for a state before checking
 * it. A task held open by a dialog has to be run to its end once the dialog is answered.
 */
#include "features/customers/customer_scene.h"
#include "features/customers/customer_stubs.h"
#include "features/customers/rows_whole.h"
#include "local_cloud.h"
#include "screen_check.h"
#include "tcp_listener.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/offline_error.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/services/laybys/layby_reporting.h"
#include "features/customers/services/laybys/laybys_list_providers.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/laybys/layby_detail_screen.h"
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "features/customers/ui/laybys/laybys_list_screen.h"
#include "features/customers/ui/vouchers/voucher_batch_screens.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Nothing checks paid against total, so a test can build an overpaid layby such as 100 paid on 80.
// Customer id, order id and creation time are the same for each record made here; tests that need
// a phone or options set them afterwards.
Layby layby(QString id, QString name, LaybyStatus status, double total, double paid, int lines = 1)
{
    // The creation time is 20:55 UTC on the 14th, chosen late enough in the day that a local date
    // in Auckland falls on the 15th.
    Layby made{.id = std::move(id), .customerId = "c1", .customerName = std::move(name), .status = status,
               .orderId = "20261214205500#ORDER001", .totalAmount = total, .amountPaid = paid,
               .createdAt = "2026-12-14T20:55:00.000Z"};
    // The total is split evenly so the lines add up to it: 1250 over two lines gives 625 each.
    // With zero lines the loop does not run, so nothing is divided by zero.
    for (int i = 0; i < lines; ++i)
        made.items.append(LaybyItem{.productId = QString("p%1").arg(i), .name = QString("Item %1").arg(i + 1), .qty = 1,
                                    .price = total / lines});
    return made;
}

TEST(LaybysListRules, FiltersSearchAndWhatAnEmptyListSays)
{
    // One layby each of active, completed and expired, and none cancelled, so the cancelled filter
    // below has a non-empty list with nothing to show.
    Layby ana = layby("20261214205500#LAYBY001", "Ana Smith", LaybyStatus::active, 100, 20);
    ana.customerPhone = "021 555 0199";
    const Layby ben = layby("20261213205500#LAYBY002", "Ben Tui", LaybyStatus::completed, 50, 50);
    const Layby cat = layby("20261212205500#LAYBY003", "Cat Rua", LaybyStatus::expired, 40, 10);
    const QList<Layby> all{ana, ben, cat};
    // Comparing names in order checks the sequence as well as the selection, so a filter that
    // reordered the laybys would fail too.
    const auto names = [](const QList<Layby>& laybys) {
        QStringList found;
        for (const Layby& each : laybys)
            found.append(each.customerName);
        return found;
    };
    EXPECT_EQ(names(filteredLaybys(all, "", LaybyFilter::all)), (QStringList{"Ana Smith", "Ben Tui", "Cat Rua"}));
    EXPECT_EQ(names(filteredLaybys(all, "", LaybyFilter::active)), QStringList{"Ana Smith"}) << "an expired one is under All only";
    EXPECT_EQ(names(filteredLaybys(all, "   ", LaybyFilter::completed)), QStringList{"Ben Tui"}) << "blanks search nothing";
    // The stored phone is written with spaces and the query has none, so the phone match must not
    // depend on spacing.
    EXPECT_EQ(names(filteredLaybys(all, "0215550199", LaybyFilter::all)), QStringList{"Ana Smith"});

    const AsyncValue<QList<Layby>> read = AsyncValue<QList<Layby>>::data(all);
    const AsyncValue<QList<Layby>> none = AsyncValue<QList<Layby>>::data({});
    // The table points at the two lists above instead of copying them, so both must outlive it.
    struct Case {
        const AsyncValue<QList<Layby>>* list;
        QString query;
        LaybyFilter filter;
        LaybysListBody::Kind kind;
        QString text;
    } const cases[] = {
        {&none, "zz", LaybyFilter::cancelled, LaybysListBody::none, ""},
        {&read, "", LaybyFilter::cancelled, LaybysListBody::noneInFilter, "No cancelled laybys found."},
        {&read, "   ", LaybyFilter::cancelled, LaybysListBody::noMatch, "No laybys match \"   \""},
        {&read, "zzz", LaybyFilter::all, LaybysListBody::noMatch, "No laybys match \"zzz\""},
    };
    // An empty list wins over both query and filter, so "zz" under cancelled still gives none.
    // With laybys present, an untouched search box blames the filter. Three blanks count as a
    // typed query for the message and are quoted as typed, although filteredLaybys treats blanks
    // as no search.
    for (const Case& each : cases) {
        const LaybysListBody body = LaybysListBody::of(*each.list, {}, each.query, each.filter);
        EXPECT_EQ(body.kind, each.kind) << each.query.toStdString();
        EXPECT_EQ(body.text, each.text);
    }
    // A failed read has no laybys to filter, so the body carries the exception's own message
    // behind "Error: ".
    const AsyncValue<QList<Layby>> failed = AsyncValue<QList<Layby>>::error(std::make_exception_ptr(AppException("Table down")));
    EXPECT_EQ(LaybysListBody::of(failed, {}, "", LaybyFilter::all).text, "Error: Table down");
    EXPECT_EQ(LaybysListBody::of(AsyncValue<QList<Layby>>::loading(), {}, "", LaybyFilter::all).kind, LaybysListBody::loading);
}

TEST(LaybyLooks, CardsDatesPercentagesAndCancelSentences)
{
    // Auckland is on daylight time in December, thirteen hours ahead of UTC. The fixed zone makes
    // the expected dates independent of the machine running the test.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone("Pacific/Auckland"))};
    const CurrencyFormatter money;
    // An active card shows what is still owed: 1250 less 250 gives $1,000.00. The reference in its
    // detail line is the id up to the "#".
    Layby ana = layby("20261214205500#LAYBY001", "Ana Smith", LaybyStatus::active, 1250, 250);
    ana.customerPhone = "021 555 0199";
    const LaybyCardLook active = LaybyCardLook::of(ana, money, clock);
    EXPECT_EQ(active.amount, "$1,000.00");
    EXPECT_TRUE(active.owing);
    EXPECT_EQ(active.detail, "20261214205500 • 1 item • 021 555 0199");
    EXPECT_EQ(active.date, "15/12/2026") << "20:55 UTC is the next morning in Auckland";
    EXPECT_EQ(active.paidText, "$250.00 of $1,250.00 paid");
    // An expired layby shows its full 40 and not the 30 left unpaid, and has no paid share at all,
    // which is different from a share of zero.
    const LaybyCardLook done = LaybyCardLook::of(layby("x#y", "Ben", LaybyStatus::expired, 40, 10, 2), money, clock);
    EXPECT_EQ(done.amount, "$40.00") << "the total when not active";
    EXPECT_FALSE(done.paidShare);
    EXPECT_EQ(done.status, "Expired");
    // A zero total would make the share 0 / 0, so an active layby worth nothing has to give
    // exactly 0.0.
    EXPECT_EQ(LaybyCardLook::of(layby("x#y", "Zero", LaybyStatus::active, 0, 0), money, clock).paidShare, 0.0);

    // 08:05 UTC plus thirteen hours is 21:05 on the same day. 20:05 on the 13th passes midnight to
    // 9:05 on the 14th, with no leading zero on the hour. Text that is not a timestamp comes back
    // unchanged.
    EXPECT_EQ(laybyDayTime("2026-12-14T08:05:00.000Z", clock), "14/12/2026 21:05");
    EXPECT_EQ(laybyDayTime("2026-12-13T20:05:00.000Z", clock), "14/12/2026 9:05");
    EXPECT_EQ(laybyDayTime("later", clock), "later");
    EXPECT_EQ(laybyPaidPercent(layby("a#b", "A", LaybyStatus::active, 0, 0)), "0% Paid");
    EXPECT_EQ(laybyPaidPercent(layby("a#b", "A", LaybyStatus::active, 80, 100)), "125% Paid") << "not capped";
    // One third is 33.3 percent, shown as a whole number.
    EXPECT_EQ(laybyPaidPercent(layby("a#b", "A", LaybyStatus::active, 3, 1)), "33% Paid");

    // The exceptions carry nothing but their text, so the sentence is picked from the wording.
    // Both a failed lookup and a refused connection must lead to the same offline advice.
    for (const char* cut : {"Failed host lookup: 'dynamodb'", "Connection refused"})
        EXPECT_EQ(laybyCancelFailureMessage(std::make_exception_ptr(AppException(cut))),
                  "No connection. Check the till is online and try again.")
            << cut;
    // DynamoDB reports a failed write condition this way. Here it means the layby changed state
    // before the cancel arrived, so the cashier is told that instead of seeing the raw text.
    // Unrecognised failures keep their message behind a prefix.
    EXPECT_EQ(laybyCancelFailureMessage(std::make_exception_ptr(AppException("Transaction cancelled [ConditionalCheckFailed, None]"))),
              "This layby is no longer active. It may already have been cancelled or completed.");
    EXPECT_EQ(laybyCancelFailureMessage(std::make_exception_ptr(AppException("Layby is not active"))),
              "Failed to cancel layby: Layby is not active");

    // Seven lines are two over the five that get listed. The first has a fractional quantity to
    // show that 2.5 is kept, and that the price beside it is the unit price of $12.50, not the
    // line total of $31.25.
    Cart cart{.id = "o1"};
    for (int i = 0; i < 7; ++i)
        cart.items.append(CartItem{.name = QString("Line %1").arg(i + 1), .price = 12.5, .quantity = i == 0 ? 2.5 : 1});
    const QStringList lines = laybyCartLines(cart, money);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "2.5 x Line 1 - $12.50");
    EXPECT_EQ(laybyMoreLines(cart), "+ 2 more items...");
    // Exactly five lines is the boundary: everything is listed, so there is no "more" text at all,
    // not a "+ 0" one.
    cart.items.resize(5);
    EXPECT_EQ(laybyMoreLines(cart), std::nullopt);
}

// The shop's laybys as the pages read them, the till's cart and printers as the layby and batch
// pages reach them.
class LaybyScreens : public test::CustomerScene {
protected:
    // The overrides capture this and read the fields when they run, not when they are built. A
    // later change to laybys, batch or orderFailure therefore reaches the next read or call
    // without rebuilding the container.
    LaybyScreens()
    {
        // Ana's is the one active layby, so her 1250 less 250 is also the whole outstanding total
        // of $1,000.00. Her two items let the detail test compare a list of item widgets.
        Layby ana = layby("20261214205500#LAYBY001", "Ana Smith", LaybyStatus::active, 1250, 250, 2);
        ana.customerPhone = "021 555 0199";
        ana.items[1].options = QStringLiteral("Gift wrap:5");
        // The other three cover the remaining statuses, and the list runs from newest to oldest
        // reference, which is the order the list page is expected to show.
        laybys = {ana, layby("20261213205500#LAYBY002", "Ben Tui", LaybyStatus::completed, 50, 50),
                  layby("20261212205500#LAYBY003", "Cat Rua", LaybyStatus::expired, 40, 10),
                  layby("20261211205500#LAYBY004", "Dee Roa", LaybyStatus::cancelled, 60, 0)};
        // The newest entry comes first. The create entry sets no amount, only the balance of 1250
        // after it.
        entries = {LaybyTransaction{.laybyId = ana.id, .type = LaybyEventType::payment, .amount = 50, .balanceAfter = 1000,
                                    .note = QStringLiteral("Paid at the counter"), .timestamp = "2026-12-15T08:05:00.000Z",
                                    .id = "20261215080500#T0000002"},
                   LaybyTransaction{.laybyId = ana.id, .type = LaybyEventType::create, .balanceAfter = 1250,
                                    .timestamp = "2026-12-14T20:55:00.000Z", .id = "20261214205500#T0000001"}};
        // The codes come out as SP0X-7QA, SP1X-7QA and SP2X-7QA. The print hooks record codes
        // while the page's print status is keyed by id, so both differ per voucher.
        for (int i = 0; i < 3; ++i) {
            Voucher made{.code = QString("SP%1X-7QA").arg(i), .originalValue = 10, .id = QString("20261210000000#SPON000%1").arg(i),
                         .currentValue = 10, .issuedAt = "2026-12-10T00:00:00.000Z", .source = VoucherSourceType::sponsored,
                         .batchId = QStringLiteral("B20261210")};
            made.note = QStringLiteral("Free coffee for the harbour volunteers");
            batch.append(made);
        }
        // The page's own sync on opening reaches no table: it fails at once.
        build({dynamoServiceProvider.overrideWith([](Ref&) {
                   // openDetail waits for syncing to finish, so this sync has to end by itself; a
                   // loopback port with no listener refuses the connection instead of leaving it
                   // to time out.
                   const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(test::closedLoopbackPort()));
                   return DynamoService(test::localDynamoClient(nowhere), [] { return QStringLiteral("none"); });
               }),
               laybysListControllerProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Layby>> {
                   // Counting here lets a test tell a real read from filtering in memory. The list
                   // goes out by value, so changing laybys later does not alter what a page
                   // already holds.
                   ++reads;
                   co_return QList<Layby>(laybys);
               }),
               laybyOutstandingSummaryProvider.overrideWith([this](Ref&) -> QCoro::Task<LaybySummary> {
                   // Worked out from the same laybys the list shows, so the chip and the list
                   // cannot disagree: one active layby and 1000 outstanding at the start, zero of
                   // both once the list is cleared.
                   LaybySummary summary;
                   for (const Layby& each : laybys)
                       if (each.status == LaybyStatus::active) {
                           ++summary.activeCount;
                           summary.outstandingTotal += each.amountRemaining();
                       }
                   co_return summary;
               }),
               laybyFutureProvider.overrideWith([this](Ref&, const QString& id) -> QCoro::Task<std::optional<Layby>> {
                   // An id that matches no layby gives an empty optional, not an error, and the
                   // detail page shows that as its "missing" state.
                   for (const Layby& each : laybys)
                       if (each.id == id)
                           co_return each;
                   co_return std::nullopt;
               }),
               laybyTransactionsFutureProvider.overrideWith([this](Ref&, const QString&) -> QCoro::Task<QList<LaybyTransaction>> {
                   // The id is ignored, so each layby opened in these tests shows Ana's two
                   // entries.
                   co_return QList<LaybyTransaction>(entries);
               }),
               laybyOrdersProvider.overrideWith([this](Ref&) {
                   // Starting from the defaults replaces openOrder alone and leaves the other
                   // hooks as they are.
                   LaybyOrders orders = LaybyOrders::defaults();
                   orders.openOrder = [this](QString id) -> QCoro::Task<void> {
                       // Recorded before the failure is thrown, so opened counts tries and not
                       // successes.
                       opened.append(id);
                       if (orderFailure)
                           throw AppException(*orderFailure);
                       co_return;
                   };
                   return orders;
               }),
               vouchersByBatchIdFutureProvider.overrideWith([this](Ref&, const QString&) -> QCoro::Task<QList<Voucher>> {
                   co_return QList<Voucher>(batch);
               }),
               customerPrintHooksProvider.overrideWith([this](Ref&) {
                   CustomerPrintHooks hooks = CustomerPrintHooks::defaults();
                   hooks.printVoucher = [this](Voucher voucher) -> QCoro::Task<void> {
                       printed.append(voucher.code);
                       co_return;
                   };
                   // Prints in order and stops at the first failure, with progress reported by
                   // position in the list passed in, not in the whole batch. With the second of
                   // three failing, the first is recorded, the second is reported false and the
                   // third is not reached.
                   hooks.printVouchers = [this](QList<Voucher> vouchers, CustomerPrintHooks::VoucherProgress progress) -> QCoro::Task<void> {
                       for (int i = 0; i < vouchers.size(); ++i) {
                           if (vouchers[i].code == failing) {
                               // Clearing the code makes the failure happen once, so a second run
                               // over the same voucher gets through.
                               failing.clear();   // the paper goes back in
                               // The failure is reported before the throw, since the throw ends
                               // the loop and the page would otherwise not learn which voucher
                               // stopped it.
                               progress(i, false, QStringLiteral("Out of paper"));
                               throw AppException("Failed to print voucher " + vouchers[i].code + ": Out of paper");
                           }
                           printed.append(vouchers[i].code);
                           progress(i, true, std::nullopt);
                       }
                       co_return;
                   };
                   return hooks;
               })});
    }
    // Returns once the list has left its loading state. The check is an EXPECT because the gtest
    // ASSERT macros need a function returning void; after a timeout the caller still gets the
    // page. Navigation is recorded as name and id, such as "laybyDetail/" and the id.
    LaybysListScreen* openList()
    {
        auto* page = place(new LaybysListScreen(*container, {}, [this](const QString& name, const QMap<QString, QString>& path) {
            went.append(name + "/" + path.value("id"));
        }));
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() != "loading"; }));
        QApplication::processEvents();
        return page;
    }
    // Waits for the page's own sync as well as the first read, so a late sync result cannot change
    // the page while a test is checking it. Unlike openList, it records the bare route name, which
    // is why tests look for "home" and "laybys".
    LaybyDetailScreen* openDetail(const QString& id)
    {
        auto* page = place(new LaybyDetailScreen(*container, id, [this](const QString& name, const QMap<QString, QString>&) {
            went.append(name);
        }));
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() != "loading" && !page->syncing(); }));
        QApplication::processEvents();
        return page;
    }
    // Reads the model behind the view, so the result is what remains after search and filter, in
    // row order.
    static QStringList names(LaybysListScreen* page)
    {
        QStringList found;
        for (const Layby& each : page->rows()->records())
            found.append(each.customerName);
        return found;
    }

    // What the list, summary and single layby providers all answer from. A test that changes it
    // must refresh or reopen the page to see the effect.
    QList<Layby> laybys;
    QList<LaybyTransaction> entries;
    QList<Voucher> batch;
    // Reads of the list provider only; summary and detail reads are not counted.
    int reads = 0;
    QStringList went;
    QStringList opened;
    QStringList printed;
    // Code of the voucher whose print fails, used up by the first failure.
    QString failing;
    // Message thrown when an order is opened. Unlike failing, it stays in force until a test
    // resets it.
    std::optional<QString> orderFailure;
};

// One page is followed through filtering, searching and leaving, because the choices under test
// live in the container and have to survive the page being deleted.
TEST_F(LaybyScreens, TheListFiltersSearchesInMemoryAndKeepsItsChoicesForTheNextVisit)
{
    LaybysListScreen* page = openList();
    ASSERT_EQ(page->shownBody(), "list");
    EXPECT_EQ(names(page), (QStringList{"Ana Smith", "Ben Tui", "Cat Rua", "Dee Roa"}));
    // The chip has its own provider and may appear after the list, hence a separate wait.
    ASSERT_TRUE(test::waitUntil([&] { return page->outstandingChip()->isVisible(); }));
    EXPECT_EQ(page->outstandingChip()->text(), "Outstanding: $1,000.00 (1 active)");
    // Chip 0 is all, chip 1 active and chip 2 completed; the steps below rely on this order.
    page->filterChips()[1]->click();
    EXPECT_EQ(names(page), QStringList{"Ana Smith"});
    page->filterChips()[1]->click();   // the chosen chip stays chosen
    EXPECT_TRUE(page->filterChips()[1]->isChecked());
    // The filter and the query apply together: Ana matches the text but is not completed, so
    // nothing is left.
    page->filterChips()[2]->click();
    QTest::keyClicks(page->searchField(), "ana");
    EXPECT_EQ(page->shownBody(), "noMatch");
    EXPECT_EQ(page->messageText(), "No laybys match \"ana\"");
    page->searchField()->clear();
    page->filterChips()[0]->click();
    QTest::keyClicks(page->searchField(), "20261213");
    EXPECT_EQ(names(page), QStringList{"Ben Tui"}) << "found by its reference";
    EXPECT_EQ(reads, 1) << "searching and filtering read nothing";
    // Row 0 is Ben only because of the search; in the full list it is Ana. The id recorded proves
    // that a click is resolved against the filtered rows.
    page->listView()->clicked(page->rows()->index(0));
    EXPECT_EQ(went, QStringList{"laybyDetail/20261213205500#LAYBY002"});

    page->searchField()->setText("ben");
    page->filterChips()[2]->click();
    // Deleting the page drops its widgets but not the container. The new page must read the list
    // again, hence two reads, and take its query and filter from the kept state.
    delete page;
    page = openList();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(page->searchField()->text(), "ben");
    EXPECT_TRUE(page->filterChips()[2]->isChecked());
    EXPECT_EQ(names(page), QStringList{"Ben Tui"});
    page->refreshButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return reads == 3 && page->shownBody() == "list"; }));
    delete page;

    // With no laybys at all, the leftover query and filter must not turn the message into "no
    // match". No active layby also means no outstanding chip.
    laybys.clear();
    updateLaybySearchQuery(*container, "zz");
    page = openList();
    EXPECT_EQ(page->shownBody(), "none");
    EXPECT_FALSE(page->outstandingChip()->isVisible());
}

TEST_F(LaybyScreens, TheDetailShowsWhereTheLaybyStandsAndOffersItsActionsWhileActive)
{
    // The percentages follow from the fixture: 250 of 1250 is 20%, 50 of 50 is 100% and 10 of 40
    // is 25%. Only the active layby offers actions.
    struct Case {
        QString id;
        bool actions;
        QString percent;
        QString badge;
    } const cases[] = {{"20261214205500#LAYBY001", true, "20% Paid", "Active"},
                       {"20261213205500#LAYBY002", false, "100% Paid", "Completed"},
                       {"20261212205500#LAYBY003", false, "25% Paid", "Expired"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id.toStdString());
        LaybyDetailScreen* page = openDetail(each.id);
        ASSERT_EQ(page->shownBody(), "layby");
        // isVisibleTo asks whether the bar would show if the page did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(page->actionBar()->isVisibleTo(page), each.actions);
        EXPECT_EQ(text(page, "layby-detail-percent"), each.percent);
        EXPECT_TRUE(shows(page, each.badge) || page->findChild<QWidget*>("layby-detail-status"));
        // The first 14 characters are the part of the id before the "#".
        EXPECT_EQ(text(page, "layby-detail-ref"), "Ref: " + each.id.left(14));
        delete page;
    }
    LaybyDetailScreen* page = openDetail("20261214205500#LAYBY001");
    EXPECT_EQ(text(page, "layby-detail-remaining"), "$1,000.00");
    EXPECT_EQ(text(page, "layby-detail-created"), "Created: 15/12/2026");
    // The entries come from a provider of their own and can arrive after the layby's cards, so the
    // test waits for one of them before checking the rest. Times appear thirteen hours ahead of
    // the stored UTC ones: 08:05 becomes 21:05.
    ASSERT_TRUE(test::waitUntil([&] { return shows(page, "Paid at the counter"); }));
    EXPECT_TRUE(shows(page, "15/12/2026 21:05"));
    EXPECT_TRUE(shows(page, "Layby Created"));
    EXPECT_TRUE(shows(page, "Gift wrap:5"));
    EXPECT_TRUE(shows(page, "Bal: $1,250.00"));

    // Cancelling the step leaves the cart alone; going on opens the order and goes to the till.
    QCoro::Task<void> paying = page->showPaymentDialog();
    // The task is suspended while the dialog is open, so it is kept in paying, the dialog is
    // answered, and only then is the task run to its end.
    ASSERT_TRUE(test::waitUntil([&] { return visible<QDialog>() != nullptr; }));
    EXPECT_EQ(text(visible<QDialog>(), "layby-take-payment-remaining"), "$1,000.00");
    // One arrow, the icon after the word: the text itself carries none.
    EXPECT_EQ(visible<QDialog>()->findChild<QPushButton*>("layby-take-payment-continue")->text(), "Continue");
    visible<QDialog>()->findChild<QPushButton*>("layby-take-payment-cancel")->click();
    test::runTask(std::move(paying));
    EXPECT_TRUE(opened.isEmpty());
    // With the order refusing to open, the cashier gets the reason in an alert and must stay on
    // the page, so no "home" is recorded.
    orderFailure = "Can't open this order right now (you may be offline).";
    paying = page->showPaymentDialog();
    ASSERT_TRUE(test::waitUntil([&] { return visible<QDialog>() != nullptr; }));
    visible<QDialog>()->findChild<QPushButton*>("layby-take-payment-continue")->click();
    AlertDialog* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(shows(alert, "Failed to load the layby order: Can't open this order right now (you may be offline)."));
    alert->defaultButton()->click();
    test::runTask(std::move(paying));
    EXPECT_FALSE(went.contains("home"));
    orderFailure.reset();
    paying = page->showPaymentDialog();
    ASSERT_TRUE(test::waitUntil([&] { return visible<QDialog>() != nullptr; }));
    visible<QDialog>()->findChild<QPushButton*>("layby-take-payment-continue")->click();
    test::runTask(std::move(paying));
    // Three rounds leave two entries: the cancelled one did not reach openOrder, while the failed
    // and the successful one both did.
    EXPECT_EQ(opened, (QStringList{"20261214205500#ORDER001", "20261214205500#ORDER001"}));
    EXPECT_TRUE(went.contains("home"));
    EXPECT_EQ(snack(), "Layby loaded. Take payment using Cash or Card buttons. The layby will be updated automatically.");
    delete page;

    // No layby has this id. The page then offers a way back to the list in place of the actions.
    page = openDetail("20261299000000#MISSING1");
    EXPECT_EQ(page->shownBody(), "missing");
    EXPECT_FALSE(page->actionBar()->isVisibleTo(page));
    page->findChild<QPushButton*>("layby-detail-to-list")->click();
    EXPECT_EQ(went.last(), "laybys");
}

// A payment taken elsewhere shows when the layby is read again: the cards and the item lines
// stay where they are and take the new figures.
TEST_F(LaybyScreens, ALaybyReadAgainUpdatesItsCardsInPlace)
{
    // The widgets are looked up before the refresh so that their addresses can be compared
    // afterwards; equal text alone would not show whether they had been rebuilt.
    LaybyDetailScreen* page = openDetail("20261214205500#LAYBY001");
    QLabel* remaining = page->findChild<QLabel*>("layby-detail-remaining");
    const QList<QWidget*> lines = page->findChildren<QWidget*>("layby-detail-item");
    ASSERT_NE(remaining, nullptr);
    ASSERT_EQ(lines.size(), 2);

    // Paying the full 1250 leaves $0.00 and 100%. The change reaches the page only through the
    // refresh button below.
    laybys[0].amountPaid = 1250;
    laybys[0].status = LaybyStatus::completed;
    page->findChild<QToolButton*>("layby-detail-refresh")->click();
    // Both conditions are needed: the new figure may show while the sync is still running, and the
    // checks below want the page at rest.
    ASSERT_TRUE(test::waitUntil([&] { return text(page, "layby-detail-remaining") == "$0.00" && !page->syncing(); }));
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QLabel*>("layby-detail-remaining"), remaining);
    EXPECT_EQ(page->findChildren<QWidget*>("layby-detail-item"), lines);
    EXPECT_EQ(text(page, "layby-detail-percent"), "100% Paid");
    EXPECT_EQ(page->findChild<StatusPill*>("layby-detail-status")->label(), "Completed");
    EXPECT_FALSE(page->actionBar()->isVisibleTo(page));
}

TEST_F(LaybyScreens, ThePaymentSummarySaysWhatIsLeftFromTheCartAlone)
{
    // Builds a cart with a single line priced at the amount due, so the balance is due less paid.
    // The two flags decide whether a layby id and a customer are present.
    const auto cartOf = [](double due, double paid, bool linked, bool named) {
        Cart cart{.id = "20261214205500#ORDER001"};
        cart.items = {CartItem{.id = "l1", .name = "Bike", .price = due, .quantity = 1}};
        if (paid != 0)
            cart.payments = {CartPayment::make(paid, PaymentType::cash, Clock::system())};
        if (linked)
            cart.laybyId = "20261214205500#LAYBY001";
        if (named)
            cart.account = Customer{.id = "c1", .name = "Ana Smith"};
        return cart;
    };
    // Paying 120 on 100 still counts as paid in full and the balance shows as -$20.00, so "full"
    // means nothing left to pay, not a balance of exactly zero.
    struct Case {
        Cart cart;
        bool full;
        QString balance;
        QString name;
    } const cases[] = {{cartOf(100, 100, true, true), true, "$0.00", "Ana Smith"},
                       {cartOf(100, 40, true, true), false, "$60.00", "Ana Smith"},
                       {cartOf(100, 120, false, false), true, "-$20.00", ""}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.balance.toStdString());
        // The window is the parent, but each dialog is deleted at the end of its round so the next
        // case starts with no earlier dialog under the window.
        auto* dialog = new LaybyPaymentSummaryDialog(*container, each.cart, &window);
        dialog->show();
        EXPECT_EQ(dialog->paidInFull(), each.full);
        EXPECT_TRUE(shows(dialog, each.full ? "Layby paid in full" : "Payment received"));
        EXPECT_EQ(text(dialog, "layby-summary-state-label"), each.full ? "Nothing left to pay" : "Balance remaining");
        EXPECT_EQ(text(dialog, "layby-summary-balance"), each.balance);
        EXPECT_EQ(text(dialog, "layby-summary-customer"), each.name);
        // The label about taking the goods is not created at all while money is owed, so its
        // absence is tested instead of its visibility.
        EXPECT_EQ(dialog->findChild<QLabel*>("layby-summary-take-goods") != nullptr, each.full);
        EXPECT_EQ(text(dialog, "layby-summary-ref"), each.cart.laybyId ? "Layby ref: 20261214205500" : "<none>");
        delete dialog;
    }
}

TEST_F(LaybyScreens, TheCreateDialogWantsACustomerAndListsTheFirstFiveLines)
{
    // The cart has no customer, which is what keeps the create button disabled. Seven lines at 10
    // give $70.00; five are listed and two are summed up as more, while the heading counts all
    // seven.
    Cart cart{.id = "20261214205500#ORDER001"};
    for (int i = 0; i < 7; ++i)
        cart.items.append(CartItem{.id = QString("l%1").arg(i), .name = QString("Line %1").arg(i + 1), .price = 10, .quantity = 1});
    auto* dialog = new LaybyCreateDialog(*container, cart, &window);
    dialog->show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_TRUE(shows(dialog, "Search by name, phone or email, or add a new customer."));
    EXPECT_EQ(dialog->findChildren<QLabel*>("layby-create-line").size(), 5);
    EXPECT_EQ(text(dialog, "layby-create-more"), "+ 2 more items...");
    EXPECT_EQ(text(dialog, "layby-create-total"), "$70.00");
    EXPECT_EQ(text(dialog, "layby-create-items-heading"), "Items (7)");
    delete dialog;
}

TEST(VoucherBatchInputs, EachFieldIsCheckedWithItsOwnSentence)
{
    struct Case {
        QString quantity, value, note;
        QString quantityError, valueError, noteError;
    } const cases[] = {
        {"10", "10", "", "", "", "A note is required for sponsored vouchers"},
        {"0", "10", "n", "Enter a valid quantity", "", ""},
        {"-3", "10", "n", "Enter a valid quantity", "", ""},
        {"ten", "10", "n", "Enter a valid quantity", "", ""},
        {"101", "10", "n", "Max 100 per batch", "", ""},
        {"100", "0.01", "  n  ", "", "", ""},
        {"1", "0", "n", "", "Enter a valid value", ""},
        {"1", "inf", "n", "", "Enter a valid value", ""},
        {"1", "abc", "   ", "", "Enter a valid value", "A note is required for sponsored vouchers"},
    };
    for (const Case& each : cases) {
        const BulkVoucherInputs inputs = BulkVoucherInputs::check(each.quantity, each.value, each.note);
        EXPECT_EQ(inputs.quantityError, each.quantityError) << each.quantity.toStdString();
        EXPECT_EQ(inputs.valueError, each.valueError) << each.value.toStdString();
        EXPECT_EQ(inputs.noteError, each.noteError) << each.note.toStdString();
    }
    // The accepted note is the trimmed one, so surrounding blanks do not get into the vouchers.
    EXPECT_EQ(BulkVoucherInputs::check("100", "0.01", "  n  ").note, "n");
}

// Records the batch asked for; the first ask fails part of the way.
struct BatchService : test::VoucherServiceStub {
    // The body has no co_return, so this is a plain function and notInThisTest runs at the call
    // itself, not when a task is awaited.
    QCoro::Task<Voucher> issueVoucher(double, std::optional<QString>, std::optional<QString>, QString, std::optional<QString>, QString,
                                      QString) override
    {
        test::notInThisTest("issueVoucher");
    }
    QCoro::Task<QList<Voucher>> issueBulkSponsoredVouchers(std::optional<QString> note, int quantity, double value) override
    {
        // Recorded before the failure so that failed tries show as well. The append comes first,
        // which is why a size of one means the first call.
        asked.append(QString("%1 x %2 %3").arg(quantity).arg(value).arg(note.value_or("")));
        if (asked.size() == 1)
            throw AppException("Table down");
        // A single voucher is enough whatever the quantity, because the test needs only the batch
        // id it carries.
        co_return QList<Voucher>{Voucher{.code = "AB12-CD3", .id = "v1", .batchId = QStringLiteral("B9")}};
    }
    QStringList asked;
};

TEST_F(LaybyScreens, TheBatchDialogKeepsItsInputsOnAFailureAndOpensTheNewBatch)
{
    // Kept under its own type so the test can read asked, and handed to the provider as the base
    // type.
    auto service = std::make_shared<BatchService>();
    // This replaces the fixture's container, so none of its overrides apply here. It has to happen
    // before the dialog is made, because the dialog is given the container.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        voucherServiceProvider.overrideWithValue(std::shared_ptr<VoucherService>(service))});
    QStringList pushed;
    auto* dialog = new BulkVoucherCreateDialog(*container, [&](const QString& name, const QMap<QString, QString>& path) {
        pushed.append(name + "/" + path.value("batchId"));
    }, &window);
    window.show();
    dialog->show();
    EXPECT_EQ(dialog->quantityField()->text(), "10");
    EXPECT_EQ(dialog->valueField()->text(), "10");
    // With the note still empty, the check stops the submit before the service is called.
    test::runTask(dialog->submit());
    EXPECT_EQ(dialog->shownErrors(), QStringList{"A note is required for sponsored vouchers"});
    EXPECT_TRUE(service->asked.isEmpty());
    dialog->noteField()->setPlainText("Free coffee");
    // The first real request fails. The dialog must stay open with its note so that the next
    // submit can send the same batch without retyping.
    test::runTask(dialog->submit());
    EXPECT_EQ(dialog->shownErrors(), QStringList{"Failed to create vouchers: Table down"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->noteField()->toPlainText(), "Free coffee");
    test::runTask(dialog->submit());
    // Two identical requests show that the retry used the kept inputs. Success then closes the
    // dialog and opens the batch named by the returned voucher, B9.
    EXPECT_EQ(service->asked, (QStringList{"10 x 10 Free coffee", "10 x 10 Free coffee"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(pushed, QStringList{"voucherBatch/B9"});
    delete dialog;
}

TEST_F(LaybyScreens, TheBatchPageMarksWhatPrintedAndPicksUpAtTheFailure)
{
    auto* page = place(new BulkVoucherBatchScreen(*container, "B20261210"));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
    EXPECT_EQ(page->printAllButton()->text(), "Print Remaining (3)");
    EXPECT_TRUE(shows(page, "Batch ID: B20261210\nTotal: 3 vouchers"));
    // Set after the page has loaded and before printing, so the run stops at the second of three
    // vouchers.
    failing = batch[1].code;
    // The task is held while the alert is open, which lets the test look at the half-finished
    // batch before going on.
    QCoro::Task<void> run = page->printAll();
    AlertDialog* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(
        shows(alert,
              "An error occurred while printing: Failed to print voucher SP1X-7QA: Out of paper\n\nPlease check the "
              "printer (e.g. out of paper) and try \"Print Remaining\"."));
    // A voucher has one of three states: true for printed, false for failed, and no entry when it
    // was not tried.
    EXPECT_EQ(page->printStatus().value(batch[0].id), true);
    // The default of true makes an absent entry fail this check, so it passes only when a failure
    // was really recorded.
    EXPECT_EQ(page->printStatus().value(batch[1].id, true), false);
    EXPECT_FALSE(page->printStatus().contains(batch[2].id));
    // Remaining counts the failed voucher together with the untried one: three less one printed is
    // two.
    EXPECT_EQ(page->printAllButton()->text(), "Print Remaining (2)");
    alert->defaultButton()->click();
    test::runTask(std::move(run));
    // The second run must take only what is left. A reprint of the first voucher would show as an
    // extra SP0X-7QA in the list below.
    test::runTask(page->printAll());
    EXPECT_EQ(printed, (QStringList{"SP0X-7QA", "SP1X-7QA", "SP2X-7QA"}));
    EXPECT_EQ(snack(), "Print batch completed successfully!");
    EXPECT_EQ(page->printAllButton()->text(), "All Printed");
    EXPECT_FALSE(page->printAllButton()->isEnabled());
    test::runTask(page->printSingle(batch[0]));
    EXPECT_EQ(printed.size(), 4) << "single prints stay possible";
    delete page;

    // The print status belongs to the page and not to the container, unlike the list's search and
    // filter, so a new page over the same batch counts all three again.
    page = place(new BulkVoucherBatchScreen(*container, "B20261210"));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
    EXPECT_EQ(page->printAllButton()->text(), "Print Remaining (3)") << "a new visit starts unprinted";
    delete page;
}

TEST_F(LaybyScreens, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The customer is set so the dialog shows a name, and six lines are one over the limit, giving
    // "+ 1 more items...".
    Cart cart{.id = "20261214205500#ORDER001", .account = Customer{.id = "c1", .name = "Ana Smith"}};
    for (int i = 0; i < 6; ++i)
        cart.items.append(CartItem{.id = QString("l%1").arg(i), .name = QString("Merino jumper size %1").arg(i + 8), .price = 89.5,
                                   .quantity = 1});
    // Two presets at two widths with four pictures each make sixteen screenshots.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Declared inside the loop so that it outlives the pages of its preset; each of them is
        // deleted before the theme goes out of scope.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // Has to follow the install, since the canvas colour is taken from the tokens then in
            // force.
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            // Preset and width go into the name, as in "paper_1280", so the pictures do not
            // overwrite one another.
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);

            LaybysListScreen* list = openList();
            // Waiting for the chip keeps the picture from depending on whether the summary arrived
            // in time.
            ASSERT_TRUE(test::waitUntil([&] { return list->outstandingChip()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_EQ(names(list), (QStringList{"Ana Smith", "Ben Tui", "Cat Rua", "Dee Roa"}));
            // A row reaching past the right edge of the viewport would be cut off, most likely at
            // the narrow width of 480.
            for (int row = 0; row < list->rows()->rowCount(); ++row)
                EXPECT_LE(list->listView()->visualRect(list->rows()->index(row)).right(), list->listView()->viewport()->width());
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "laybys_list_" + suffix);
            // Each page is deleted before the next is placed, so the window picture contains one
            // page only.
            delete list;

            LaybyDetailScreen* detail = openDetail(laybys[0].id);
            // The picture should include the entries, which may load after the rest of the page.
            ASSERT_TRUE(test::waitUntil([&] { return shows(detail, "Paid at the counter"); }));
            QApplication::processEvents();
            EXPECT_EQ(text(detail, "layby-detail-customer"), "Ana Smith");
            EXPECT_EQ(text(detail, "layby-detail-remaining"), "$1,000.00");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "layby_detail_" + suffix);
            delete detail;

            auto* create = new LaybyCreateDialog(*container, cart, &window);
            create->show();
            QApplication::processEvents();
            EXPECT_EQ(text(create, "layby-create-customer"), "Ana Smith");
            EXPECT_EQ(text(create, "layby-create-more"), "+ 1 more items...");
            // The dialog itself is captured here, where the pages are captured through the window.
            test::expectScreenshot(*create, "layby_create_dialog_" + suffix);
            delete create;

            auto* page = place(new BulkVoucherBatchScreen(*container, "B20261210"));
            ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
            QApplication::processEvents();
            EXPECT_TRUE(shows(page, "SP0X-7QA"));
            EXPECT_TRUE(shows(page, "$10.00 - Free coffee for the harbour volunteers"));
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "voucher_batch_" + suffix);
            delete page;
        }
    }
}

}  // namespace
