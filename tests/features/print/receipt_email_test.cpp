#include "features/print/print_module.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/print/services/email/receipt_html_renderer.h"

#include "moto_ses.h"
#include "peers.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_listener.h"
#include "tcp_relay.h"

#include "core/session/app_config.h"
#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/connectivity/kept_sends.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "utils/date_extensions.h"
#include "utils/ses_client.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using test::motoMessagesTo;
using test::verifyInMoto;

namespace {

const QString kReceiptSender = QStringLiteral("receipts@brelvo.invalid");

// Python's own mail parser, strict about every defect, reads each From header back: the display
// name and the address, or the defects it found. Its address parser keeps the blanks between two
// adjacent encoded words, which RFC 2047 (6.2) and mail programs leave out; they are taken out
// of its parse here before the name is read.
QList<QStringList> readByStrictMailParser(const QStringList& fromHeaders)
{
    const char* script = R"(
import email, json, sys
from email import policy

def find(token, kind):
    if getattr(token, "token_type", None) == kind:
        return token
    if isinstance(token, list):
        for child in token:
            found = find(child, kind)
            if found is not None:
                return found
    return None

def encoded(token):
    return isinstance(token, list) and any(getattr(t, "token_type", None) == "encoded-word" for t in token)

def display_name(sender):
    display = find(sender._parse_tree, "display-name")
    if display is None:
        return sender.addresses[0].display_name
    for here, after in zip(display, display[1:]):
        if encoded(here) and encoded(after) and here[-1].token_type == "cfws":
            del here[-1]
    return display.display_name

out = []
for header in json.load(sys.stdin):
    try:
        message = email.message_from_string(header + "\r\n\r\nbody\r\n", policy=policy.strict)
        sender = message["From"]
        if sender.defects:
            raise ValueError(repr(sender.defects))
        out.append([display_name(sender), sender.addresses[0].addr_spec])
    except Exception as error:
        out.append(["defect", repr(error)])
print(json.dumps(out))
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(QJsonDocument(QJsonArray::fromStringList(fromHeaders)).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    QList<QStringList> read;
    for (const QJsonValue& pair : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        read.append({pair[0].toString(), pair[1].toString()});
    return read;
}

TEST(ReceiptEmailSender, DisplayNamesReadBackAsGivenWithoutControlCharactersThroughAStrictParser)
{
    const QStringList sites{
        QStringLiteral("Harbour Cafe"),
        QStringLiteral("Bob's \"Bar\""),
        QStringLiteral("Back\\slash"),
        QStringLiteral("Café"),
        QStringLiteral("Line\r\nBcc: x@y.nz"),
        QStringLiteral("Nul") + QChar(0) + QStringLiteral("Del\x7f Tab\tEnd") + QChar(0x85),
        QStringLiteral("=?UTF-8?B?RXZpbCBDb3Jw?="),
        QStringLiteral("Ōtaki Beach Café & Bakery — Kāpiti Coast's favourite ☕ since 1987, open daily"),
        QStringLiteral("Pies \U0001F967 & Pints"),
        QStringLiteral("The Harbourside Kitchen and Espresso Bar of the Wellington Waterfront and Oriental Bay"),
        QStringLiteral("Caf\u00e9 ") + QString(90, QLatin1Char('x')),
        QString(90, QLatin1Char('y')) + QStringLiteral(" Bakery"),
        QStringLiteral("Ōtaki Kāpiti Pōneke Rāwene Ōtautahi Ōtepoti Tāmaki Whakatāne"),
    };
    QStringList headers;
    for (const QString& site : sites)
        headers.append(QStringLiteral("From: ") + ReceiptEmailService::sender(site, QStringLiteral("r@x.nz")));
    const QList<QStringList> read = readByStrictMailParser(headers);
    ASSERT_EQ(read.size(), sites.size());
    static const QRegularExpression encodedWord(QStringLiteral("=\\?[^?]*\\?[BbQq]\\?[^?]*\\?="));
    for (qsizetype i = 0; i < sites.size(); ++i) {
        SCOPED_TRACE(headers[i].toStdString());
        // Blanks, a tab and line breaks among them, read as one space; other control characters go.
        QString expected;
        for (const QChar c : sites[i] + QStringLiteral(" via Brelvo"))
            expected += c.isSpace() ? QStringLiteral(" ") : c.category() == QChar::Other_Control ? QString() : QString(c);
        expected = expected.simplified();
        EXPECT_EQ(read[i], (QStringList{expected, QStringLiteral("r@x.nz")}));
        // SES takes the sender as a field of its request: one line, never folded.
        EXPECT_FALSE(headers[i].contains(QLatin1Char('\r')) || headers[i].contains(QLatin1Char('\n')));
        EXPECT_FALSE(headers[i].contains(QStringLiteral("  ")));
        for (const QRegularExpressionMatch& word : encodedWord.globalMatch(headers[i]))
            EXPECT_LE(word.capturedLength(), 75);
    }
    // Plain names stay one readable quoted-string; a name like an encoded word is encoded itself.
    EXPECT_EQ(ReceiptEmailService::sender(QStringLiteral("Bob's \"Bar\""), QStringLiteral("r@x.nz")),
              QStringLiteral("\"Bob's \\\"Bar\\\" via Brelvo\" <r@x.nz>"));
    EXPECT_TRUE(headers[6].startsWith(QStringLiteral("From: =?UTF-8?B?")));
    EXPECT_EQ(headers[3], QStringLiteral("From: =?UTF-8?B?Q2Fmw6k=?= via Brelvo <r@x.nz>"));
    // A long name's words share encoded words whole; only a word longer than one is split.
    const auto decodedWords = [](const QString& header) {
        QStringList words;
        for (const QRegularExpressionMatch& word : encodedWord.globalMatch(header))
            words.append(QString::fromUtf8(QByteArray::fromBase64(word.captured().mid(10).chopped(2).toLatin1())));
        return words;
    };
    const QStringList places = decodedWords(headers[12]);
    ASSERT_GE(places.size(), 2);
    EXPECT_EQ(places.join(QString()), sites[12]);
    for (const QString& word : places.mid(0, places.size() - 1))
        EXPECT_TRUE(word.endsWith(QLatin1Char(' '))) << word.toStdString();
    const QStringList longWord = decodedWords(headers[10]);
    ASSERT_GE(longWord.size(), 2);
    EXPECT_EQ(longWord.first(), QStringLiteral("Café ")) << "the short word before stays whole";
    EXPECT_EQ(ReceiptEmailService::sender(QStringLiteral("Tab\tCafé\t\tBar"), QStringLiteral("r@x.nz")),
              ReceiptEmailService::sender(QStringLiteral("Tab Café Bar"), QStringLiteral("r@x.nz")));
}

TEST(ReceiptEmailBodies, AMessageGoesAboveTheReceiptInBothBodies)
{
    CapturePrinter printer(PrintPaper::mm58);
    printer.text(QStringLiteral("TOTAL 5.50"));
    const ReceiptHtmlRenderer renderer(printer);

    const ReceiptEmailBodies plain = ReceiptEmailService::render(QString(), printer, QStringLiteral("Cafe"));
    EXPECT_EQ(plain.html, renderer.toHtml(QStringLiteral("Cafe")));
    EXPECT_EQ(plain.plain, renderer.toPlainText());

    const ReceiptEmailBodies noted =
        ReceiptEmailService::render(QStringLiteral("a<b \"q\""), printer, QStringLiteral("Cafe"));
    EXPECT_EQ(noted.plain, QStringLiteral("a<b \"q\"\n\nTOTAL 5.50"));
    const QString page = renderer.toHtml(QStringLiteral("Cafe"));
    const qsizetype bodyStart = page.indexOf(QLatin1Char('>'), page.indexOf(QStringLiteral("<body"))) + 1;
    const QString inside = page.mid(bodyStart, page.indexOf(QStringLiteral("</body>")) - bodyStart);
    EXPECT_EQ(noted.html,
              QStringLiteral("<!DOCTYPE html><html><body>\n<p style=\"font-family: Arial, sans-serif;\">a&lt;b "
                             "\"q\"</p>\n<hr style=\"border: none; border-top: 1px solid #ddd; margin: 16px "
                             "0;\">\n")
                  + inside + QStringLiteral("\n</body></html>"));
}

TEST(ReceiptEmailQueueTexts, TheSnackBarSaysWhetherItWentOrWaits)
{
    EXPECT_EQ(ReceiptEmailQueue::sentMessage(true, QStringLiteral("Receipt"), QStringLiteral("x")),
              QStringLiteral("Receipt emailed to x"));
    EXPECT_EQ(ReceiptEmailQueue::sentMessage(false, QStringLiteral("Voucher"), QStringLiteral("x")),
              QStringLiteral("Voucher will be emailed to x when you're back online"));
}

// Signed in on the fake sign-in service (its settings name the sender and region), the change
// queue over a local database, SES on moto_server behind a relay the test can cut.
class ReceiptEmail : public testing::Test {
protected:
    test::SignedInSession session;
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, session.clock);
    test::TcpRelay relay{test::motoEndpoint().host(), static_cast<quint16>(test::motoEndpoint().port())};
    QUrl sesEndpoint = relay.urlFor(test::motoEndpoint());
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;

    void SetUp() override { start(); }
    // The app started over the same device store: a fresh container, queue and coordinator.
    void start()
    {
        std::vector<Override> overrides{clockProvider.overrideWith([this](Ref&) {
                                            return std::shared_ptr<Clock>(&session.clock, [](Clock*) {});
                                        }),
                                        localEventLogProvider.overrideWithValue(log),
                                        currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                                            co_return std::optional<Site>();
                                        }),
                                        receiptEmailServiceProvider.overrideWith([this](Ref&) {
                                            return std::make_unique<ReceiptEmailService>(
                                                appOutgoingMail(&session.provider, session.clock, sesEndpoint));
                                        })};
        printModule.addOverrides(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        kept.push_back(registerListenedRepository(*container, coordinator(), ReceiptEmailQueue::entityType,
                                                  receiptEmailQueueProvider));
    }
    void TearDown() override
    {
        kept.clear();
        container.reset();
    }

    void signInWithVerifiedSender()
    {
        verifyInMoto(kReceiptSender);
        session.signIn();
    }
    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    ReceiptEmailQueue& queue() { return container->read(receiptEmailQueueProvider); }

    bool sendReceipt(const QString& siteName, const QString& to)
    {
        CapturePrinter printer(PrintPaper::mm80);
        printer.text(QStringLiteral("Flat white  5.50"));
        printer.qrcode(QStringLiteral("https://example.test/r"));
        return test::runTask(
            queue().send(QString(), printer, siteName, QStringLiteral("Your Receipt from ") + siteName, to));
    }
};

TEST_F(ReceiptEmail, SesReceivesTheReceiptFromTheSiteNamedSender)
{
    signInWithVerifiedSender();
    const struct {
        QString site;
        QString source;
    } cases[] = {
        {QStringLiteral("Café"), QStringLiteral("=?UTF-8?B?Q2Fmw6k=?= via Brelvo <receipts@brelvo.invalid>")},
        {QStringLiteral("Bob's \"Bar\""), QStringLiteral("\"Bob's \\\"Bar\\\" via Brelvo\" <receipts@brelvo.invalid>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site.toStdString());
        const QString to = test::uniqueMotoAddress(QStringLiteral("guest"));
        EXPECT_TRUE(sendReceipt(c.site, to));
        const QList<QJsonObject> received = motoMessagesTo(to);
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received[0]["source"].toString(), c.source);
        EXPECT_EQ(received[0]["subject"].toString(), QStringLiteral("Your Receipt from ") + c.site);
        EXPECT_TRUE(received[0]["body"].toString().contains(QStringLiteral("Flat white  5.50")));
    }
    EXPECT_TRUE(coordinator().getPending().isEmpty());
}

TEST_F(ReceiptEmail, MoreThanOneAddressIsRefusedBeforeSending)
{
    signInWithVerifiedSender();
    for (const QString& to :
         {QStringLiteral("a@x.nz, b@x.nz"), QStringLiteral("a@x.nz;b@x.nz"), QStringLiteral("a@x.nz b@x.nz")}) {
        SCOPED_TRACE(to.toStdString());
        try {
            sendReceipt(QStringLiteral("Cafe"), to);
            ADD_FAILURE() << "sent";
        } catch (const AppException& refusal) {
            EXPECT_EQ(refusal.userMessage(), QStringLiteral("Enter one e-mail address."));
        }
        EXPECT_TRUE(motoMessagesTo(QStringLiteral("a@x.nz")).isEmpty());
    }
    relay.cut();  // refused as well when it would otherwise be queued
    EXPECT_THROW(sendReceipt(QStringLiteral("Cafe"), QStringLiteral("a@x.nz, b@x.nz")), AppException);
    EXPECT_TRUE(coordinator().getPending().isEmpty());
}

TEST_F(ReceiptEmail, ARefusedConnectionQueuesTheEmailAndTheQueueSendsItOnceBack)
{
    signInWithVerifiedSender();
    sesEndpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(test::closedLoopbackPort()));
    const QString to = test::uniqueMotoAddress(QStringLiteral("later"));
    EXPECT_FALSE(sendReceipt(QStringLiteral("Cafe"), to));
    const QList<SyncEvent> pending = coordinator().getPending();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].entityType, QStringLiteral("receiptEmail"));
    EXPECT_EQ(pending[0].operation, QStringLiteral("create"));
    QStringList keys = pending[0].data.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"html", "plain", "siteName", "subject", "to"}));
    EXPECT_EQ(pending[0].data["to"].toString(), to);
    EXPECT_TRUE(pending[0].data["html"].toString().contains(QStringLiteral("<title>Receipt from Cafe</title>")));
    EXPECT_TRUE(motoMessagesTo(to).isEmpty());

    // The coordinator's send stops at once when its token is cancelled.
    sesEndpoint = relay.urlFor(test::motoEndpoint());
    container->invalidate(receiptEmailServiceProvider);
    CancellationSource cancelled;
    cancelled.cancel();
    EXPECT_ANY_THROW(test::runTask(queue().syncToRemote(pending[0], cancelled.token())));
    EXPECT_TRUE(motoMessagesTo(to).isEmpty());

    test::runTask(coordinator().drain(true));
    ASSERT_EQ(motoMessagesTo(to).size(), 1);
    EXPECT_TRUE(coordinator().getPending().isEmpty());
}

