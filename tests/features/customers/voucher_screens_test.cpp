/*
 * Drives the voucher list, detail and redeem widgets, and the plain search, card and expiry
 * functions behind them, against vouchers held in memory. The fixtures hand provider overrides to
 * build(), so a screen reads from fixture members through the container instead of from a service.
 * Overrides look at those members when a read happens, so a test changes its data first and opens
 * the screen afterwards. Results arrive through coroutines, which is why tests wait on a screen's
 * state before asserting. Filter and search choices live in the container and outlast a page,
 * while pages and dialogs are deleted by the tests.
 */
#include "features/customers/customer_scene.h"
#include "features/customers/customer_stubs.h"
#include "features/customers/rows_whole.h"
#include "screen_check.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/services/vouchers/voucher_reporting.h"
#include "features/customers/services/vouchers/vouchers_list_providers.h"
#include "features/customers/ui/widgets/record_pages.h"
#include "features/customers/ui/vouchers/voucher_detail_screen.h"
#include "features/customers/ui/vouchers/voucher_expiry_dialog.h"
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"
#include "features/customers/ui/vouchers/vouchers_list_screen.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Builds a voucher with the fields the tests vary; each one gets the same issue time, and
// reference, customer and expiry are left for the caller to set. Pass codes in capitals without
// blanks, since just the dashes are stripped for the normalized form.
Voucher voucher(QString id, QString code, double original, double left, VoucherStatus status,
                VoucherSourceType source = VoucherSourceType::standard)
{
    Voucher made{.code = code, .originalValue = original, .id = std::move(id), .status = status, .currentValue = left,
                 .issuedAt = QStringLiteral("2026-12-01T18:30:00.000Z"), .source = source};
    // QString::remove edits in place, so it works on a temporary copy and leaves the displayed
    // code its dashes: "K7QM-4XP" gives "K7QM4XP".
    made.normalizedCode = QString(code).remove('-');
    return made;
}

// The shop's vouchers as the page reads them once a visit.
class VoucherScreens : public test::CustomerScene {
protected:
    // The lambdas capture this and read the member list on each call, so a test may alter the
    // vouchers after construction as long as no page has read them yet.
    VoucherScreens()
    {
        // The order matters: tests compare the unfiltered list with it and pick vouchers by index.
        // The amounts feed the liability check: 50 + 20 + 0 = 70, with the sponsored 25 and the
        // cancelled 30 left out.
        vouchers = {voucher("20261205000000#V0000001", "K7QM-4XP", 50, 50, VoucherStatus::active),
                    voucher("20261204000000#V0000002", "ZZ9P-2QA", 50, 20, VoucherStatus::partialUsed),
                    voucher("20261203000000#V0000003", "HRB4-7CN", 25, 25, VoucherStatus::active, VoucherSourceType::sponsored),
                    voucher("20261202000000#V0000004", "MX3T-9KD", 40, 0, VoucherStatus::fullyUsed),
                    voucher("20261201000000#V0000005", "QW8E-3RT", 30, 30, VoucherStatus::cancelled)};
        // The second voucher alone carries a customer and a reference, so a search for "xmas" can
        // find it by nothing but the normalized reference.
        vouchers[1].customerName = QStringLiteral("Mere Tane");
        vouchers[1].referenceId = QStringLiteral("XMAS-12");
        vouchers[1].normalizedReferenceId = QStringLiteral("XMAS12");
        vouchers[0].expiresAt = QStringLiteral("2029-12-04T18:30:00.000Z");
        build({vouchersListControllerProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Voucher>> {
                   // Counts trips to the data source, which lets a test prove that filtering works
                   // on rows already loaded.
                   ++reads;
                   co_return QList<Voucher>(vouchers);   // a copy: returning the member would move it away
               }),
               outstandingLiabilityProvider.overrideWith([this](Ref&) -> QCoro::Task<double> {
                   // Worked out from the same member list, so emptying or changing the vouchers
                   // moves the liability along with the rows.
                   co_return VoucherReportingService::liabilityOf(vouchers);
               }),
               voucherFutureProvider.overrideWith([this](Ref&, const QString& id) -> QCoro::Task<std::optional<Voucher>> {
                   for (const Voucher& each : vouchers)
                       if (each.id == id)
                           co_return each;
                   // An unknown id answers with an empty optional rather than an error.
                   co_return std::nullopt;
               }),
               voucherTransactionsFutureProvider.overrideWith(
                   [](Ref&, const QString& id) -> QCoro::Task<QList<VoucherTransaction>> {
                       // The same two entries come back for whichever id is asked. They add up for
                       // the second voucher: 50 issued, 30 redeemed, 20 left. The newer entry
                       // comes first.
                       co_return QList<VoucherTransaction>{
                           {.voucherId = id, .type = VoucherEventType::redeem, .amount = -30, .balanceAfter = 20,
                            .orderId = QStringLiteral("20261210013000#ORD00001"), .timestamp = "2026-12-10T01:30:00.000Z",
                            .id = "20261210013000#T0000002"},
                           {.voucherId = id, .type = VoucherEventType::issue, .amount = 50, .balanceAfter = 50,
                            .timestamp = "2026-12-01T18:30:00.000Z", .id = "20261201183000#T0000001"}};
                   })});
    }
    // Places a new list page and returns once it has left its loading state, whatever body it then
    // shows. The caller may delete the page to end the visit. The wait uses EXPECT because gtest's
    // ASSERT macros need a function that returns void.
    VouchersListScreen* openList()
    {
        // Navigation is recorded instead of performed, as route name, slash and id.
        auto* page = place(new VouchersListScreen(*container, {}, [this](const QString& name, const QMap<QString, QString>& path) {
            went.append(name + "/" + path.value("id"));
        }));
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() != "loading"; }));
        QApplication::processEvents();
        return page;
    }
    // Reads the page's row model, so the result is what remains after search and filters, in row
    // order.
    static QStringList codes(VouchersListScreen* page)
    {
        QStringList found;
        for (const Voucher& each : page->rows()->records())
            found.append(each.code);
        return found;
    }

    QList<Voucher> vouchers;
    int reads = 0;
    QStringList went;
};

