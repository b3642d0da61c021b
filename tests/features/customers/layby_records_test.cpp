/*
 * Checks how laybys are read from and written to their stored JSON, and what the detail, create
 * and history views show for each state. The record tests start from one complete stored map and
 * change or drop single keys, so a failure points at that key. The view tests build a state by
 * hand, pass it to a function that returns a plain view, and compare its fields, with no widget or
 * repository involved. Search is tested last, as a table of queries against one layby.
 */
#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/customers/model/layby.h"
#include "features/customers/services/laybys/layby_create_controller.h"
#include "features/customers/services/laybys/layby_detail_view.h"
#include "features/customers/services/laybys/layby_reporting.h"

#include <QJsonArray>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Builds a valid stored layby, puts in the changes, then drops one key. The removal comes last, so
// a key named in both ends up absent; with no key named, the map stays whole.
QJsonObject storedLayby(QJsonObject changes = {}, const QString& without = {})
{
    QJsonObject map{{"id", "20261214210000#AbCd1234"}, {"custId", "c1"},         {"custName", "Ana Smith"},
                    {"status", "active"},                {"ordId", "o1"},         {"createdAt", "2026-12-14T21:00:00.000Z"},
                    {"items", QJsonArray{QJsonObject{{"pid", "p1"}, {"name", "Bike"}, {"qty", 2.0}, {"price", 120}}}},
                    {"totalAmt", 240},                   {"paid", 40}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        map.insert(it.key(), *it);
    map.remove(without);
    return map;
}

TEST(LaybyRecord, TheStoredMapReadsBackAndLeavesOutWhatIsUnset)
{
    Layby layby = Layby::fromMap(storedLayby());
    EXPECT_EQ(layby.items, (QList<LaybyItem>{{.productId = "p1", .name = "Bike", .qty = 2, .price = 120}}));
    // The stored map has no updAt, so the reader falls back to createdAt.
    EXPECT_EQ(layby.lastUpdatedAt, layby.createdAt);
    const QJsonObject written = layby.toMap();
    EXPECT_EQ(written.value("updAt"), written.value("createdAt"));
    // An unset value must leave its key out altogether; a key holding null or an empty text would
    // fail here.
    for (const char* key : {"custPhone", "custEmail", "completedAt", "expAt", "cancelledAt", "notes"})
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key;
    // Reading back what was written must give an equal layby, so a field lost on either side shows
    // up here.
    EXPECT_EQ(Layby::fromMap(written), layby);

    // A cancel entry has no amount. The key amt must be left out, and reading the entry back must
    // still give an equal one.
    const LaybyTransaction entry{.laybyId = layby.id, .type = LaybyEventType::cancel, .balanceAfter = 200,
                                 .userId = "u1", .note = "Cancelled by user", .timestamp = "t", .id = "1#2"};
    EXPECT_FALSE(entry.toMap().contains("amt"));
    EXPECT_EQ(LaybyTransaction::fromMap(entry.toMap()), entry);
}

// One altered stored map and what must be read from it. The without field names the key to drop,
// and is empty where the case only changes a value.
struct MapCase {
    const char* name;
    QJsonObject changes;
    const char* without;
    LaybyStatus status;
    double total;
    double paid;
};

class LaybyMaps : public testing::TestWithParam<MapCase> {};

TEST_P(LaybyMaps, AmountsAndStatusesReadTolerantly)
{
    // The status and both amounts are checked in each case, so a change to one key must not
    // disturb the others.
    const Layby layby = Layby::fromMap(storedLayby(GetParam().changes, QLatin1String(GetParam().without)));
    EXPECT_EQ(layby.status, GetParam().status);
    EXPECT_EQ(layby.totalAmount, GetParam().total);
    EXPECT_EQ(layby.amountPaid, GetParam().paid);
}

// A missing amount reads as 0, a status reads in any letter case, and an unknown status falls back
// to active. The lambda gives each case its name in the test output; GoogleTest accepts only
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Stored, LaybyMaps,
    testing::Values(MapCase{"noPaid", {}, "paid", LaybyStatus::active, 240, 0},
                    MapCase{"noTotal", {}, "totalAmt", LaybyStatus::active, 0, 40},
                    MapCase{"upperCase", {{"status", "COMPLETED"}}, "", LaybyStatus::completed, 240, 40},
                    MapCase{"mixedCase", {{"status", "Cancelled"}}, "", LaybyStatus::cancelled, 240, 40},
                    MapCase{"unknownStatus", {{"status", "on_hold"}}, "", LaybyStatus::active, 240, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaybyRecord, ARecordMissingARequiredKeyFailsToRead)
{
    // A missing amount is forgiven, but without one of these keys the record is refused. A missing
    // status throws, whereas a status with an unknown word reads as active.
    for (const char* key : {"id", "custId", "custName", "ordId", "createdAt", "status", "items"})
        EXPECT_THROW(Layby::fromMap(storedLayby({}, QLatin1String(key))), FormatException) << key;
    // One bad item refuses the whole layby: this one has a name but no pid, qty or price.
    EXPECT_THROW(Layby::fromMap(storedLayby({{"items", QJsonArray{QJsonObject{{"name", "x"}}}}})), FormatException);
}

TEST(LaybyRecord, EntryTypesReadWithoutRegardToCase)
{
    // The entry has no balance, which must read as 0 and not fail.
    QJsonObject entry{{"lId", "l1"}, {"type", "DEPOSIT"}, {"ts", "t"}, {"id", "1#2"}};
    EXPECT_EQ(LaybyTransaction::fromMap(entry).type, LaybyEventType::deposit);
    EXPECT_EQ(LaybyTransaction::fromMap(entry).balanceAfter, 0);
    // An unknown type reads as create instead of throwing, much as an unknown status reads as
    // active.
    entry.insert("type", "layaway");
    EXPECT_EQ(LaybyTransaction::fromMap(entry).type, LaybyEventType::create);
}

TEST(LaybyRecord, ReferenceAndRemainingAmount)
{
    // The reference is the part of the id before the first #, so a second # makes no difference.
    // An id without one is used whole.
    EXPECT_EQ(Layby::referenceFor("NOHASH"), "NOHASH");
    EXPECT_EQ(Layby::referenceFor("20261214210000#ab#cd"), "20261214210000");
    // Paid 0.004 over the total, the remaining amount must be 0 and not a small negative number.
    Layby layby{.totalAmount = 100, .amountPaid = 100.004};
    EXPECT_EQ(layby.amountRemaining(), 0);
    EXPECT_TRUE(layby.isComplete());
    layby.amountPaid = 99.99;
    // As doubles, 100 - 99.99 comes to slightly more than 0.01. The exact comparison holds only if
    // the result is rounded to cents, and one cent owing is enough to keep the layby open.
    EXPECT_EQ(layby.amountRemaining(), 0.01);
    EXPECT_FALSE(layby.isComplete());
    // 0.07 and 99.88 paid on 99.95 add up to just under it as doubles.
    layby = Layby{.totalAmount = 99.95, .amountPaid = 0.07 + 99.88};
    EXPECT_TRUE(layby.isComplete());
}

// The page's body for each state of its read; a re-read and a failure after a read keep the
// layby shown.
TEST(LaybyDetailViews, EachReadShowsItsBody)
{
    using Body = LaybyDetailView::Body;
    using Read = AsyncValue<std::optional<Layby>>;
    const Layby active{.id = "l1", .status = LaybyStatus::active};
    const Layby completed{.id = "l2", .status = LaybyStatus::completed};
    const auto failure = std::make_exception_ptr(AppException("The table is down."));
    struct Case {
        const char* what;
        Read read;
        Body body;
        QString message;
        std::optional<Layby> layby;
        bool actions;
    };
    // Actions are offered only for an active record. In the last two cases the read is loading or
    // failed but still carries an older layby, so the record and its actions stay and no message
    // is shown.
    const Case cases[] = {
        {"first read", Read::loading(), Body::loading, "Loading…", std::nullopt, false},
        {"failed first read", Read::error(failure), Body::error, "Error: The table is down.", std::nullopt, false},
        {"no such layby", Read::data(std::nullopt), Body::missing, "", std::nullopt, false},
        {"active", Read::data(active), Body::record, "", active, true},
        {"completed", Read::data(completed), Body::record, "", completed, false},
        {"read again", Read::loadingAgain(Read::data(active), Read::Rerun::refresh), Body::record, "", active, true},
        {"failed after a read", Read::error(failure).keepingOlder(Read::data(active)), Body::record, "", active, true},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the checks below are the same lines for
        // each case.
        SCOPED_TRACE(c.what);
        const LaybyDetailView view = LaybyDetailView::of(c.read);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.message, c.message);
        EXPECT_EQ(view.record, c.layby);
        EXPECT_EQ(view.actions, c.actions);
    }
}

// The create dialog from no customer to the layby made: the phone read from the record decides
// the warning, and only a refusal for want of a phone offers the fix.
TEST(LaybyCreateViews, EachStageShowsWhatStaffNeedNext)
{
    // This customer has no phone; phoned is the same person with one. The cases pair them as the
    // customer picked and the record read.
    const Customer ana{.id = "c1", .name = "Ana Smith"};
    Customer phoned = ana;
    // The spaces at both ends are deliberate: the view must show the number trimmed.
    phoned.phone = " 021 555 0101 ";
    const Layby made{.id = "20261214210000#AbCd1234",
                     .customerName = "Ana Smith",
                     .totalAmount = 240,
                     .amountPaid = 40};
    struct Case {
        const char* what;
        LaybyCreateState state;
        std::optional<QString> name;
        QString phone;
        bool noPhone, fixShown, createEnabled, busy;
        QString findHint;
    };
    // No warning appears until the record has been read, because the picked customer alone does
    // not settle whether there is a phone. A missing phone gives the warning but leaves Create
    // enabled; it is off only with no customer or while creating. The fix appears only once
    // phoneProblem is set.
    const Case cases[] = {
        {"no customer", {}, std::nullopt, "", false, false, false, false, "Find a customer"},
        {"customer not read yet",
         {.customer = ana},
         "Ana Smith",
         "",
         false,
         false,
         true,
         false,
         "Find a different customer"},
        {"read without a phone",
         {.customer = ana, .stored = ana},
         "Ana Smith",
         "",
         true,
         false,
         true,
         false,
         "Find a different customer"},
        {"read with a phone",
         {.customer = ana, .stored = phoned},
         "Ana Smith",
         "021 555 0101",
         false,
         false,
         true,
         false,
         "Find a different customer"},
        {"creating",
         {.customer = ana, .stored = phoned, .creating = true},
         "Ana Smith",
         "021 555 0101",
         false,
         false,
         false,
         true,
         "Find a different customer"},
        {"refused for the phone",
         {.customer = ana,
          .stored = ana,
          .phoneProblem = true,
          .error = "Customer must have a phone number for laybys"},
         "Ana Smith",
         "",
         true,
         true,
         true,
         false,
         "Find a different customer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LaybyCreateView view = LaybyCreateView::of(c.state, CurrencyFormatter());
        EXPECT_EQ(view.title, "Create Layby");
        // The hint to search shows only while no customer is picked.
        EXPECT_EQ(view.searchHint, !c.name);
        EXPECT_EQ(view.customerName, c.name);
        EXPECT_EQ(view.phone, c.phone);
        EXPECT_EQ(view.noPhone, c.noPhone);
        EXPECT_EQ(view.error, c.state.error);
        EXPECT_EQ(view.fixShown, c.fixShown);
        EXPECT_EQ(view.createEnabled, c.createEnabled);
        // While the layby is being created, both leaving the dialog and editing the contact are
        // shut off.
        EXPECT_EQ(view.cancelEnabled, !c.busy);
        EXPECT_EQ(view.contactEnabled, !c.busy);
        EXPECT_EQ(view.busy, c.busy);
        EXPECT_EQ(view.findHint, c.findHint);
        EXPECT_FALSE(view.created);
    }
    // A state that holds a layby switches the dialog to its result. The balance is the total less
    // what was paid, 240 - 40 = 200, and the reference is the id up to the #.
    const LaybyCreateView done = LaybyCreateView::of({.customer = phoned, .layby = made}, CurrencyFormatter());
    EXPECT_EQ(done.title, "Layby Created");
    EXPECT_EQ(done.created, (LaybyCreatedLines{.reference = "20261214210000",
                                               .customer = "Customer: Ana Smith",
                                               .total = "Total: $240.00",
                                               .balance = "Balance: $200.00"}));
}

// The payment history for each state of its read: a failure's own sentence or the lead, and a
// failure after a read keeps the entries shown.
TEST(LaybyDetailViews, EachHistoryReadShowsItsBody)
{
    using Body = RecordEntriesView<LaybyTransaction>::Body;
    using Read = AsyncValue<QList<LaybyTransaction>>;
    const QList<LaybyTransaction> paid{{.laybyId = "l1", .type = LaybyEventType::payment, .id = "t1"}};
    // Two kinds of failure, one the app's own exception and one a plain runtime_error. The text of
    // each must follow the same lead in the message.
    const auto refused = std::make_exception_ptr(AppException("The table is down."));
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no total"));
    struct Case {
        const char* what;
        Read read;
        Body body;
        QString message;
        QList<LaybyTransaction> entries;
    };
    // An empty list is a finished read with its own sentence, kept apart from a first read, which
    // has no message. A failure that still carries older entries shows those and hides the error.
    const Case cases[] = {
        {"first read", Read::loading(), Body::loading, "", {}},
        {"refused", Read::error(refused), Body::error, "Error loading history: The table is down.", {}},
        {"broken", Read::error(broken), Body::error, "Error loading history: row 3 has no total", {}},
        {"none yet", Read::data({}), Body::empty, "No payment history yet.", {}},
        {"paid", Read::data(paid), Body::entries, "", paid},
        {"failed after a read", Read::error(refused).keepingOlder(Read::data(paid)), Body::entries, "", paid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = laybyHistoryView(c.read);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.message, c.message);
        EXPECT_EQ(view.entries, c.entries);
    }
}

struct SearchCase {
    const char* query;
    bool found;
};

class LaybySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(LaybySearch, FindsByNamePhoneEmailAndReference)
{
    // The name is replaced as well as the contact details added, so the stored Ana Smith is gone
    // and the query smith must find nothing.
    Layby layby = Layby::fromMap(storedLayby());
    layby.customerName = QStringLiteral("Katherine Ngata");
    layby.customerPhone = QStringLiteral("021 555 0199");
    layby.customerEmail = QStringLiteral("kath.ngata@example.com");
    EXPECT_EQ(laybyMatchesQuery(layby, QString::fromUtf8(GetParam().query)), GetParam().found) << GetParam().query;
}

// Phone queries match whatever their spacing and punctuation, and 1214 matches inside the
// reference 20261214210000. Katheryme differs from Katherine in two letters, y for i and m for n,
// and still passes; kxt is too short for its one wrong letter to be forgiven. A query of only
// dashes matches, so it does not hide the layby.
INSTANTIATE_TEST_SUITE_P(
    Queries, LaybySearch,
    testing::Values(SearchCase{"ngata", true}, SearchCase{"021-555-0199", true}, SearchCase{"0215550199", true},
                    SearchCase{"(021) 555 0199", true}, SearchCase{"kath.ngata@example.com", true},
                    SearchCase{"20261214210000", true}, SearchCase{"1214", true},
                    SearchCase{"Katheryme", true},   // seven letters and more: two typing errors pass
                    SearchCase{"kat", true}, SearchCase{"kxt", false}, SearchCase{"--", true},
                    SearchCase{"smith", false}));

}  // namespace