TEST_F(ReceiptEmail, AQueuedEmailWhoseAnswerIsLostIsKeptUnconfirmedAndNeverSentTwice)
{
    signInWithVerifiedSender();
    relay.cut();
    const QString to = test::uniqueMotoAddress(QStringLiteral("lost"));
    EXPECT_FALSE(sendReceipt(QStringLiteral("Cafe"), to));
    relay.restore();
    int answers = 0;
    relay.watchRequests([](const QByteArray&) { return false; }, [&answers] { return answers++ == 0; });

    // SES sends it, its answer never comes back, and the queue's next try finds the send begun.
    test::runTask(coordinator().drain(true));
    ASSERT_GE(answers, 1);
    relay.restore();
    test::runTask(coordinator().drain(true));
    EXPECT_TRUE(coordinator().getPending().isEmpty());
    EXPECT_EQ(motoMessagesTo(to).size(), 1);
    const QList<QJsonObject> unsure = queue().unconfirmed();
    ASSERT_EQ(unsure.size(), 1);
    EXPECT_EQ(unsure[0]["to"].toString(), to);

    // The connection panel names it; staff found it did not arrive and send it again.
    const KeptSends& sends = container->read(keptSendsProvider);
    const QList<KeptSend> listed = sends.list();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].text, "\"Your Receipt from Cafe\" to " + to + ", " +
                                  formatDateTime(session.clock.now().toTimeZone(session.clock.timeZone())) +
                                  ", may not have gone out.");
    test::runTask(sends.sendAgain(listed[0].id));
    EXPECT_EQ(motoMessagesTo(to).size(), 2);
    EXPECT_TRUE(sends.list().isEmpty());
}

