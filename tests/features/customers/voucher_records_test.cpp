/*
 * Feeds plain voucher values to the functions that total, read, format, encode and store them, and
 * compares the results exactly; no table, relay or window takes part. Most tests are lists of
 * cases: a state or a typed text goes in, the static `of` or a free function turns it into a
 * value, and its fields are checked under the case's name. The page views take an AsyncValue, so
 * first reads, repeated reads and failures can be made by hand. The tests share nothing and can
 * run in any order.
 */
#include "fake_clock.h"

#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/customers/model/voucher.h"
#include "features/customers/model/voucher_code_generator.h"
#include "features/customers/services/vouchers/voucher_batch_view.h"
#include "features/customers/services/vouchers/voucher_detail_view.h"
#include "features/customers/services/vouchers/voucher_redeem_controller.h"
#include "features/customers/services/vouchers/voucher_reporting.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// 30 and 12.5 make the 42.5 expected. The sponsored 20 and the cancelled 50 would each change the
// sum if they slipped in.
TEST(VoucherLiability, OnlyPaidForVouchersStillToSpendCountAndCentsAddUpExactly)
{
    // The original value is 50 for each voucher made here, so a total taken from it instead of
    // from what is left would miss the expected figures.
    const auto one = [](double left, VoucherStatus status, VoucherSourceType source = VoucherSourceType::standard) {
        return Voucher{.originalValue = 50, .status = status, .currentValue = left, .source = source};
    };
    EXPECT_EQ(VoucherReportingService::liabilityOf({one(30, VoucherStatus::active), one(12.5, VoucherStatus::partialUsed),
                                                    one(20, VoucherStatus::active, VoucherSourceType::sponsored),
                                                    one(50, VoucherStatus::cancelled)}),
              42.5);
    // Ten doubles of 0.1 added one after another do not reach 1.0, and EXPECT_EQ compares doubles
    // exactly. The total has to be added up in a way that does not gather binary rounding errors.
    QList<Voucher> tenths;
    for (int i = 0; i < 10; ++i)
        tenths.append(one(0.1, VoucherStatus::partialUsed));
    EXPECT_EQ(VoucherReportingService::liabilityOf(tenths), 1.0);   // not 0.9999999999999999
    EXPECT_EQ(VoucherReportingService::liabilityOf({}), 0);
}

TEST(VoucherRedeemAmount, TypedAmountsReadAsCentsOrNotAtAll)
{
    // Outer spaces and a missing digit on one side of the point are accepted: ".05" is 5 cents and
    // "12." is 1200. A third decimal is refused and not rounded, so "1.234" gives no amount, as do
    // a sign, letters, a second point or a point alone.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {"50", 5000}, {"50.00", 5000}, {"0.1", 10}, {".05", 5}, {"12.", 1200}, {" 7.25 ", 725},
        {"", std::nullopt}, {".", std::nullopt}, {"1.234", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
        {"1.2.3", std::nullopt}};
    for (const auto& [text, cents] : cases)
        EXPECT_EQ(voucherAmountCents(text), cents) << text.toStdString();
    // One voucher goes through three statuses with nothing else changed, so the status alone picks
    // the sentence. Each sentence names the code.
    Voucher used{.code = QStringLiteral("K7QM-4XP"), .status = VoucherStatus::fullyUsed};
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has already been fully used");
    used.status = VoucherStatus::cancelled;
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has been voided and can no longer be used");
    used.status = VoucherStatus::expired;
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has expired");
}

