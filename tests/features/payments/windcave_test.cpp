/*
 * Runs WindcaveService against a fake that speaks its XML over https and stamps requests with the
 * driver's clock. A payment reports CONNECTING, sends a Purchase, then polls with Status requests
 * until an outcome or a deadline; the tests script the fake's answers first and then move the
 * clock. The first report's JSON is enough for a later check to settle the payment. Other tests
 * call the answer mapping, the receipt layout and the document builders directly. One reads the
 * captured trace to see that no key appears in it.
 */
#include "fake_windcave.h"
#include "terminal_fixture.h"

#include "features/payments/services/windcave_service.h"

#include <QJsonDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The fake and the driver are given the same user, key and station, so a request with another key
// is refused.
const QString kUser = QStringLiteral("harbour-cafe");
// A key with the characters that would break the document unescaped.
const QString kKey = QStringLiteral("Zq9&x<7\"k'");
const QString kStation = QStringLiteral("4021");

PaymentApiConfig windcaveConfig(const QString& key = kKey)
{
    return PaymentApiConfig::flexible(QStringLiteral("windcave"),
                                      QJsonObject{{"hitUserId", kUser}, {"hitKey", key}, {"stationId", kStation}});
}

// Members are built before the constructor's body runs, so the fake already has an address when
// the container is opened. The driver comes last because it is built on that container.
class WindcaveTest : public ::testing::Test {
protected:
    WindcaveTest()
    {
        // With no current site the purchase still names a currency: the document expected below
        // says NZD.
        terminal.open({test::terminalAddresses(fake.baseAddress()),
                       currentSiteProvider.overrideWithValue(std::optional<Site>())});
        driverHolder = std::make_unique<WindcaveService>(*terminal.container, windcaveConfig());
    }

    PaymentApiResult run(QCoro::Task<PaymentApiResult> task) { return test::settledTask(terminal.clock, std::move(task)); }

    // Declared before the fake, which takes this clock, and before the driver, which must be
    // destroyed ahead of the container.
    test::TerminalContainer terminal;
    // It stamps each request on the driver's clock.
    test::FakeWindcave fake{terminal.clock, kUser, kKey, kStation};
    std::unique_ptr<WindcaveService> driverHolder;
    WindcaveService& driver() { return *driverHolder; }
};

TEST_F(WindcaveTest, APurchaseWithCashOutSendsTheDocumentByteForByteAndEndsPaidWithTheSurcharge)
{
    fake.playStatus({test::FakeWindcave::Play::Processing, test::FakeWindcave::Play::Approve});
    auto log = test::consume(driver().pay(50.00, 20.00));
    // The clock is not moved here, so the first report has to come without waiting on a timer.
    ASSERT_TRUE(test::waitUntil([&] { return !log->reports.empty(); }));
    // The first report comes before anything is sent, with what a later check needs.
    const PaymentApiResult connecting = log->reports.front();
    EXPECT_EQ(connecting.result, "CONNECTING");
    const QString reference = *connecting.pendingTxnId;
    EXPECT_EQ(reference.size(), 24);
    // The exact text shows that the stored JSON holds the reference and the station but neither
    // the user nor the key.
    EXPECT_EQ(*connecting.apiResponseJson,
              QStringLiteral("{\"src\":\"windcave\",\"transactionId\":\"%1\",\"stationId\":\"4021\"}").arg(reference));

    ASSERT_TRUE(test::settle(terminal.clock, log));
    EXPECT_EQ(log->states(), (std::vector<QString>{"CONNECTING", "SENT", "PROCESSING", "SUCCESS"}));
    const auto purchases = fake.receivedOfType("Purchase");
    ASSERT_EQ(purchases.size(), 1u);
    // In the key, & < " and ' must each arrive as an entity, or the attribute would end early or
    // the XML would not parse. arg() fills both places marked %1, so TxnRef and MRef carry the
    // same reference.
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Scr action=\"doScrHIT\" user=\"harbour-cafe\" key=\"Zq9&amp;x&lt;7&quot;k&apos;\">\n"
                       "  <Amount>30.00</Amount>\n"
                       "  <AmountCash>20.00</AmountCash>\n"
                       "  <Cur>NZD</Cur>\n"
                       "  <TxnType>Purchase</TxnType>\n"
                       "  <Station>4021</Station>\n"
                       "  <TxnRef>%1</TxnRef>\n"
                       "  <DeviceId>POS</DeviceId>\n"
                       "  <PosName>Brelvo</PosName>\n"
                       "  <PosVersion>1.0</PosVersion>\n"
                       "  <VendorId>Brelvo</VendorId>\n"
                       "  <MRef>%1</MRef>\n"
                       "</Scr>")
            .arg(reference);
    EXPECT_EQ(purchases.front().body, expected);
    // A reference is enough here because the stream has ended and the vector no longer grows;
    // `connecting` was copied while reports were still to come.
    const PaymentApiResult& paid = log->last();
    EXPECT_TRUE(paid.isSuccess());
    EXPECT_EQ(paid.message, "APPROVED");
    EXPECT_EQ(paid.surchargeAmount, 1.5);
    EXPECT_EQ(paid.pendingTxnId, reference);
    EXPECT_EQ(test::reportJson(paid).value("AuthCode"), "A1B2C3");
    // The answer counts the surcharge in cents, the report in dollars: 150 becomes 1.5.
    EXPECT_EQ(test::reportJson(paid).value("AmountSurcharge"), 150);
    // The second report is SENT, and its message joins the terminal's two display lines with a
    // line break.
    EXPECT_EQ(log->reports[1].message, "PRESENT CARD\n50.00");
    for (const auto& report : log->reports)
        EXPECT_EQ(report.pendingTxnId, reference);
    // No cash-out: no "AmountCash".
    const QString noCashOut = WindcaveService::transactionDocument("u", "k", "Purchase", 50, 0.0, "NZD", "1", "r");
    // A cash-out of 0.0 counts as none: the whole 50 stays in Amount, and Cur follows it directly.
    EXPECT_TRUE(noCashOut.contains("  <Amount>50.00</Amount>\n  <Cur>NZD</Cur>"));
    EXPECT_FALSE(noCashOut.contains("AmountCash"));
}