TEST(VoucherSearch, CodesAndReferencesMatchWithoutBlanksDashesOrCase)
{
    QList<Voucher> all = {voucher("1", "ABCD-EFG", 10, 10, VoucherStatus::active), voucher("2", "WXYZ-123", 10, 10, VoucherStatus::active)};
    all[1].referenceId = QStringLiteral("Team ABCD");
    all[1].normalizedReferenceId = QStringLiteral("TEAMABCD");
    const auto ids = [](const QList<Voucher>& found) {
        QStringList list;
        for (const Voucher& each : found)
            list.append(each.id);
        return list;
    };
    EXPECT_EQ(ids(searchVouchers(all, "abcd-ef")), QStringList{"1"});
    EXPECT_EQ(ids(searchVouchers(all, "ABCDEF")), QStringList{"1"});
    EXPECT_EQ(ids(searchVouchers(all, "abcd")), (QStringList{"1", "2"}));   // the second by its reference
    EXPECT_EQ(ids(searchVouchers(all, "a")), (QStringList{"1", "2"}));      // one character does not search
    // Once blanks and dashes are dropped nothing is left to look for, so this counts as no search
    // and keeps both vouchers.
    EXPECT_EQ(ids(searchVouchers(all, "- -")), (QStringList{"1", "2"}));
    EXPECT_EQ(ids(searchVouchers(all, "123")), QStringList{"2"});
    // Both vouchers are active but of the standard source, so the status matches and the source
    // filter alone empties the result.
    EXPECT_EQ(ids(filteredVouchers(all, "", VoucherStatus::active, VoucherSourceType::sponsored)), QStringList{});
}

