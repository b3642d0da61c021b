/*
 * Feeds fixed records through the customer model, the table codec, the ledger sort and the
 * customer page's view values, and compares the results with literals. Records go in as plain
 * values or through the map form, and items built by the writers are handed to the readers, so one
 * test can cover both directions. One sign rule runs through the file: a negative balance is money
 * the customer owes, and a credit limit is held as a negative number. Where a test walks a table
 * of cases, the row's name or key is attached to most checks so a failure tells which row broke.
 */
#include "fake_clock.h"

#include "exceptions/app_exception.h"
#include "exceptions/format_exception.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/model/customer_transaction.h"
#include "features/customers/services/customers/customer_detail_view.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// One row: the limit as entered, the limit the record keeps, and how far the customer may owe. An
// unset limit stays unset and is not turned into 0, though both give an allowance of 0.
struct LimitCase {
    std::optional<double> given;
    std::optional<double> held;
    double allowance;
};

TEST(CustomerRecord, ACreditLimitIsHeldNegativeAndItsAllowancePositive)
{
    // 150 and -150 both end as -150 with an allowance of 150, so the sign is forced rather than
    // flipped.
    for (const LimitCase& c : {LimitCase{150, -150, 150}, LimitCase{-150, -150, 150}, LimitCase{0, 0, 0},
                               LimitCase{std::nullopt, std::nullopt, 0}}) {
        Customer customer = Customer{.id = "c1", .name = "Jo"}.copyWith({.name = "Jo", .limit = c.given});
        EXPECT_EQ(customer.limit, c.held);
        EXPECT_EQ(customer.creditAllowance(), c.allowance);
        // The map is built without a limit and the raw value is put in afterwards, so fromMap
        // meets the sign as entered and has to normalise it itself. An unset limit goes in as a
        // JSON null.
        QJsonObject map = Customer{.id = "c1", .name = "Jo"}.toMap();
        map.insert("limit", c.given ? QJsonValue(*c.given) : QJsonValue());
        EXPECT_EQ(Customer::fromMap(map).limit, c.held);
    }
}

TEST(CustomerRecord, TheSearchKeyRunsTheNameEmailAndPhonePiecesTogetherOnce)
{
    struct Case {
        QString name;
        std::optional<QString> email;
        std::optional<QString> phone;
        QString key;
    };
    for (const Case& c : {Case{"Jo Smith", std::nullopt, "021 555", "josmith021555"}, Case{"A.B  C", {}, {}, "abc"},
                          Case{"Ann Ann", {}, {}, "ann"}, Case{"Ann Lee", "ann@lee.nz", "", "annleenz"}}) {
        // Designated initialisers must follow the order in which Customer declares its fields, so
        // phone comes before email here, unlike in Case.
        Customer customer{.name = c.name, .phone = c.phone, .email = c.email};
        // Setting the fields directly does not work out the key, so it has to be refreshed before
        // search is read.
        customer.refreshSarch();
        EXPECT_EQ(customer.search, c.key) << c.name.toStdString();
    }
}

TEST(CustomerRecord, TheMapFormHoldsAllTenKeysAndReadsBack)
{
    test::FakeClock clock;
    Customer customer = Customer::create("Kiri", clock);
    customer.email = "kiri@example.nz";
    customer.balance = -12.5;
    customer.accountEnabled = true;
    customer.limit = -100;
    const QJsonObject map = customer.toMap();
    EXPECT_EQ(map.size(), 10);
    // A missing key would give an undefined value, for which isNull is false, so this also proves
    // that an unset phone is still written, as null.
    EXPECT_TRUE(map.value("phone").isNull());
    EXPECT_EQ(map.value("limit").toDouble(), -100);
    EXPECT_EQ(Customer::fromMap(map), customer);
    EXPECT_EQ(customer.id.size(), 14);
    // An id alone is not enough to make a customer; the map form is refused rather than filled
    // with defaults.
    EXPECT_THROW(Customer::fromMap(QJsonObject{{"id", "c1"}}), FormatException);
}