// The report stream is lazy: the driver runs on only when the next report is asked for. Sending
// before that could leave a payment at the terminal which the caller has not stored yet.
TEST_F(WindcaveTest, NothingIsSentUntilTheReportAfterConnectingIsAskedFor)
{
    PaymentReports reports = driver().pay(10.00);
    // Asks for the first report and no more. `reports` is passed by reference, so the stream
    // outlives this task and stays paused at CONNECTING during the wait below.
    const PaymentApiResult first = test::settledTask(terminal.clock, [](PaymentReports& r) -> QCoro::Task<PaymentApiResult> {
        auto it = co_await r.begin();
        co_return *it;
    }(reports));
    EXPECT_EQ(first.result, "CONNECTING");
    // The condition never holds, so this waits out its 200 ms, long enough for a request sent too
    // early to show up at the fake.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(fake.received().empty());   // the caller stores the pending payment meanwhile
}

TEST_F(WindcaveTest, TooManyAttemptsLengthenTheWaitBetweenPolls)
{
    using Play = test::FakeWindcave::Play;
    fake.playStatus({Play::TooMany, Play::TooMany, Play::Approve});
    auto log = test::consume(driver().pay(12.00));
    ASSERT_TRUE(test::settle(terminal.clock, log));
    // The refusals add no report of their own: SENT is followed directly by SUCCESS.
    EXPECT_EQ(log->states(), (std::vector<QString>{"CONNECTING", "SENT", "SUCCESS"}));
    const auto& all = fake.received();
    // One Purchase and three Status requests. Asserted, because the lines below index up to
    // all[3].
    ASSERT_EQ(all.size(), 4u);
    // The stamps are fake time, so the gaps are exact. The first wait is 2000 ms, and each refusal
    // adds 200 ms to the waits after it: 2200, then 2400.
    EXPECT_EQ((all[1].atMicros - all[0].atMicros) / 1000, 2000);
    EXPECT_EQ((all[2].atMicros - all[1].atMicros) / 1000, 2200);
    EXPECT_EQ((all[3].atMicros - all[2].atMicros) / 1000, 2400);
}

TEST_F(WindcaveTest, AnOutcomeThatNeverComesEndsUnknownAtTheDeadline)
{
    fake.playStatus({test::FakeWindcave::Play::Processing});
    const qint64 start = terminal.clock.nowMicros();
    auto log = test::consume(driver().pay(9.50));
    // Polls 2 s apart make about 90 in 180 s, and a poll can take more than one step, so the step
    // limit is raised from 400 to 600.
    ASSERT_TRUE(test::settle(terminal.clock, log, 600));
    EXPECT_EQ(log->last().result, "UNKNOWN");
    EXPECT_EQ(log->last().message, "Delayed, status unknown");
    EXPECT_TRUE(log->last().isUnknown());
    // No poll starts after the 180 s.
    EXPECT_LE(fake.received().back().atMicros - start, 180'000'000);
    // Together with the limit on the last request, this brackets the deadline: polling stops by
    // 180 s, and the stream does not give up before then.
    EXPECT_GE(terminal.clock.nowMicros() - start, 180'000'000);
}