TEST_F(ReceiptEmail, AnEmailThatWentIsNotSentAgainWhenTheTillStoppedBeforeItsChangeLeftTheLog)
{
    signInWithVerifiedSender();
    const auto refuseConnections = [&](bool refused) {
        sesEndpoint = refused ? QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(test::closedLoopbackPort()))
                              : relay.urlFor(test::motoEndpoint());
        container->invalidate(receiptEmailServiceProvider);
    };
    // Queued while sends are refused; the queue's own first try, refused as well, has ended
    // before sends go through again, so only the test sends it.
    const auto queueRefused = [&](const QString& to) {
        refuseConnections(true);
        EXPECT_FALSE(sendReceipt(QStringLiteral("Cafe"), to));
        ASSERT_TRUE(test::waitUntil([&] { return coordinator().getPending().value(0).lastTriedAt.has_value(); }));
        refuseConnections(false);
    };
    const QString to = test::uniqueMotoAddress(QStringLiteral("crash"));
    queueRefused(to);
    // The coordinator's send went and was answered; the till stopped before the answered change
    // left the log in its batch.
    const SyncEvent queued = coordinator().getPending().value(0);
    test::runTask(queue().syncToRemote(queued, {}));
    ASSERT_EQ(motoMessagesTo(to).size(), 1);

    // A start is later than the changes the last run recorded: change ids are their times.
    const auto restart = [&] {
        kept.clear();
        container.reset();
        session.clock.advance(std::chrono::minutes(1));
        start();
    };
    // The started app sends the change again at once: it finds it went and sends nothing.
    restart();
    test::runTask(coordinator().drain(true));
    EXPECT_TRUE(coordinator().getPending().isEmpty());
    EXPECT_EQ(motoMessagesTo(to).size(), 1);
    EXPECT_TRUE(queue().unconfirmed().isEmpty()) << "it went: nothing for staff to decide";

    // Once its change has left the log the mark goes too, at the next run's first send.
    restart();
    signInWithVerifiedSender();
    const QString next = test::uniqueMotoAddress(QStringLiteral("next"));
    queueRefused(next);
    ASSERT_EQ(coordinator().getPending().size(), 1);
    test::runTask(queue().syncToRemote(coordinator().getPending().value(0), {}));
    EXPECT_EQ(motoMessagesTo(next).size(), 1);
    EXPECT_EQ(database->count(ReceiptEmailQueue::startedStore.name), 1);   // the new one's
}