TEST(CustomerItems, ACustomerItemLeavesOutBlankTextsAndTheAccountWhenOff)
{
    Customer plain{.id = "c1", .name = "Jo", .notes = "   ", .timestamp = "2026-03-02T09:00:00.000+13:00"};
    plain.email = " jo@x.nz ";
    const QJsonObject item = customeritems::customerItem(plain, "s1");
    // The whole object is compared, so an extra key fails too: no phone, no notes and no account
    // fields. Blank notes are dropped, but the email keeps its outer spaces, as blankness decides
    // only whether a text is written. The extra parentheses keep the macro from splitting the
    // braces at their commas.
    EXPECT_EQ(item, (QJsonObject{{"pk", "SITE#s1"},
                                 {"sk", "CUST#c1"},
                                 {"name", "Jo"},
                                 {"date", "2026-03-02T09:00:00.000+13:00"},
                                 {"email", " jo@x.nz "}}));

    Customer account = plain;
    account.accountEnabled = true;
    account.balance = 20;
    account.limit = 50;   // entered as a positive amount
    account.notes = " owes for lunch ";
    const QJsonObject written = customeritems::customerItem(account, "s1");
    EXPECT_EQ(written.value("isAct"), QJsonValue(true));
    // Assigning the field does not go through copyWith, so the record still holds 50 and it is the
    // item writer that turns it into -50.
    EXPECT_EQ(written.value("limit").toDouble(), -50);
    EXPECT_EQ(written.value("notes").toString(), " owes for lunch ");

    test::FakeClock clock;
    // An item with nothing but its sort key is still readable: the id is what follows "CUST#", the
    // name is empty, the account is off, and the clock supplies the missing timestamp.
    const Customer read = customeritems::customerFromItem(QJsonObject{{"sk", "CUST#c9"}}, clock);
    EXPECT_EQ(read.id, "c9");
    EXPECT_EQ(read.name, "");
    EXPECT_FALSE(read.accountEnabled);
    EXPECT_EQ(read.timestamp, "2026-03-02T09:00:00.000+13:00");
    EXPECT_EQ(customeritems::customerFromItem(written, clock).balance, 20);
}