TEST_F(WindcaveTest, AStartThatIsNeverAnsweredTimesOutAndTheCheckSettlesIt)
{
    fake.playStart(test::FakeWindcave::Play::Silent);
    const qint64 start = terminal.clock.nowMicros();
    auto log = test::consume(driver().pay(20.00));
    ASSERT_TRUE(test::settle(terminal.clock, log));
    // No SENT here: that state is reported once the start has been answered.
    EXPECT_EQ(log->states(), (std::vector<QString>{"CONNECTING", "TIMEOUT"}));
    EXPECT_EQ(log->last().message, "Timed out. Check for pending payment");
    // The wait for the start's answer ends after 15 s, well before the 180 s that polling may
    // take.
    EXPECT_EQ(terminal.clock.nowMicros() - start, 15'000'000);
    EXPECT_TRUE(log->last().isUnknown());

    // The stored CONNECTING JSON is enough to ask about that transaction at that station.
    fake.playStatus({test::FakeWindcave::Play::Approve});
    const PaymentApiResult checked = run(driver().check(*log->reports.front().apiResponseJson));
    EXPECT_EQ(checked.result, "SUCCESS");
    const auto statuses = fake.receivedOfType("Status");
    // A single Status request, the check's own: the payment did not go on to poll after its
    // timeout.
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses.front().txnRef, *log->reports.front().pendingTxnId);
    EXPECT_EQ(statuses.front().station, kStation);
}

// An unreadable answer to the start does not end the payment, since the terminal may have taken
// it. The driver reports SENT with a plain "Connected..." and lets the polls decide.
TEST_F(WindcaveTest, GarbageDeclinesAndUnconfirmedPaymentsAreReported)
{
    using Play = test::FakeWindcave::Play;
    fake.playStart(Play::Garbage);
    fake.playStatus({Play::Decline});
    auto declined = test::consume(driver().pay(5.00));
    ASSERT_TRUE(test::settle(terminal.clock, declined));
    EXPECT_EQ(declined->states(), (std::vector<QString>{"CONNECTING", "SENT", "FAILED"}));
    EXPECT_EQ(declined->reports[1].message, "Connected...");
    EXPECT_EQ(declined->last().message, "DECLINED");

    fake.playStart(Play::Processing);
    fake.playStatus({Play::Unconfirmed});
    auto unconfirmed = test::consume(driver().pay(5.00));
    ASSERT_TRUE(test::settle(terminal.clock, unconfirmed));
    EXPECT_EQ(unconfirmed->last().result, "ERROR");  // the return code wins over "AP" 1
    EXPECT_TRUE(unconfirmed->last().message.startsWith("Could not confirm this payment."));

    fake.playStatus({Play::NotFound});
    EXPECT_EQ(run(driver().check("no-such-ref")).result, "NOTFOUND");
    // In a payment this answer only lengthens the wait; a check asks once and reports it as the
    // result.
    fake.playStatus({Play::TooMany});
    EXPECT_EQ(run(driver().check("busy-ref")).message, "Exception: too-many-attempts");
    // The driver is passed as a parameter rather than captured: a coroutine keeps its parameters,
    // but not the captures of a temporary lambda.
    EXPECT_EQ(run([](WindcaveService& d) -> QCoro::Task<PaymentApiResult> {
                  auto reports = d.pay(0);
                  auto it = co_await reports.begin();
                  co_return *it;
              }(driver()))
                  .result,
              "INVALID");
}