TEST(VoucherCards, TheCardSaysWhatIsLeftOfWhatAndTheLocalDay)
{
    // The zone is fixed as well as the time, because the card's dates depend on which local day a
    // UTC instant falls in.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone("Pacific/Auckland"))};
    const CurrencyFormatter money;
    Voucher full = voucher("1", "K7QM-4XP", 1250, 1250, VoucherStatus::active);
    VoucherCardLook look = VoucherCardLook::of(full, money, clock);
    EXPECT_EQ(look.value, "$1,250.00");
    EXPECT_TRUE(look.valueLeft);
    EXPECT_EQ(look.status, "Active");
    // Nothing has been spent and there is no reference or customer, so the "of" amount and the
    // other parts are all left out.
    EXPECT_EQ(look.detail, "");
    EXPECT_EQ(look.date, "2/12/2026");   // 18:30 UTC on the 1st is the morning of the 2nd in Auckland
    Voucher used = voucher("2", "ZZ9P-2QA", 50, 0, VoucherStatus::fullyUsed);
    used.referenceId = QStringLiteral("XMAS-12");
    used.customerName = QStringLiteral("Mere Tane");
    // May falls in Auckland's winter, 12 hours ahead of UTC, so 12:30 on the 8th is 00:30 on the
    // 9th. The December date above uses the summer offset of 13 hours, so both offsets get
    // exercised.
    used.expiresAt = QStringLiteral("2028-05-08T12:30:00.000Z");
    look = VoucherCardLook::of(used, money, clock);
    EXPECT_EQ(look.detail, "Ref XMAS-12 • of $50.00 • Mere Tane");
    EXPECT_EQ(look.date, "Exp 9/5/2028");
    EXPECT_FALSE(look.valueLeft);
    EXPECT_EQ(look.status, "Used");
    // Text that does not parse as a date is shown as it stands.
    EXPECT_EQ(recordCardDay("not a date", clock), "not a date");
}

TEST(VoucherExpiry, ChoicesSayWhatTheySaveAndCustomDaysAreWholeNumbers)
{
    // 1095 is 3 × 365, so it reads as whole years; 400 is not a multiple of 365 and stays in days.
    EXPECT_EQ(voucherExpirySavedText(1095), "New vouchers will expire 3 years after issue");
    EXPECT_EQ(voucherExpirySavedText(400), "New vouchers will expire 400 days after issue");
    EXPECT_EQ(voucherExpirySavedText(0), "New vouchers will not expire");
    // Zero and no answer are different results: 0 means vouchers do not expire, while an empty
    // optional marks text that is not a whole number of days. Surrounding blanks are accepted.
    const std::pair<QString, std::optional<qint64>> typed[] = {
        {"545", 545}, {" 0 ", 0}, {"", std::nullopt}, {"abc", std::nullopt}, {"-5", std::nullopt}, {"12.5", std::nullopt}};
    for (const auto& [text, days] : typed)
        EXPECT_EQ(voucherExpiryDaysOf(text), days) << text.toStdString();
}

TEST_F(VoucherScreens, TheListFiltersSearchesInMemoryAndKeepsItsChoicesForTheNextVisit)
{
    VouchersListScreen* page = openList();
    ASSERT_EQ(page->shownBody(), "list");
    EXPECT_EQ(codes(page), (QStringList{"K7QM-4XP", "ZZ9P-2QA", "HRB4-7CN", "MX3T-9KD", "QW8E-3RT"}));
    ASSERT_TRUE(test::waitUntil([&] { return page->liabilityChip()->isVisible(); }));
    EXPECT_EQ(page->liabilityChip()->text(), "Liability: $70.00");   // the sponsored and cancelled ones do not count

    QTest::keyClicks(page->searchField(), "z");
    EXPECT_EQ(codes(page).size(), 5) << "one character does not search";
    EXPECT_FALSE(page->clearButton()->isVisible());
    // Key clicks add to what is already typed, so the field now holds "zz9", which matches
    // ZZ9P-2QA. setText below replaces the whole text instead.
    QTest::keyClicks(page->searchField(), "z9");
    EXPECT_EQ(codes(page), QStringList{"ZZ9P-2QA"});
    EXPECT_TRUE(page->clearButton()->isVisible());
    page->searchField()->setText("xmas");
    EXPECT_EQ(codes(page), QStringList{"ZZ9P-2QA"}) << "found by its reference";
    page->searchField()->setText("nothing");
    EXPECT_EQ(page->shownBody(), "empty");
    EXPECT_EQ(page->messageText(), "No vouchers match \"nothing\"");
    // Clearing the text first lets the chips be judged alone, and makes the later empty message
    // speak of filters rather than of a search.
    page->clearButton()->click();
    page->sourceChips()[2]->click();
    EXPECT_EQ(codes(page), QStringList{"HRB4-7CN"});
    page->statusChips()[5]->click();   // expired sponsored: none
    EXPECT_EQ(page->messageText(), "No vouchers match these filters.");
    // Swaps the status while the sponsored chip stays on, so the two filters combine: K7QM-4XP and
    // HRB4-7CN are both active, but one of them is sponsored.
    page->statusChips()[1]->click();
    EXPECT_EQ(codes(page), QStringList{"HRB4-7CN"});
    EXPECT_EQ(reads, 1) << "searching and filtering read nothing";

    // Emits the view's signal directly, so no mouse position or row geometry is involved. Row 0 is
    // counted in the filtered rows, which makes it HRB4-7CN.
    page->listView()->clicked(page->rows()->index(0));
    EXPECT_EQ(went, QStringList{"voucherDetail/20261203000000#V0000003"});

    // The next visit reads the list again and keeps the chosen filters and text.
    page->searchField()->setText("hr");
    // The page goes but the container stays, and that is where the choices survive. The list
    // itself is read afresh, hence the second read.
    delete page;
    page = openList();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(page->searchField()->text(), "hr");
    EXPECT_TRUE(page->statusChips()[1]->isChecked());
    EXPECT_TRUE(page->sourceChips()[2]->isChecked());
    EXPECT_EQ(codes(page), QStringList{"HRB4-7CN"});
}