// One codec for both writers: the override the customer repository books carries no sale
// fields, the order write's entry does; current and legacy items read alike.
TEST(CustomerItems, LedgerItemsOfBothWritersAndBothPrefixesReadBack)
{
    CustomerTransaction entry;
    entry.id = "20260302090000#abcdEFGH";
    entry.type = TransactionType::override;
    entry.customerId = "c1";
    entry.note = "Balance set";
    entry.balance = 40;
    entry.timestamp = "2026-03-02T22:00:00.000+13:00";
    const QJsonObject override = customeritems::ledgerItem(entry, "s1", customeritems::ledgerUser(entry, "u1#Ana"));
    // The entry id itself contains a "#", so the key has four parts. A reader has to take off the
    // prefix and the customer id and keep the rest whole.
    EXPECT_EQ(override.value("sk").toString(), "ACCOUNT_TX#c1#20260302090000#abcdEFGH");
    EXPECT_EQ(override.value("gsi2_pk").toString(), "SITE#s1#TX");
    EXPECT_EQ(override.value("gsi2_sk").toString(), "ACCOUNT#20260302090000#abcdEFGH");
    EXPECT_EQ(override.value("user").toString(), "u1#Ana");
    EXPECT_EQ(override.value("type").toString(), dbName(TransactionType::override));
    // Without SaleFields the sale keys are absent, not written as empty or zero.
    EXPECT_FALSE(override.contains("amt") || override.contains("payId") || override.contains("ordId"));

    const CustomerTransaction credit = entry.copyWith("Account Credit", 25, 65);
    EXPECT_EQ(QJsonDocument::fromJson(credit.toJson()).object().value("userId"), QJsonValue(""));
    // SaleFields takes the payment id before the order id, as the read back into paymentId and
    // orderId below confirms.
    const QJsonObject sale = customeritems::ledgerItem(credit, "s1", customeritems::ledgerUser(credit, "u1#Ana"),
                                                       customeritems::SaleFields{"pay1", "ord1", 25});
    // The same user text was offered as for the override, yet this entry gets an empty one; the
    // key is still present, since an undefined value would not equal "".
    EXPECT_EQ(sale.value("user"), QJsonValue(""));
    EXPECT_EQ(sale.value("amt").toDouble(), 25);

    struct ReadCase {
        QString sk;
        QJsonObject extra;
        CustomerTransaction expected;
    };
    CustomerTransaction current{.id = "20260302090000#abcdEFGH", .type = TransactionType::credit, .customerId = "c1",
                                .orderId = "ord1", .paymentId = "pay1", .note = "Account Credit", .amount = 25,
                                .balance = 65, .timestamp = "2026-03-02T22:00:00.000+13:00"};
    // What a sparse item reads as: missing texts become "", missing numbers 0. Its unknown type
    // "debit-ish" falls back to the type a default entry has, where the strict JSON form further
    // down throws.
    CustomerTransaction legacy{.id = "20200101000000#oldOLD01", .customerId = "c1", .orderId = "", .paymentId = "",
                               .note = "", .amount = 0, .balance = 0, .timestamp = ""};
    for (const ReadCase& c : {ReadCase{"ACCOUNT_TX#c1#20260302090000#abcdEFGH", sale, current},
                              ReadCase{"TRX#c1#20200101000000#oldOLD01", QJsonObject{{"type", "debit-ish"}}, legacy}}) {
        QJsonObject item = c.extra;
        item.insert("sk", c.sk);
        EXPECT_EQ(customeritems::transactionFromItem(item), c.expected) << c.sk.toStdString();
    }
    // The part after the customer id must hold a "#" of its own. The writer below makes the same
    // demand, so an id that could not be read back is not written either.
    EXPECT_THROW(customeritems::transactionFromItem(QJsonObject{{"sk", "TRX#c1#nohash"}}), FormatException);
    entry.id = "nohash";
    EXPECT_THROW(customeritems::ledgerItem(entry, "s1", "u"), FormatException);
}

// The amount is positive for both types; the type tells its direction. A debit of 22 from 0 leaves
// -22, and a credit of 22 then leaves 0.
CustomerTransaction ledgerEntry(QString id, TransactionType type, double amount, double balance, QString at)
{
    return CustomerTransaction{.id = std::move(id),
                               .type = type,
                               .customerId = "c1",
                               .amount = amount,
                               .balance = balance,
                               .timestamp = std::move(at)};
}

QStringList idsOf(const QList<CustomerTransaction>& ledger)
{
    QStringList ids;
    for (const CustomerTransaction& entry : ledger)
        ids.append(entry.id);
    return ids;
}

// The ledger as the table lists it (by id, newest first) and the order it was booked in.
struct LedgerOrderCase {
    const char* name;
    QList<CustomerTransaction> listed;
    QStringList booked;
    bool eitherWay = true;  // the same order however the table listed them
};