TEST_F(WindcaveTest, WrongCredentialsAreASystemErrorAndTheKeyIsInNoTraceLine)
{
    // Built on the same container, so its trace lines land in the same capture and are searched
    // below as well.
    WindcaveService wrong(*terminal.container, windcaveConfig(QStringLiteral("not-the-key")));
    fake.playStatus({test::FakeWindcave::Play::Approve});
    const PaymentApiResult refused = run(wrong.check("ref-1"));
    EXPECT_EQ(refused.result, "ERROR");
    EXPECT_EQ(refused.message, "Authentication error - Check HIT credentials");

    auto log = test::consume(driver().pay(50.00, 20.00));
    ASSERT_TRUE(test::settle(terminal.clock, log));
    ASSERT_TRUE(log->last().isSuccess());
    const QStringList lines = terminal.capturedLines();
    // Without any lines the loop below would pass without having looked at anything.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.filter("> WINDCAVE | PAYMENT APPROVED").size() == 1);
    // The documents are traced with the key masked, so the trace still shows that a key was sent.
    EXPECT_TRUE(lines.filter("key=\"***\"").size() >= 1);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
        // In a document the key stands escaped, so a search for its raw form would not find it
        // there. The start of the escaped form is searched for as well.
        EXPECT_FALSE(line.contains("Zq9&amp;x")) << line.toStdString();
        EXPECT_FALSE(line.contains("not-the-key")) << line.toStdString();
    }
}

// One answer document with the result and message it must map to.
struct MappingCase {
    const char* name;
    const char* answer;
    const char* result;
    const char* message;
};

class WindcaveMapping : public WindcaveTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(WindcaveMapping, MapsAnAnswerToItsReport)
{
    const MappingCase& c = GetParam();
    // Called directly, without the network or a poll. Even an answer that is not XML comes back as
    // a report, with the reference that was passed in.
    const PaymentApiResult report = driver().handleHitResponse(QString::fromUtf8(c.answer), "ref");
    EXPECT_EQ(report.result, c.result);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.pendingTxnId, "ref");
}