TEST_F(VoucherScreens, ASiteWithoutVouchersSaysSoWhateverTheFilters)
{
    // Must come before openList, since the override copies the list at the moment it is read.
    vouchers.clear();
    container->read(voucherStatusFilterProvider.notifier()).set(VoucherStatus::cancelled);
    updateVoucherSearchQuery(*container, "abc");
    VouchersListScreen* page = openList();
    // "none" means the shop has no vouchers at all, and it wins over "empty", the body for
    // vouchers that exist but do not match, even with a filter and a search set.
    EXPECT_EQ(page->shownBody(), "none");
    EXPECT_FALSE(page->liabilityChip()->isVisible());
}

// Stored as a UTC time, the expiry reads as the shop's day: 18:30 UTC on 4 December is the 5th in
// Auckland, never "2029-12-04T18:30:00.000Z".
TEST_F(VoucherScreens, TheRedeemDialogGivesTheExpiryAsTheShopsDay)
{
    auto* redeem = new VoucherRedeemDialog(*container, 8000, &window);
    redeem->show();
    redeem->selectVoucher(vouchers[0]);
    QApplication::processEvents();
    auto* expires = redeem->findChild<QLabel*>("voucher-redeem-expires");
    ASSERT_NE(expires, nullptr);
    EXPECT_EQ(expires->text(), "Expires: 5 Dec 2029");
    delete redeem;
}

// The look-up answers with `found`, or fails with `fails`; the till's sale cannot be read.
struct LookUpService : test::VoucherServiceStub {
    QCoro::Task<Voucher> issueVoucher(double, std::optional<QString>, std::optional<QString>, QString,
                                      std::optional<QString>, QString, QString) override
    {
        test::notInThisTest("issueVoucher");
    }
    QCoro::Task<QList<Voucher>> searchVouchersForRedemption(QString) override
    {
        // The co_return below makes this function a coroutine, so the exception is kept in the
        // task and reaches the dialog when it awaits the result.
        if (fails)
            std::rethrow_exception(fails);
        co_return found;
    }
    // Checked before the list, so it must be null for a look-up to succeed.
    std::exception_ptr fails;
    QList<Voucher> found;
};

class VoucherRedeemFailures : public test::CustomerScene {
protected:
    VoucherRedeemFailures()
    {
        build(
            {voucherServiceProvider.overrideWithValue(std::shared_ptr<VoucherService>(service)),
             voucherTillProvider.overrideWithValue(VoucherTill{.currentCart = []() -> QCoro::Task<std::optional<Cart>> {
                 // No co_return appears here, so this lambda is an ordinary function and the
                 // exception leaves at the call itself, not through a returned task.
                 throw AppException(QStringLiteral("The sale could not be read"));
             }})});
        redeem = new VoucherRedeemDialog(*container, 8000, &window);
        window.show();
        redeem->show();
    }
    // Runs before the base class is torn down, so the dialog goes while the container it was given
    // still exists.
    ~VoucherRedeemFailures() override { delete redeem; }
    // Runs one look-up to its end and returns the error shown; an empty string means there was
    // none.
    QString lookUp(const QString& code)
    {
        redeem->codeField()->setText(code);
        redeem->searchButton()->click();
        test::waitUntil([&] { return !redeem->isLookingUp(); });
        return redeem->errorText();
    }

    // Shared with the provider override, so a test can change the answers between look-ups on the
    // same dialog.
    std::shared_ptr<LookUpService> service = std::make_shared<LookUpService>();
    VoucherRedeemDialog* redeem = nullptr;
};

