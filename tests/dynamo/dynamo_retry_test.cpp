/*
 * Checks how DynamoService repeats a transaction that got an internal error: when, how often and
 * with which token. A FakeClock drives the delays while the HTTP traffic runs in real time, so a
 * test starts the work, waits until the service has set its timer, moves the clock and then waits
 * for the effect. One test talks to a fake endpoint that fails a given number of times, the other
 * to a test table through a relay that replaces one answer.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_fake.h"
#include "http_relay.h"
#include "run_task.h"

#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

const QByteArray kInternalError =
    R"({"__type":"com.amazonaws.dynamodb.v20120810#InternalServerError","message":"Internal server error"})";

std::shared_ptr<DynamoClient> clientAt(const QUrl& endpoint)
{
    return std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        []() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{QStringLiteral("BRELVOTEST"), QStringLiteral("localsecret"), {}, {}};
        },
        endpoint);
}

// Answers the first `failures` transactions with an internal error, then succeeds.
class FlakyTable : public test::HttpFake {
public:
    explicit FlakyTable(int failures)
    {
        handle(QHttpServerRequest::Method::Post, QStringLiteral("/table"), [this, failures](const QHttpServerRequest&) {
            // The request being answered is already counted: with failures at 3, requests 1 to 3
            // fail and the fourth succeeds.
            if (requests().size() <= failures)
                return QHttpServerResponse("application/x-amz-json-1.0", kInternalError,
                                           QHttpServerResponse::StatusCode::InternalServerError);
            return QHttpServerResponse("application/x-amz-json-1.0", "{}");
        });
    }
    QUrl url() const { return baseUrl().resolved(QUrl(QStringLiteral("/table"))); }
};

// Runs the work while the test moves the fake clock; parameters live in the coroutine's frame.
QCoro::Task<void> runRecording(QCoro::Task<void> work, bool* done, std::exception_ptr* error)
{
    // A failure is stored for the test to inspect, and done is set either way. Both pointers must
    // stay valid until then.
    try {
        co_await std::move(work);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

TransactItems onePut()
{
    TransactItems items;
    items.putItems = {jsonToDdb({{"pk", "SITE#s"}, {"sk", "LEDGER#1"}})};
    return items;
}

}  // namespace

TEST(DynamoServiceRetry, InternalErrorsAreRetriedAfter100And200And400MsOnTheInjectedClockThenRaised)
{
    // With three failures the third retry, the fourth request, succeeds; with four that request
    // fails too and its error is raised. Both cases send 4 requests.
    for (const int failures : {3, 4}) {
        SCOPED_TRACE(failures);
        FlakyTable fake(failures);
        test::FakeClock clock;
        DynamoService service(clientAt(fake.url()), [] { return QStringLiteral("t"); }, clock);
        bool done = false;
        std::exception_ptr error;
        auto task = runRecording(service.transactItems(onePut()), &done, &error);

        for (const auto wait : {100ms, 200ms, 400ms}) {
            // The failed answer arrives in real time, so the clock must not move until the service
            // has set its timer; an earlier advance would not count towards the delay.
            ASSERT_TRUE(test::waitUntil([&] { return clock.pendingTimers() == 1; }));
            const qsizetype before = fake.requests().size();
            // One millisecond short of the delay nothing may be sent; the last millisecond
            // releases one request.
            clock.advance(wait - 1ms);
            EXPECT_EQ(fake.requests().size(), before) << "repeated before " << wait.count() << " ms";
            clock.advance(1ms);
            ASSERT_TRUE(test::waitUntil([&] { return fake.requests().size() == before + 1; }));
        }
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_EQ(fake.requests().size(), 4);
        EXPECT_EQ(clock.pendingTimers(), 0);
        if (failures == 3) {
            EXPECT_FALSE(error);
        } else {
            ASSERT_TRUE(error);
            EXPECT_THROW(std::rethrow_exception(error), DynamoException);
        }
        // DynamoDB recognises a repeated transaction by its ClientRequestToken, so each retry has
        // to carry the token of the first request.
        const QString token = fake.requests().front().json().value("ClientRequestToken").toString();
        EXPECT_FALSE(token.isEmpty());
        for (const auto& request : fake.requests())
            EXPECT_EQ(request.json().value("ClientRequestToken").toString(), token);
    }
}

TEST(DynamoServiceRetry, AnAnswerLostAfterTheTransactionCommittedIsRepeatedWithTheSameTokenAndAppliesOnce)
{
    test::TestTable table;
    test::HttpRelay relay(table.endpoint());
    bool failedOnce = false;
    relay.answerWith([&failedOnce](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Replaces the answer to the first TransactWriteItems only, so the upsert below works and
        // the repeat gets the table's own answer.
        if (failedOnce || !request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
            return std::nullopt;
        failedOnce = true;
        return test::HttpRelay::Answer{.status = 500, .body = kInternalError};
    });
    test::FakeClock clock;
    DynamoService service(clientAt(relay.url()), [&table] { return table.name(); }, clock);
    test::runTask(service.upsertItem(jsonToDdb({{"pk", "SITE#s"}, {"sk", "CUSTOMER#c"}, {"balance", 10}})));

    // The create-once ledger entry and the balance move, as a customer-account payment writes them.
    TransactItems payment;
    payment.puts = {{jsonToDdb({{"pk", "SITE#s"}, {"sk", "LEDGER#t1"}, {"amount", 4}}), "attribute_not_exists(#sk)",
                     QJsonObject{{"#sk", "sk"}}}};
    payment.updateItems = {{jsonToDdb({{"pk", "SITE#s"}, {"sk", "CUSTOMER#c"}}), "ADD #b :d", QJsonObject{{"#b", "balance"}},
                            jsonToDdb({{":d", -4}})}};
    bool done = false;
    std::exception_ptr error;
    auto task = runRecording(service.transactItems(payment), &done, &error);
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingTimers() == 1; }));
    clock.advance(100ms);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // Rethrown so that the test fails with the actual error.
    if (error)
        std::rethrow_exception(error);

    QList<test::RecordedRequest> transactions;
    for (const auto& request : relay.requests())
        if (request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
            transactions.append(request);
    ASSERT_EQ(transactions.size(), 2);
    EXPECT_EQ(transactions[0].json().value("ClientRequestToken"), transactions[1].json().value("ClientRequestToken"));
    const auto customer = test::runTask(service.fetchItem("SITE#s", "CUSTOMER#c", true));
    ASSERT_TRUE(customer);
    // 10 - 4 = 6, so the payment counted once. A repeat under a new token would find LEDGER#t1
    // already written and fail its attribute_not_exists condition.
    EXPECT_EQ(ddbToJson(*customer).value("balance"), 6);
}