TEST(CustomerLedgerOrder, EntriesGoByWhenTheyWereBookedAndOneMillisecondsByTheirBalances)
{
    // Shared by entries whose ids also carry the same second, so neither time nor id can tell
    // which was booked first and only the balances are left.
    const QString at = "2026-03-02T10:00:05.250+13:00";
    // Taking the amount back out of a balance gives where an entry started. In the third case the
    // debit of 5 ending at -15 started at -10, which the older entry left, and the credit of 15
    // ending at 0 started at -15, so the debit came first. In the second case nothing is older, so
    // the chain starts from 0 and the sale precedes its repayment. In the last, the starts of -35
    // and -65 meet no other balance. The first case is settled by timestamp, against the order of
    // the ids.
    const QList<LedgerOrderCase> cases{
        {"a repayment keyed to its cart's earlier time, booked after the account sale",
         {ledgerEntry("20260302100005#SALE0000", TransactionType::debit, 22, -22, "2026-03-02T10:00:05.100+13:00"),
          ledgerEntry("20260302100000#REPAY000", TransactionType::credit, 22, 0, "2026-03-02T10:09:00.000+13:00")},
         {"20260302100000#REPAY000", "20260302100005#SALE0000"}},
        {"a sale and its repayment in one millisecond, listed the wrong way round",
         {ledgerEntry("20260302100005#AAAAAAAA", TransactionType::debit, 22, -22, at),
          ledgerEntry("20260302100005#BBBBBBBB", TransactionType::credit, 22, 0, at)},
         {"20260302100005#BBBBBBBB", "20260302100005#AAAAAAAA"}},
        {"one millisecond's entries start from the balance the entry before them left",
         {ledgerEntry("20260302100005#AAAAAAAA", TransactionType::credit, 15, 0, at),
          ledgerEntry("20260302100005#BBBBBBBB", TransactionType::debit, 5, -15, at),
          ledgerEntry("20260301090000#OLDER000", TransactionType::debit, 10, -10, "2026-03-01T09:00:00.000+13:00")},
         {"20260302100005#AAAAAAAA", "20260302100005#BBBBBBBB", "20260301090000#OLDER000"}},
        {"balances that do not chain keep the listed order",
         {ledgerEntry("20260302100005#AAAAAAAA", TransactionType::debit, 5, -40, at),
          ledgerEntry("20260302100005#BBBBBBBB", TransactionType::debit, 5, -70, at)},
         {"20260302100005#AAAAAAAA", "20260302100005#BBBBBBBB"},
         false},
    };
    for (const LedgerOrderCase& c : cases) {
        EXPECT_EQ(idsOf(newestFirst(c.listed)), c.booked) << c.name;
        // Reversing the input must not change the answer. The unchained case is left out because
        // its answer is the listed order itself.
        if (c.eitherWay)
            EXPECT_EQ(idsOf(newestFirst(QList<CustomerTransaction>(c.listed.crbegin(), c.listed.crend()))), c.booked)
                << c.name << " (listed the other way)";
    }
}

TEST(CustomerTransactionRecord, TheJsonFormIsStrictAboutWhatItNeeds)
{
    CustomerTransaction entry{.id = "20260302090000#abcdEFGH", .type = TransactionType::debit, .customerId = "c1",
                              .note = "Flat white", .amount = 4.5, .balance = -4.5, .timestamp = "t"};
    EXPECT_EQ(CustomerTransaction::fromJson(entry.toJson()), entry);
    QJsonObject map = entry.toMap();
    EXPECT_EQ(map.size(), 10);
    // A null amount is accepted and read as unset, unlike the keys removed one at a time below.
    map.insert("amount", QJsonValue());
    EXPECT_EQ(CustomerTransaction::fromMap(map).amount, std::nullopt);
    for (const char* broken : {"id", "customerId", "timestamp", "balance", "type"}) {
        QJsonObject without = entry.toMap();
        without.remove(QLatin1String(broken));
        EXPECT_THROW(CustomerTransaction::fromMap(without), FormatException) << broken;
    }
    // This map still has the null amount accepted above, so the unknown type is the only cause of
    // the throw.
    map.insert("type", "refund");
    EXPECT_THROW(CustomerTransaction::fromMap(map), FormatException);
    EXPECT_EQ(TransactionTypes::fromDbName(dbName(TransactionType::credit).toLower()), TransactionType::credit);
    // The lookup itself answers an empty or unknown name with nothing; it is fromMap that turns
    // this into an exception.
    EXPECT_EQ(TransactionTypes::fromDbName(QString()), std::nullopt);
    EXPECT_EQ(TransactionTypes::fromDbName(QStringLiteral("nothing")), std::nullopt);
}