// A Complete of 1 is not enough for an outcome: without a Result the payment is still PROCESSING,
// and a Result without AP counts as declined. A ReCo other than 00 is an error, with a text of its
// own if the code is known and the bare code if not. An empty DL2 adds no line break to the
// message.
INSTANTIATE_TEST_SUITE_P(
    Answers, WindcaveMapping,
    ::testing::Values(
        MappingCase{"completeWithoutResult", "<Scr><Complete>1</Complete><ReCo>00</ReCo></Scr>", "PROCESSING",
                    "Processing payment..."},
        MappingCase{"approvedWithoutText", "<Scr><Complete>1</Complete><Result><AP>1</AP></Result></Scr>", "SUCCESS",
                    "Approved"},
        MappingCase{"noApproval", "<Scr><Complete>1</Complete><Result><RC>05</RC></Result></Scr>", "FAILED",
                    "Transaction declined"},
        MappingCase{"knownSystemError", "<Scr><Complete>0</Complete><ReCo>PK</ReCo></Scr>", "ERROR",
                    "Windcave has not switched on card payments from the till for this terminal. Contact Windcave to "
                    "turn it on, or check the terminal's station number."},
        MappingCase{"unknownSystemError", "<Scr><ReCo>ZQ</ReCo></Scr>", "ERROR", "Error: ZQ"},
        MappingCase{"displayLines",
                    "<Scr><Complete>0</Complete><ReCo>00</ReCo><DL1>SIGNATURE OK?</DL1><DL2></DL2></Scr>", "PROCESSING",
                    "SIGNATURE OK?"},
        MappingCase{"garbage", "Bad Gateway", "ERROR", "Error: Parse Error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindcaveHitAnswer, ReadsButtonsTimeoutsAndReceipts)
{
    // An empty button element still yields a button, only without a label, and extra spaces before
    // the attribute do no harm.
    const auto answer = WindcaveHitResult::fromXml(
        "<Scr><B1   en=\"0\" /><B2 en=\"1\">Cancel</B2><Tmo>40</Tmo><Result><AmtS>150</AmtS></Result></Scr>");
    ASSERT_TRUE(answer.button1 && answer.button2);
    EXPECT_FALSE(answer.button1->enabled);
    EXPECT_FALSE(answer.button1->label);
    EXPECT_TRUE(answer.button2->enabled);
    EXPECT_EQ(answer.button2->label, "Cancel");
    EXPECT_EQ(answer.result->amountSurcharge, 150);

    test::TerminalContainer terminal;
    terminal.open();
    WindcaveService driver(*terminal.container, windcaveConfig());
    EXPECT_EQ(driver.statusTimeout(), 30s);
    // The results fit Tmo plus 5 s, held between 30 s and 90 s: 40 gives 45, 10 would give 15 and
    // is raised to 30, 100 would give 105 and is cut to 90. One driver takes all three answers, so
    // a later Tmo replaces the earlier one, downwards too.
    for (const auto& [tmo, seconds] : {std::pair{100, 90s}, std::pair{10, 30s}, std::pair{40, 45s}}) {
        driver.handleHitResponse(QStringLiteral("<Scr><Tmo>%1</Tmo></Scr>").arg(tmo), "r");
        EXPECT_EQ(driver.statusTimeout(), seconds) << tmo;
    }

    const QString line90(90, QLatin1Char('x'));
    // The 90 characters wrap at 40 into pieces of 40, 40 and 10. The indent of 4 fits centring on
    // 48 columns, (48 - 40) / 2, and the receipt of width 48 below has none.
    const QString wrapped =
        WindcaveService::pullReceipt(QJsonObject{{"Receipt", line90 + "\nOK"}, {"ReceiptWidth", 40}});
    EXPECT_EQ(wrapped,
              "\n    " + line90.left(40) + "\n    " + line90.mid(40, 40) + "\n    " + line90.right(10) + "\n    OK\n");
    EXPECT_EQ(WindcaveService::pullReceipt(QJsonObject{{"Receipt", "A\nB"}, {"ReceiptWidth", 48}}), "\nA\nB\n");
    // The merchant's receipt is used when there is no Receipt; without a width it comes back
    // unchanged.
    EXPECT_EQ(WindcaveService::pullReceipt(QJsonObject{{"MerchantReceipt", "M"}}), "M");
    EXPECT_EQ(WindcaveService::pullReceipt(QJsonObject{}), "");
}

// Each document read back by Qt's XML reader: every value as it was given, or, for a control
// character XML cannot hold, refused before sending with the field named.
TEST(WindcaveDocuments, ValuesReadBackExactlyOrAreRefusedByName)
{
    // Collects the root's two attributes and the text of each child element by name. The reader
    // undoes the escaping, so the values can be compared with what was given.
    const auto readBack = [](const QString& document) {
        QXmlStreamReader reader(document);
        QHash<QString, QString> values;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("Scr")) {
                values.insert("user", reader.attributes().value("user").toString());
                values.insert("key", reader.attributes().value("key").toString());
            } else {
                const QString name = reader.name().toString();
                values.insert(name, reader.readElementText());
            }
        }
        // A parse error also ends the loop, so it has to be asked for here.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        return values;
    };
    const QString specials = QStringLiteral("&<>\"'");
    // An empty `refusal` means the values must be sent. Tabs and line breaks are tried because an
    // XML reader turns them into spaces in an attribute, and a carriage return into a line feed in
    // text, unless they are written as character references. The literal "k\x01" "ey" is split
    // because "e" is a hex digit and would join the escape.
    const struct {
        QString user, key, station, reference;
        QString refusal;
    } cases[] = {
        {"harbour\tcafe", "k\r\ney", "40\t21", "r\r1", {}},
        {"caf\u00e9 \u014ctaki", "Zq9" + specials, "st\u00e1tion", "ref " + specials + "\n", {}},
        {"u", "k\x01" "ey", "1", "r", "The HIT key holds a control character the terminal cannot take."},
        {"u", "k", QStringLiteral("4") + QChar(0x1b), "r", "The station id holds a control character the terminal cannot take."},
        {"u", "k", "1", QStringLiteral("r") + QChar(0xFFFF), "The transaction reference holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.station.toStdString());
        try {
            const QHash<QString, QString> sent = readBack(
                WindcaveService::transactionDocument(c.user, c.key, "Purchase", 12.5, std::nullopt, "NZD", c.station, c.reference));
            // Reached only if building the document did not throw, so a case that expects a
            // refusal fails here.
            EXPECT_TRUE(c.refusal.isEmpty()) << "sent although it holds a control character";
            EXPECT_EQ(sent.value("user"), c.user);
            EXPECT_EQ(sent.value("key"), c.key);
            EXPECT_EQ(sent.value("Station"), c.station);
            EXPECT_EQ(sent.value("TxnRef"), c.reference);
            // The status document has to keep the reference intact too, or a poll would ask about
            // another transaction.
            EXPECT_EQ(readBack(WindcaveService::statusDocument(c.user, c.key, c.station, c.reference)).value("TxnRef"),
                      c.reference);
        } catch (const PaymentTerminalException& refused) {
            // Needed beside the next line: every text starts with an empty string, so a refusal of
            // good values would otherwise pass.
            EXPECT_FALSE(c.refusal.isEmpty()) << refused.userMessage().toStdString();
            EXPECT_TRUE(refused.userMessage().startsWith(c.refusal)) << refused.userMessage().toStdString();
        }
    }
}

}  // namespace