// What the redeem dialog shows as it looks up, offers several, holds one and takes the payment.
TEST(VoucherRedeemView, EachStageShowsItsPartsAndTheChosenVoucherAsTheShopReadsIt)
{
    // The expiry is 18:30 UTC on 4 December, which is 07:30 on the 5th in Auckland (UTC+13 in
    // summer). The "5 Dec 2029" expected below therefore holds only if the date is converted to
    // the shop's zone before it is formatted.
    const Voucher gift{.code = "ZZ9P-2QA",
                       .originalValue = 50,
                       .expiresAt = "2029-12-04T18:30:00.000Z",
                       .customerName = "Mere Tane",
                       .id = "v2",
                       .status = VoucherStatus::partialUsed,
                       .currentValue = 20,
                       .referenceId = "XMAS-7"};
    // No expiry, customer or reference is set here, so the view has to leave those lines at their
    // defaults.
    const Voucher spent{.code = "K7QM-4XP", .originalValue = 30, .id = "v1", .status = VoucherStatus::fullyUsed};
    struct Case {
        const char* name;
        VoucherRedeemState state;
        bool codeEnabled, spinner, searchShown, redeemShown, amountEnabled;
        QString redeemLabel;
        std::optional<VoucherRedeemShown> shown;
    };
    // Two units meet in this text: the voucher's amounts are in dollars (20 reads "$20.00"), the
    // order balance is in cents (8000 reads "$80.00").
    const VoucherRedeemShown giftShown{.voucher = gift,
                                       .reference = "Ref: XMAS-7",
                                       .original = "$50.00",
                                       .remaining = "$20.00",
                                       .remainingLeft = true,
                                       .expires = "Expires: 5 Dec 2029",
                                       .buyer = "Purchased by: Mere Tane",
                                       .amountHelp = "Max: $20.00 | Order remaining: $80.00"};
    // The fields not named keep their defaults, and the comparison of the whole struct then proves
    // that no reference, expiry or buyer text was made up for this voucher.
    const VoucherRedeemShown spentShown{.voucher = spent,
                                        .original = "$30.00",
                                        .remaining = "$0.00",
                                        .amountHelp = "Max: $0.00 | Order remaining: $80.00"};
    // The looking-up case still has `gift` selected. The redeem part stays on show, but no voucher
    // details are given, so an earlier choice cannot be read as the answer to the new code. In the
    // redeeming case the details stay, while the code, the amount and the cancel button are off.
    const Case cases[] = {
        {"typing", {.orderBalance = 8000}, true, false, true, false, true, "Redeem", std::nullopt},
        {"looking up hides the last choice",
         {.orderBalance = 8000, .lookingUp = true, .selected = gift},
         false,
         true,
         false,
         true,
         true,
         "Redeem",
         std::nullopt},
        {"several found",
         {.orderBalance = 8000, .matches = {gift, spent}},
         true,
         false,
         true,
         false,
         true,
         "Redeem",
         std::nullopt},
        {"one chosen", {.orderBalance = 8000, .selected = gift}, true, false, false, true, true, "Redeem", giftShown},
        {"one used up, nothing optional",
         {.orderBalance = 8000, .selected = spent},
         true,
         false,
         false,
         true,
         true,
         "Redeem",
         spentShown},
        {"redeeming",
         {.orderBalance = 8000, .redeeming = true, .selected = gift},
         false,
         false,
         false,
         true,
         false,
         "Redeeming…",
         giftShown},
    };
    // Two fields have no column of their own. Search is enabled except during a lookup, and cancel
    // follows the amount field, so both are off only while redeeming.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoucherRedeemView view =
            VoucherRedeemView::of(c.state, CurrencyFormatter(), QTimeZone("Pacific/Auckland"));
        EXPECT_EQ(view.codeEnabled, c.codeEnabled);
        EXPECT_EQ(view.spinner, c.spinner);
        EXPECT_EQ(view.searchShown, c.searchShown);
        EXPECT_EQ(view.searchEnabled, !c.state.lookingUp);
        EXPECT_EQ(view.redeemShown, c.redeemShown);
        EXPECT_EQ(view.amountEnabled, c.amountEnabled);
        EXPECT_EQ(view.cancelEnabled, c.amountEnabled);
        EXPECT_EQ(view.redeemLabel, c.redeemLabel);
        EXPECT_EQ(view.matches, c.state.matches);
        EXPECT_EQ(view.shown, c.shown);
    }
}