TEST_F(ReceiptEmail, AKeptEmailStaysKeptWhenSendingItAgainFailsAndGoesWhenDismissed)
{
    enum class Answer { never, refuse };
    Answer answer = Answer::never;
    auto never = std::make_shared<SharedResult<bool>>();
    ReceiptEmailQueue waiting(*container, [&](QJsonObject, CancellationToken) -> QCoro::Task<void> {
        if (answer == Answer::refuse)
            throw AppException(QStringLiteral("Email address is not verified."));
        co_await *never;
    });
    const QJsonObject email{{"to", "x@y.nz"}, {"subject", "s"}, {"plain", "p"}, {"html", "h"}, {"siteName", "Cafe"}};
    const auto timeOut = [&](QCoro::Task<bool> sending) {
        session.clock.advance(ReceiptEmailQueue::sendTimeout);
        EXPECT_THROW(test::runTask(std::move(sending)), EmailMayHaveGoneException);
    };
    timeOut(waiting.sendRendered(email));
    const QString id = waiting.unconfirmed().value(0).value("id").toString();
    ASSERT_FALSE(id.isEmpty());

    // Refused: still kept under its mark. No answer again: kept once, in the new send's place.
    answer = Answer::refuse;
    EXPECT_THROW(test::runTask(waiting.sendAgain(id)), AppException);
    ASSERT_EQ(waiting.unconfirmed().size(), 1);
    EXPECT_EQ(waiting.unconfirmed()[0].value("id").toString(), id);
    answer = Answer::never;
    timeOut(waiting.sendAgain(id));
    ASSERT_EQ(waiting.unconfirmed().size(), 1);
    const QJsonObject again = waiting.unconfirmed()[0];
    EXPECT_NE(again.value("id").toString(), id);
    EXPECT_EQ(again.value("to").toString(), "x@y.nz");

    waiting.dismiss(again.value("id").toString());
    EXPECT_TRUE(waiting.unconfirmed().isEmpty());
    EXPECT_THROW(test::runTask(waiting.sendAgain(id)), AppException);
    EXPECT_TRUE(coordinator().getPending().isEmpty());
    never->setValue(true);
    QCoreApplication::processEvents();
}