TEST_F(VoucherRedeemFailures, AFailedLookUpOrRedeemSaysItAfterItsLeadAndOfflineSaysSo)
{
    // An AppException's message is shown after the lead, whereas a refused connection is replaced
    // by a sentence of its own and its raw text is not shown.
    const std::pair<std::exception_ptr, QString> lookUps[] = {
        {std::make_exception_ptr(AppException(QStringLiteral("Table down"))), "Error looking up voucher: Table down"},
        {std::make_exception_ptr(std::runtime_error("Connection refused")), "Can't look up vouchers while offline."},
    };
    for (const auto& [failure, shown] : lookUps) {
        service->fails = failure;
        EXPECT_EQ(lookUp("K7QM-4XP"), shown);
        EXPECT_FALSE(redeem->selected().has_value());
    }

    service->fails = nullptr;
    service->found = {voucher("20261205000000#V0000001", "K7QM-4XP", 50, 50, VoucherStatus::active)};
    EXPECT_EQ(lookUp("K7QM-4XP"), "");
    // No voucher was picked by hand: a single match is selected by the look-up itself.
    ASSERT_TRUE(redeem->selected().has_value());
    redeem->redeemButton()->click();
    // Not redeeming is also the state before the work starts, so the wait asks for an error text
    // too. The look-up left that text empty, so anything in it comes from the redeem.
    ASSERT_TRUE(test::waitUntil([&] { return !redeem->isRedeeming() && !redeem->errorText().isEmpty(); }));
    EXPECT_EQ(redeem->errorText(), "Failed to redeem voucher: The sale could not be read");
    // A failed redeem leaves no payment behind and keeps the dialog open.
    EXPECT_FALSE(redeem->payment().has_value());
    EXPECT_TRUE(redeem->isVisible());
}

TEST_F(VoucherScreens, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before the widgets of this round are made, and before the canvas colour is
        // taken from the window's tokens.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            // Keeps the image names apart, for example vouchers_list_paper_1280 and
            // vouchers_list_dusk_480.
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);

            VouchersListScreen* list = openList();
            // The liability has its own provider, and openList waits for the list body alone, so
            // the chip needs a separate wait before the picture is taken.
            ASSERT_TRUE(test::waitUntil([&] { return list->liabilityChip()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_EQ(codes(list).first(), "K7QM-4XP");
            EXPECT_EQ(list->rows()->data(list->rows()->index(1), Qt::AccessibleDescriptionRole).toString(), "Partial");
            // No row may reach past the viewport's right edge, which matters most at the 480
            // width.
            for (int row = 0; row < list->rows()->rowCount(); ++row)
                EXPECT_LE(list->listView()->visualRect(list->rows()->index(row)).right(), list->listView()->viewport()->width());
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "vouchers_list_" + suffix);
            delete list;

            auto* redeem = new VoucherRedeemDialog(*container, 8000, &window);
            redeem->show();
            redeem->selectVoucher(vouchers[1]);
            QApplication::processEvents();
            // The amount is prefilled with what is left on the voucher, 20, and not its original
            // 50.
            EXPECT_EQ(redeem->amountField()->text(), "20.00");
            EXPECT_EQ(redeem->findChild<QLabel*>("voucher-redeem-selected-code")->text(), "ZZ9P-2QA");
            test::expectScreenshot(*redeem, "voucher_redeem_dialog_" + suffix);
            delete redeem;

            auto* detail = place(new VoucherDetailScreen(*container, vouchers[1].id));
            // The voucher and its ledger come from separate providers, so both must have arrived.
            ASSERT_TRUE(test::waitUntil([&] { return detail->shownBody() == "voucher" && detail->ledger()->isVisible(); }));
            QApplication::processEvents();
            for (const QString& shown : {QString("ZZ9P-2QA"), QString("$20.00"), QString("$50.00"), QString("Mere Tane")})
                EXPECT_TRUE(shows(detail, shown)) << shown.toStdString();
            EXPECT_TRUE(detail->voidButton()->isVisible());
            EXPECT_FALSE(detail->deleteButton()->isVisible()) << "money was taken from it";
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "voucher_detail_" + suffix);
            // Removes the page before the next round places a list in the same window.
            delete detail;
        }
    }
}

}  // namespace