TEST(VoucherCodes, EveryCodeHasTheShapeAndNoLookAlikes)
{
    // A fixed seed gives the same draws on each run, so the count of repeats below cannot pass one
    // time and fail the next.
    SeededRandomSource random(63);
    VoucherCodeGenerator generator(random);
    // The class leaves out I, L, O, 0 and 1, which leaves 23 letters and 8 digits: the 31
    // characters a code can use.
    static const QRegularExpression shape(QStringLiteral("^[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{3}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100000; ++i) {
        const QString code = generator.generateCode();
        // ASSERT ends the test at the first bad code; EXPECT could print up to 100,000 failures.
        ASSERT_TRUE(shape.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    // 31^5 random parts: about 175 repeats among 100,000 are expected, far more would be a biased draw.
    EXPECT_GT(seen.size(), 99700);
}

TEST(VoucherCodes, CheckCharactersAndNormalisedForms)
{
    // Five characters go in and seven come out: the last two, K8, are worked out from the first
    // five. That is why only five positions count as random in the repeat estimate above.
    EXPECT_EQ(VoucherCodeGenerator::codeOf("ABCDE"), "ABCD-EK8");
    // Case, spaces, tabs and the dash are all dropped from what is typed, wherever they stand, so
    // the normalised form is the seven characters alone.
    for (const char* typed : {"abcd-ek8", "  ABCD EK8 ", "AbCd\t-EK8"})
        EXPECT_EQ(VoucherCodeGenerator::normalizeCode(QString::fromLatin1(typed)), "ABCDEK8") << typed;
}

TEST(VoucherRecord, TheStoredMapLeavesOutWhatIsUnsetAndReadsBack)
{
    // The optional fields are left unset on purpose: the loop below looks for their keys in the
    // stored map.
    Voucher voucher{.code = "ABCD-EK8", .originalValue = 50, .id = "20260302090000#abcdEFGH", .normalizedCode = "ABCDEK8",
                    .status = VoucherStatus::partialUsed, .currentValue = 20, .issuedAt = "2026-03-01T20:00:00.000Z",
                    .lastUpdatedAt = "2026-03-02T20:00:00.000Z"};
    const QJsonObject map = voucher.toMap();
    for (const char* absent : {"expAt", "refId", "nRefId", "ordId", "lineKey", "custId", "custName", "note", "batchId"})
        EXPECT_FALSE(map.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(map.value("status").toString(), "partial_used");
    // The whole record is compared after the round trip, so a field that toMap writes and fromMap
    // does not read back, or the other way round, shows up here if it is set above.
    EXPECT_EQ(Voucher::fromMap(map), voucher);

    // From here the map is damaged step by step, and `odd` keeps each change. Status is read
    // whatever its case; an unknown status reads as active and an unknown source as standard;
    // missing amounts read as 0; and a missing update time takes the issue time.
    QJsonObject odd = map;
    odd.insert("status", "PARTIAL_USED");
    EXPECT_EQ(Voucher::fromMap(odd).status, VoucherStatus::partialUsed);
    odd.insert("status", "lost");
    odd.insert("source", "gift");
    odd.remove("origVal");
    odd.remove("currVal");
    odd.remove("updAt");
    const Voucher read = Voucher::fromMap(odd);
    EXPECT_EQ(read.status, VoucherStatus::active);
    EXPECT_EQ(read.source, VoucherSourceType::standard);
    EXPECT_EQ(read.originalValue, 0);
    EXPECT_EQ(read.currentValue, 0);
    EXPECT_EQ(read.lastUpdatedAt, read.issuedAt);
    // A missing status is treated differently from an unknown one: without the key the record is
    // refused with a FormatException.
    odd.remove("status");
    EXPECT_THROW(Voucher::fromMap(odd), FormatException);
    // A fresh copy of the good map, so that the wrongly typed note is the only reason for the
    // exception.
    QJsonObject mistyped = map;
    mistyped.insert("note", 7);
    EXPECT_THROW(Voucher::fromMap(mistyped), FormatException);

    // The enumerator ends in an underscore because void is a C++ keyword; the stored text is plain
    // "void".
    VoucherTransaction entry{.voucherId = voucher.id, .type = VoucherEventType::void_, .amount = 20, .balanceAfter = 20,
                             .userId = "u1", .note = "Voided by user", .timestamp = "t", .id = "20260302090000#zzzzZZZZ"};
    QJsonObject stored = entry.toMap();
    EXPECT_EQ(stored.value("type").toString(), "void");
    EXPECT_EQ(VoucherTransaction::fromMap(stored), entry);
    // An unknown entry type does not throw: it reads as an issue entry.
    stored.insert("type", "gifted");
    EXPECT_EQ(VoucherTransaction::fromMap(stored).type, VoucherEventType::issue);
    EXPECT_EQ(spokenName(VoucherStatus::fullyUsed), "fully used");
}

// The page for each state of its read: a re-read and a failure after a read keep the voucher,
// and the foot and the batch button follow the voucher shown.
TEST(VoucherDetailViews, EachReadShowsItsBodyAndActions)
{
    using Body = VoucherDetailView::Body;
    using Read = AsyncValue<std::optional<Voucher>>;
    // The two vouchers differ in what the actions depend on. The full one can be voided or
    // deleted, the one with 20 of 50 left can only be voided, and its batch id is what brings up
    // the batch button.
    const Voucher unspent{.code = "K7QM-4XP", .originalValue = 50, .status = VoucherStatus::active, .currentValue = 50};
    Voucher batched = unspent;
    batched.currentValue = 20;
    batched.status = VoucherStatus::partialUsed;
    batched.batchId = "b1";
    // One error is the app's own exception and one a standard exception. Both must reach the page
    // as "Error: " followed by their text.
    const auto refused = std::make_exception_ptr(AppException("The table is down."));
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no code"));
    struct Case {
        const char* what;
        Read read;
        Body body;
        QString message;
        std::optional<Voucher> voucher;
        VoucherActions actions;
        bool batch;
    };
    // The last two cases hold a voucher together with a later loading or error state. The older
    // value wins there: the body stays a record with no message, and the actions are still worked
    // out from that voucher.
    const Case cases[] = {
        {"first read", Read::loading(), Body::loading, "Loading…", std::nullopt, {}, false},
        {"refused", Read::error(refused), Body::error, "Error: The table is down.", std::nullopt, {}, false},
        {"broken", Read::error(broken), Body::error, "Error: row 3 has no code", std::nullopt, {}, false},
        {"no such voucher", Read::data(std::nullopt), Body::missing, "Voucher not found", std::nullopt, {}, false},
        {"unspent", Read::data(unspent), Body::record, "", unspent, {.voidIt = true, .remove = true}, false},
        {"partly spent, in a batch", Read::data(batched), Body::record, "", batched, {.voidIt = true}, true},
        {"read again",
         Read::loadingAgain(Read::data(unspent), Read::Rerun::refresh),
         Body::record,
         "",
         unspent,
         {.voidIt = true, .remove = true},
         false},
        {"failed after a read",
         Read::error(refused).keepingOlder(Read::data(batched)),
         Body::record,
         "",
         batched,
         {.voidIt = true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VoucherDetailView view = VoucherDetailView::of(c.read);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.message, c.message);
        EXPECT_EQ(view.record, c.voucher);
        EXPECT_EQ(view.actions, c.actions);
        EXPECT_EQ(view.batch, c.batch);
    }
}

TEST(VoucherDetailViews, TheLedgerSaysWhyItHasNoRows)
{
    using Body = RecordEntriesView<VoucherTransaction>::Body;
    using Read = AsyncValue<QList<VoucherTransaction>>;
    // An id is enough, since the view passes entries through and the test compares the lists.
    const QList<VoucherTransaction> spent{{.id = "t1"}};
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no amount"));
    const std::tuple<const char*, Read, Body, QString> cases[] = {
        {"first read", Read::loading(), Body::loading, "Loading…"},
        {"broken", Read::error(broken), Body::error, "Error: row 3 has no amount"},
        {"none", Read::data({}), Body::empty, "No transactions recorded"},
        {"spent", Read::data(spent), Body::entries, ""},
        {"failed after a read", Read::error(broken).keepingOlder(Read::data(spent)), Body::entries, ""},
    };
    // Entries may be given only with the entries body, so in the loading, error and empty cases
    // the expected list is empty. A failure after a good read keeps the rows and shows no message.
    for (const auto& [what, read, body, message] : cases) {
        SCOPED_TRACE(what);
        const auto view = voucherLedgerView(read);
        EXPECT_EQ(view.body, body);
        EXPECT_EQ(view.message, message);
        EXPECT_EQ(view.entries, body == Body::entries ? spent : QList<VoucherTransaction>{});
    }
}

// A batch's print page: a read again shows the spinner, and "Print Remaining" counts every
// voucher this visit has not printed, a failed print among them.
TEST(VoucherBatchViews, TheReadAndThePrintsShowTheirState)
{
    using Body = VoucherBatchRead::Body;
    using Read = AsyncValue<QList<Voucher>>;
    const QList<Voucher> batch{{.code = "AAAA-111", .id = "v1"},
                               {.code = "BBBB-222", .id = "v2"},
                               {.code = "CCCC-333", .id = "v3"}};
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no code"));
    // Unlike the detail page, this read drops the older list while it loads again, so its count is
    // 0. A failure shows a fixed sentence, not the exception's text.
    const std::tuple<const char*, Read, Body, QString, qsizetype> reads[] = {
        {"first read", Read::loading(), Body::loading, "", 0},
        {"read again", Read::loadingAgain(Read::data(batch), Read::Rerun::refresh), Body::loading, "", 0},
        {"broken", Read::error(broken), Body::error, "Couldn't load the batch.", 0},
        {"empty", Read::data({}), Body::empty, "No vouchers found in this batch.", 0},
        {"three", Read::data(batch), Body::list, "", 3},
    };
    for (const auto& [what, read, body, message, count] : reads) {
        SCOPED_TRACE(what);
        const VoucherBatchRead view = VoucherBatchRead::of(read);
        EXPECT_EQ(view.body, body);
        EXPECT_EQ(view.message, message);
        EXPECT_EQ(view.vouchers.size(), count);
    }

    struct Case {
        const char* what;
        // Keyed by voucher id with three meanings: true is printed, false is a failed print, and
        // no entry is not tried yet. The rows carry the same three as an optional bool.
        QHash<QString, bool> printed;
        bool printing;
        QString printAll;
        bool offered;
        QList<std::optional<bool>> rows;
    };
    // The number offered is the batch less the entries that are true: with v1 printed and v2
    // failed, 3 - 1 = 2. Print all is not offered during a run or once nothing remains.
    const Case cases[] = {
        {"none printed", {}, false, "Print Remaining (3)", true, {std::nullopt, std::nullopt, std::nullopt}},
        {"one printed, one failed",
         {{"v1", true}, {"v2", false}},
         false,
         "Print Remaining (2)",
         true,
         {true, false, std::nullopt}},
        {"printing", {{"v1", true}}, true, "Printing...", false, {true, std::nullopt, std::nullopt}},
        {"all printed", {{"v1", true}, {"v2", true}, {"v3", true}}, false, "All Printed", false, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The id contains "%22", which QString::arg would read as a place marker, and the header
        // has to show it unchanged.
        const VoucherBatchList view = VoucherBatchList::of("B%220261210", batch, c.printed, c.printing);
        EXPECT_EQ(view.header, "Batch ID: B%220261210\nTotal: 3 vouchers");
        EXPECT_EQ(view.printAll, c.printAll);
        EXPECT_EQ(view.printAllOffered, c.offered);
        QList<std::optional<bool>> rows;
        for (const VoucherBatchRow& row : view.rows)
            rows.append(row.printed);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(VoucherExpiry, TheSiteDefaultGivesTheDaysOrNoExpiry)
{
    // ISODateWithMs with a trailing Z gives a UTC time, so the days added below are not shifted by
    // a daylight saving change on the machine running the test.
    const QDateTime issued = QDateTime::fromString("2026-03-01T20:00:00.000Z", Qt::ISODateWithMs);
    struct Case {
        std::optional<qint64> days;
        std::optional<QString> expiry;
    };
    // With no site setting the term is 1095 days, three times 365. The leap day in 2028 makes that
    // end on 28 February 2029, not 1 March. Zero and negative settings both mean no expiry. The
    // -999 only labels the unset case in a failure message.
    for (const Case& c : {Case{std::nullopt, "2029-02-28T20:00:00.000Z"}, Case{30, "2026-03-31T20:00:00.000Z"},
                          Case{1, "2026-03-02T20:00:00.000Z"}, Case{0, std::nullopt}, Case{-5, std::nullopt}})
        EXPECT_EQ(CloudVoucherService::expiryAfter(issued, c.days), c.expiry) << c.days.value_or(-999);
}

}  // namespace