TEST_F(ReceiptEmail, ACutConnectionQueuesTooButQueuedEmailsAreNeverDeleted)
{
    signInWithVerifiedSender();
    relay.cut();
    const QString to = test::uniqueMotoAddress(QStringLiteral("cut"));
    EXPECT_FALSE(sendReceipt(QStringLiteral("Cafe"), to));
    EXPECT_EQ(coordinator().getPending().size(), 1);
    try {
        queue().applyDelete(QJsonObject{});
        ADD_FAILURE() << "deleted";
    } catch (const AppException& refusal) {
        EXPECT_EQ(refusal.userMessage(), QStringLiteral("Queued emails are create-only"));
    }
}

TEST_F(ReceiptEmail, NoAnswerWithinFifteenSecondsKeepsTheEmailUnconfirmedAndAbandonsTheSend)
{
    auto never = std::make_shared<SharedResult<bool>>();
    bool abandoned = false;
    CancellationRegistration watching;
    ReceiptEmailQueue waiting(*container, [&](QJsonObject, CancellationToken cancel) -> QCoro::Task<void> {
        watching = cancel.onCancel([&] { abandoned = true; });
        co_await *never;
    });
    const QJsonObject email{{"to", "x@y.nz"}, {"subject", "s"}, {"plain", "p"}, {"html", "h"}, {"siteName", "Cafe"}};
    QCoro::Task<bool> sending = waiting.sendRendered(email);
    session.clock.advance(std::chrono::seconds(14));
    QCoreApplication::processEvents();
    EXPECT_TRUE(coordinator().getPending().isEmpty());
    session.clock.advance(std::chrono::seconds(1));
    // It may have gone: not queued to go again, but kept for staff.
    try {
        test::runTask(std::move(sending));
        ADD_FAILURE() << "no failure";
    } catch (const AppException& unsure) {
        EXPECT_TRUE(unsure.userMessage().contains(QStringLiteral("may have been sent")));
    }
    EXPECT_TRUE(abandoned);
    EXPECT_TRUE(coordinator().getPending().isEmpty());
    ASSERT_EQ(waiting.unconfirmed().size(), 1);
    EXPECT_EQ(waiting.unconfirmed()[0]["to"].toString(), "x@y.nz");
    never->setValue(true);  // the late answer is dropped
    QCoreApplication::processEvents();
    EXPECT_TRUE(coordinator().getPending().isEmpty());
}

TEST_F(ReceiptEmail, SesRefusalsAndAMissingSenderReachTheCallerAndQueueNothing)
{
    QJsonObject settings = test::FakeSignInService::fullSettings();
    settings.insert(QStringLiteral("mailFrom"), test::uniqueMotoAddress(QStringLiteral("unverified")));
    session.service.setSettings(settings);
    session.signIn();
    try {
        sendReceipt(QStringLiteral("Cafe"), test::uniqueMotoAddress(QStringLiteral("guest")));
        ADD_FAILURE() << "sent";
    } catch (const SesException& refusal) {
        EXPECT_EQ(refusal.code(), QStringLiteral("MessageRejected"));
    }
    EXPECT_TRUE(coordinator().getPending().isEmpty());

    settings.remove(QStringLiteral("mailFrom"));
    session.service.setSettings(settings);
    session.signIn();
    EXPECT_THROW(sendReceipt(QStringLiteral("Cafe"), test::uniqueMotoAddress(QStringLiteral("guest"))),
                 AppConfigMissingException);
    EXPECT_TRUE(coordinator().getPending().isEmpty());
}

}  // namespace