// The customer page's account figures by the balance's sign, and its loyalty card's parts by
// the state of the two reads behind it.
TEST(CustomerDetailViews, TheAccountByItsSignAndTheLoyaltyCardByItsReads)
{
    using Sign = CustomerDetailAccount::Sign;
    struct AccountCase {
        const char* name;
        Customer customer;
        CustomerDetailAccount view;
    };
    // With no account the balance of -5 is ignored and the view stays at its defaults. Otherwise
    // the minus goes before the currency sign, the limit of -100 is shown as a positive "$100.00",
    // and an unset limit shows "$0.00" with "pay in full".
    const AccountCase accounts[] = {
        {"no account", Customer{.id = "c1", .balance = -5}, {}},
        {"owes within a limit",
         Customer{.id = "c1", .balance = -12.5, .accountEnabled = true, .limit = -100},
         {true, "-$12.50", Sign::owes, "owes", "$100.00", "can owe"}},
        {"in credit",
         Customer{.id = "c1", .balance = 20, .accountEnabled = true},
         {true, "$20.00", Sign::credit, "in credit", "$0.00", "pay in full"}},
        {"square",
         Customer{.id = "c1", .accountEnabled = true},
         {true, "$0.00", Sign::none, "", "$0.00", "pay in full"}},
    };
    for (const AccountCase& c : accounts)
        EXPECT_EQ(CustomerDetailAccount::of(c.customer, CurrencyFormatter()), c.view) << c.name;

    using Programs = AsyncValue<QList<LoyaltyProgram>>;
    using Cards = AsyncValue<QList<LoyaltyEnrollment>>;
    using Kind = CustomerLoyaltyPart::Kind;
    const LoyaltyProgram coffee{.id = "p1", .name = "Coffee", .threshold = 10};
    const LoyaltyProgram cake{.id = "p2", .name = "Cake", .threshold = 5};
    // A card the customer has left but which still has stamps, to show that leaving does not clear
    // them from the page's data.
    const LoyaltyEnrollment left{.customerId = "c1", .programId = "p2", .stamps = 3, .enrolled = false};
    const auto down = std::make_exception_ptr(AppException("The loyalty table is busy."));
    struct LoyaltyCase {
        const char* name;
        Programs programs;
        Cards cards;
        QList<Kind> kinds;
        QString message;
    };
    // A single loading or error part replaces the programmes until both reads have data. Cards
    // being read again count as loading even though earlier data is held. Once read, there is one
    // part per programme, with or without a card.
    const LoyaltyCase loyalties[] = {
        {"programmes read", Programs::loading(), Cards::data({}), {Kind::loading}, ""},
        {"cards read again",
         Programs::data({coffee}),
         Cards::loadingAgain(Cards::data({}), Cards::Rerun::refresh),
         {Kind::loading},
         ""},
        {"cards failed",
         Programs::data({coffee}),
         Cards::error(down),
         {Kind::error},
         "Error: The loyalty table is busy."},
        {"read", Programs::data({coffee, cake}), Cards::data({left}), {Kind::program, Kind::program}, ""},
    };
    for (const LoyaltyCase& c : loyalties) {
        SCOPED_TRACE(c.name);
        const QList<CustomerLoyaltyPart> parts = customerLoyaltyParts("c1", c.programs, c.cards);
        QList<Kind> kinds;
        for (const CustomerLoyaltyPart& part : parts)
            kinds.append(part.kind);
        EXPECT_EQ(kinds, c.kinds);
        // value(0) gives a default part for an empty list, so a wrong result is reported by the
        // checks instead of reading out of range.
        EXPECT_EQ(parts.value(0).message, c.message);
    }
    const QList<CustomerLoyaltyPart> read =
        customerLoyaltyParts("c1", Programs::data({coffee, cake}), Cards::data({left}));
    EXPECT_EQ(read[0].enrollment, (LoyaltyEnrollment{.customerId = "c1", .programId = "p1"}))
        << "never joined: enrolled, no stamps";
    // Parts follow the order of the programmes, so the card for "p2" lands second although it is
    // the only card, and it comes through unchanged.
    EXPECT_EQ(read[1].enrollment, left);
    EXPECT_EQ(read[1].key(), "p2");
    EXPECT_FALSE(customerDetailShowsLoyalty(Programs::data({})));
}

}  // namespace
