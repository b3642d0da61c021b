#include "dynamo_table.h"
#include "fake_clock.h"
#include "features/customers/money_guard.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/model/voucher_code_generator.h"
#include "features/customers/services/money_by_hand.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Vouchers of site s1 in DynamoDB Local behind a relay whose rules play another till's write
// just before one of ours reaches the table.
class VouchersTableTest : public ::testing::Test {
protected:
    std::vector<Override> overrides()
    {
        Site site;
        site.id = QStringLiteral("s1");
        return {clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
                currentSiteProvider.overrideWithValue(std::optional<Site>(site)), guard.binding(),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})),
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    const QString name = table.name();
                    return DynamoService(test::localDynamoClient(relay.url()), [name] { return name; });
                })};
    }
    void SetUp() override { container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1")); }

    VouchersRemoteRepository& repository() { return container.read(vouchersRemoteRepositoryProvider); }
    Voucher issue(const QString& lineKey, double amount = 50, const QString& orderId = "20260302090000#ORDER001")
    {
        return test::runTask(service.issueVoucher(amount, std::nullopt, "Mere", lineKey, std::nullopt, orderId, "s1"));
    }
    QJsonObject stored(const QString& sk) const { return ddbToJson(*table.item("SITE#s1", sk)); }
    QJsonObject storedVoucher(const Voucher& voucher) const { return stored("VOUCHER#" + voucher.id); }
    // Another till's write of the voucher's balance and status, as raw as its request would be.
    void otherTillSets(const Voucher& voucher, const QString& expression, const QJsonObject& values)
    {
        test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                        {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "VOUCHER#" + voucher.id}})},
                                        {"UpdateExpression", expression},
                                        {"ExpressionAttributeNames", QJsonObject{{"#status", "status"}}},
                                        {"ExpressionAttributeValues", jsonToDdb(values)}});
    }
    // Runs `write` once, just before our next transaction reaches the table.
    void beforeNextTransaction(std::function<void()> write)
    {
        relay.answerWith([write = std::move(write), done = false](const test::RecordedRequest& request) mutable
                         -> std::optional<test::HttpRelay::Answer> {
            if (!done && request.header("X-Amz-Target").endsWith(".TransactWriteItems")) {
                done = true;
                write();
            }
            return std::nullopt;
        });
    }
    QString refusal(QCoro::Task<VoucherTransaction> task)
    {
        try {
            test::runTask(std::move(task));
        } catch (const AppException& refused) {
            return refused.userMessage();
        }
        return QStringLiteral("(not refused)");
    }
    int vouchersOf(const QString& orderId)
    {
        return static_cast<int>(test::runTask(repository().fetchVouchersByOrderId(orderId)).size());
    }

    // A voucher as stored before codes were claimed: its item alone, written as the repository
    // writes it, with no claim and no order link.
    Voucher storeUnclaimed(const QString& id, const QString& code, VoucherStatus status = VoucherStatus::active,
                           std::optional<QString> orderId = std::nullopt)
    {
        const Voucher voucher{.code = code, .originalValue = 20, .id = id,
                              .normalizedCode = VoucherCodeGenerator::normalizeCode(code), .status = status,
                              .currentValue = status == VoucherStatus::fullyUsed ? 0.0 : 20.0,
                              .purchaseOrderId = std::move(orderId), .issuedAt = "2025-01-01T00:00:00.000Z"};
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", jsonToDdb(VouchersRemoteRepository::voucherItem(voucher, "s1"))}});
        return voucher;
    }
    VouchersRemoteRepository::ClaimsBackfill claimStoredCodes()
    {
        return test::runTask(
            VouchersRemoteRepository::claimStoredCodes(container.read(dynamoServiceProvider), "s1", clock));
    }
    std::optional<QString> claimOf(const QString& normalizedCode) const
    {
        const std::optional<QJsonObject> claim = table.item("SITE#s1", "VCODE#" + normalizedCode);
        return claim ? std::optional<QString>(ddbToJson(*claim).value("vId").toString()) : std::nullopt;
    }
    // The reads sent since `from`, by operation, with the Queries that read the site's vouchers.
    struct Reads {
        int gets = 0;
        int queries = 0;
        int voucherQueries = 0;
    };
    Reads readsSince(qsizetype from) const
    {
        Reads reads;
        for (qsizetype i = from; i < relay.requests().size(); ++i) {
            const test::RecordedRequest& request = relay.requests().at(i);
            const QByteArray target = request.header("X-Amz-Target");
            reads.gets += target.endsWith(".GetItem") ? 1 : 0;
            if (target.endsWith(".Query")) {
                ++reads.queries;
                const QString prefix =
                    request.json().value("ExpressionAttributeValues").toObject().value(":sk").toObject().value("S").toString();
                reads.voucherQueries += prefix == "VOUCHER#" ? 1 : 0;
            }
        }
        return reads;
    }

    test::FakeClock clock;
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    test::MoneyGuard guard;
    test::RecordingAudit audit;
    ProviderContainer container{overrides()};
    SeededRandomSource random{7};
    CloudVoucherService service{container, clock, random};
};

TEST_F(VouchersTableTest, TwoRedemptionsFromOneReadNeverBothLand)
{
    const Voucher voucher = issue("l1#0");
    // Another till takes 30 between our read and our write: ours reads again and is refused.
    beforeNextTransaction([&] {
        otherTillSets(voucher, "SET currVal = :v, #status = :s", {{":v", 20}, {":s", "partial_used"}});
    });
    EXPECT_EQ(refusal(service.redeemVoucher(voucher.id, voucher.code, 30, "o2", "20260302090100#PAYMENT1")),
              "Redemption amount ($30.00) exceeds voucher balance ($20.00)");
    EXPECT_EQ(storedVoucher(voucher).value("currVal").toDouble(), 20);

    // 30 and 20 at once: the second decides again on what the first left.
    const Voucher second = issue("l2#0");
    beforeNextTransaction([&] {
        otherTillSets(second, "SET currVal = :v, #status = :s", {{":v", 30}, {":s", "partial_used"}});
    });
    const VoucherTransaction entry =
        test::runTask(service.redeemVoucher(second.id, second.code, 30, "o2", "20260302090200#PAYMENT2"));
    EXPECT_EQ(entry.balanceAfter, 0);
    EXPECT_EQ(storedVoucher(second).value("currVal").toDouble(), 0);
    EXPECT_EQ(storedVoucher(second).value("status").toString(), "fully_used");
}

TEST_F(VouchersTableTest, AVoidRacingARedemptionLeavesTheVoucherCancelled)
{
    const Voucher voucher = issue("l1#0");
    beforeNextTransaction([&] { otherTillSets(voucher, "SET #status = :s", {{":s", "cancelled"}}); });
    EXPECT_EQ(refusal(service.redeemVoucher(voucher.id, voucher.code, 10, "o2", "20260302090100#PAYMENT1")),
              "Voucher has been cancelled");
    EXPECT_EQ(storedVoucher(voucher).value("status").toString(), "cancelled");
    EXPECT_EQ(storedVoucher(voucher).value("currVal").toDouble(), 50);

    // The other way round: our void lands on the redeemed voucher and still cancels it.
    const Voucher second = issue("l2#0");
    test::runTask(service.redeemVoucher(second.id, second.code, 10, "o2", "20260302090200#PAYMENT2"));
    test::runTask(service.voidVoucher("u1", second.id));
    EXPECT_EQ(storedVoucher(second).value("status").toString(), "cancelled");
    EXPECT_EQ(refusal(service.voidVoucher("u1", second.id)), "Cannot void a voucher that is already cancelled");
    const VoucherTransaction back = test::runTask(service.reinstateVoucher("u1", second.id));
    EXPECT_EQ(back.note, "Re-enabled by user");
    EXPECT_EQ(storedVoucher(second).value("status").toString(), "partial_used");
}

TEST_F(VouchersTableTest, OnePaymentRedeemedTwiceDebitsOnceAndAnswersOneEntry)
{
    const Voucher voucher = issue("l1#0");
    const VoucherTransaction first =
        test::runTask(service.redeemVoucher(voucher.id, voucher.code, 20, "o2", "20260302090100#PAYMENT1"));
    const VoucherTransaction again =
        test::runTask(service.redeemVoucher(voucher.id, voucher.code, 20, "o2", "20260302090100#PAYMENT1"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.id, "20260302090100#PAYMENT1");
    EXPECT_EQ(storedVoucher(voucher).value("currVal").toDouble(), 30);
    EXPECT_EQ(test::runTask(repository().fetchVoucherTransactions(voucher.id)).size(), 2);   // issue and one redeem
}

// Older vouchers can share a code: the redemption debits the one staff chose, by its id.
TEST_F(VouchersTableTest, ARedemptionDebitsTheVoucherChosenWhenAnotherSharesItsCode)
{
    const Voucher first = issue("l1#0");
    const Voucher second = issue("l2#0");
    otherTillSets(second, "SET code = :c, nCode = :n, #status = :s",
                  {{":c", first.code}, {":n", first.normalizedCode}, {":s", "active"}});
    test::runTask(service.redeemVoucher(second.id, first.code, 15, "o2", "20260302090100#PAYMENT1"));
    EXPECT_EQ(storedVoucher(second).value("currVal").toDouble(), 35);
    EXPECT_EQ(storedVoucher(first).value("currVal").toDouble(), 50);
}

TEST_F(VouchersTableTest, CentsAreRoundedSoTheLastCentsCanBeTaken)
{
    const Voucher voucher = issue("l1#0", 10);
    test::runTask(service.redeemVoucher(voucher.id, voucher.code, 1.12, "o2", "20260302090100#PAYMENT1"));
    EXPECT_EQ(storedVoucher(voucher).value("currVal").toDouble(), 8.88);
    const VoucherTransaction last =
        test::runTask(service.redeemVoucher(voucher.id, voucher.code, 8.88, "o3", "20260302090200#PAYMENT2"));
    EXPECT_EQ(last.balanceAfter, 0);
    EXPECT_EQ(storedVoucher(voucher).value("status").toString(), "fully_used");
    EXPECT_EQ(refusal(service.redeemVoucher(voucher.id, voucher.code, 1, "o4", "20260302090300#PAYMENT3")),
              "Voucher has been fully used");
    const Voucher other = issue("l2#0", 50);
    EXPECT_EQ(refusal(service.redeemVoucher(other.id, other.code, 0, "o4", "20260302090300#PAYMENT3")),
              "Voucher cannot be redeemed");
    EXPECT_EQ(refusal(service.redeemVoucher("20260302090000#NOTTHERE", "NONE-XXX", 1, "o4", "20260302090300#PAYMENT3")),
              "Voucher not found: NONE-XXX");
}

// A first attempt whose answer was lost lands just before the queued retry's create.
TEST_F(VouchersTableTest, AHeldFirstIssueLandingBeforeTheRetryLeavesOneVoucherPerLine)
{
    QJsonObject held;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
            return std::nullopt;
        if (held.isEmpty()) {
            held = request.json();
            return test::HttpRelay::Answer{.status = 400,
                                           .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"held"})",
                                           .forwardFirst = false};
        }
        held.remove("ClientRequestToken");
        test::dynamoCall("TransactWriteItems", held);
        return std::nullopt;
    });
    EXPECT_ANY_THROW(issue("l1#0"));
    const Voucher retried = issue("l1#0");
    EXPECT_EQ(vouchersOf("20260302090000#ORDER001"), 1);
    EXPECT_EQ(retried.code, Voucher::fromMap(ddbToJson(held.value("TransactItems").toArray()[0].toObject()
                                                           .value("Put").toObject().value("Item").toObject()))
                                .code);
    relay.answerWith({});
    EXPECT_EQ(issue("l1#0"), retried);   // sent once more: the same voucher, nothing written
    EXPECT_NE(issue("l1#1").id, retried.id);
    EXPECT_EQ(vouchersOf("20260302090000#ORDER001"), 2);
}

TEST_F(VouchersTableTest, ARepeatedCodeIsDrawnAgainAndDeletingAVoucherFreesItsCode)
{
    // Entry ids take 8 draws and codes 5: the second voucher's first code repeats the first's.
    std::vector<quint32> draws(8, 3);
    draws.insert(draws.end(), 5, 0);
    draws.insert(draws.end(), 8, 4);
    draws.insert(draws.end(), 5, 0);
    draws.push_back(1);
    test::ScriptedRandomSource scripted(draws);
    CloudVoucherService repeating(container, clock, scripted);
    const Voucher first =
        test::runTask(repeating.issueVoucher(20, std::nullopt, std::nullopt, "l1#0", std::nullopt, "20260302090000#ORDER001", "s1"));
    const Voucher second =
        test::runTask(repeating.issueVoucher(20, std::nullopt, std::nullopt, "l1#1", std::nullopt, "20260302090000#ORDER001", "s1"));
    EXPECT_EQ(first.code, VoucherCodeGenerator::codeOf("AAAAA"));
    EXPECT_NE(second.code, first.code);
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode(first.code))->id, first.id);
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode(second.code))->id, second.id);

    test::runTask(service.deleteVoucher(first.id));
    EXPECT_FALSE(table.item("SITE#s1", "VCODE#" + first.normalizedCode).has_value());
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode(first.code)), std::nullopt);
    EXPECT_TRUE(test::runTask(repository().fetchVoucherTransactions(first.id)).isEmpty());
    draws = std::vector<quint32>(8, 5);
    draws.insert(draws.end(), 5, 0);
    test::ScriptedRandomSource again(draws);
    CloudVoucherService reusing(container, clock, again);
    EXPECT_EQ(test::runTask(reusing.issueVoucher(20, std::nullopt, std::nullopt, "l9#0", std::nullopt, "20260302100000#ORDER002", "s1"))
                  .code,
              first.code);

    test::runTask(service.redeemVoucher(second.id, second.code, 5, "o2", "20260302090100#PAYMENT1"));
    EXPECT_EQ(refusal([&]() -> QCoro::Task<VoucherTransaction> {
                  co_await service.deleteVoucher(second.id);
                  co_return VoucherTransaction{};
              }()),
              "Cannot delete a voucher that has been redeemed. Void it instead.");
}

// Past the first pages: the till finds a code however it is typed.
TEST_F(VouchersTableTest, AVoucherOnTheThirdPageIsFoundByItsCodeTypedLoosely)
{
    const QString note(450, QLatin1Char('x'));
    for (int start = 0; start < 5400; start += 25) {
        QJsonArray writes;
        for (int i = start; i < start + 25; ++i) {
            Voucher filler{.code = "FILL-" + QString::number(i), .originalValue = 5,
                           .id = QStringLiteral("20250101000000#%1").arg(i, 8, 10, QLatin1Char('0')),
                           .normalizedCode = "FILL" + QString::number(i), .currentValue = 5, .note = note,
                           .issuedAt = "2025-01-01T00:00:00.000Z"};
            writes.append(QJsonObject{{"PutRequest", QJsonObject{{"Item", jsonToDdb(VouchersRemoteRepository::voucherItem(filler, "s1"))}}}});
        }
        test::dynamoCall("BatchWriteItem", {{"RequestItems", QJsonObject{{table.name(), writes}}}});
    }
    const Voucher wanted = issue("l1#0");   // newest id: the last page
    const auto queries = [&] {
        return std::count_if(relay.requests().begin(), relay.requests().end(), [](const test::RecordedRequest& request) {
            return request.header("X-Amz-Target").endsWith(".Query");
        });
    };
    // DynamoDB Local fills its 1 MB pages after the filter, so the pages show on a list every
    // voucher matches.
    const qsizetype before = queries();
    const QList<Voucher> active = test::runTask(repository().fetchActiveVouchers());
    EXPECT_GE(queries() - before, 3);
    ASSERT_EQ(active.size(), 5401);
    EXPECT_EQ(active.last().id, wanted.id);
    const std::optional<Voucher> found =
        test::runTask(service.lookupVoucherByCode(wanted.normalizedCode.toLower()));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, wanted.id);
    const QList<Voucher> search = test::runTask(service.searchVouchersForRedemption(wanted.code.left(3).toLower()));
    EXPECT_TRUE(std::any_of(search.begin(), search.end(), [&](const Voucher& v) { return v.id == wanted.id; }));
}

TEST_F(VouchersTableTest, ASponsoredBatchSharesItsIdAndTimeAndStaysInItsLimits)
{
    EXPECT_THROW(test::runTask(service.issueBulkSponsoredVouchers("Fair", 101, 10)), AppException);
    EXPECT_TRUE(test::runTask(repository().fetchAllVouchers()).isEmpty());
    const QList<Voucher> batch = test::runTask(service.issueBulkSponsoredVouchers("Fair", 3, 10));
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch[0].batchId, batch[2].batchId);
    EXPECT_EQ(batch[0].issuedAt, batch[2].issuedAt);
    EXPECT_EQ(batch[0].source, VoucherSourceType::sponsored);
    EXPECT_EQ(batch[0].expiresAt, CloudVoucherService::expiryAfter(clock.now(), std::nullopt));
    EXPECT_EQ(test::runTask(repository().fetchVouchersByBatchId(*batch[0].batchId)).size(), 3);
    const QList<VoucherTransaction> entries = test::runTask(repository().fetchVoucherTransactions(batch[1].id));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].batchId, batch[1].batchId);
    EXPECT_EQ(stored("VOUCHER_TX#" + batch[1].id + "#" + entries[0].id).value("gsi2_sk").toString(),
              "VOUCHER#" + entries[0].id);
}

// Voiding, re-enabling, deleting and sponsored batches are money changed by hand: a staff member
// below the settings right is asked for a PIN, and without one nothing changes; what is allowed is
// audited with the values before and after.
TEST_F(VouchersTableTest, ChangingVouchersByHandNeedsTheSettingsRightAndIsAudited)
{
    const Voucher voucher = issue("l1#0");
    guard.staff.level = Permissions::manager;
    const auto refusedByHand = [](auto task) {
        try {
            test::runTask(std::move(task));
        } catch (const MoneyByHandRefusedException&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refusedByHand(service.voidVoucher("u1", voucher.id)));
    EXPECT_EQ(storedVoucher(voucher).value("status").toString(), "active");
    EXPECT_TRUE(refusedByHand(service.deleteVoucher(voucher.id)));
    EXPECT_TRUE(table.item("SITE#s1", "VOUCHER#" + voucher.id).has_value());
    EXPECT_TRUE(refusedByHand(service.issueBulkSponsoredVouchers("Fair", 3, 10)));
    EXPECT_EQ(test::runTask(repository().fetchAllVouchers()).size(), 1);
    EXPECT_EQ(guard.pin.asked, 3);
    EXPECT_TRUE(audit.events.empty());

    // A manager's PIN lets it through, and the void is audited as it changed the voucher.
    guard.pin.approve = true;
    test::runTask(service.voidVoucher("u1", voucher.id));
    EXPECT_EQ(storedVoucher(voucher).value("status").toString(), "cancelled");
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].action, AuditAction::voucherVoided);
    EXPECT_EQ(audit.events[0].details.value("statusBefore").toString(), "active");
    EXPECT_EQ(audit.events[0].details.value("statusAfter").toString(), "cancelled");
    EXPECT_EQ(audit.events[0].details.value("amount").toDouble(), 50);

    guard.staff.level = Permissions::admin;  // the right itself: no PIN
    const QList<Voucher> batch = test::runTask(service.issueBulkSponsoredVouchers("Fair", 2, 10));
    EXPECT_EQ(guard.pin.asked, 4);
    ASSERT_EQ(audit.events.size(), 2);
    EXPECT_EQ(audit.events[1].action, AuditAction::sponsoredVouchersIssued);
    EXPECT_EQ(audit.events[1].details.value("batchId").toString(), *batch[0].batchId);
    EXPECT_EQ(audit.events[1].details.value("quantity").toInt(), 2);
    EXPECT_EQ(audit.events[1].details.value("value").toDouble(), 10);
}

// A site whose older vouchers have no claims: look-ups read the vouchers until the one-time
// claiming has run; from then on a code is two keyed reads and an order one query of its links,
// and each answers what the read of every voucher answered.
TEST_F(VouchersTableTest, ClaimingStoredCodesKeepsEveryAnswerAndMakesLookUpsKeyed)
{
    const Voucher sold = issue("l1#0");   // today's create: claim and order link already
    const Voucher first = storeUnclaimed("20250101000000#AAAAAAAA", "WXYZ-234", VoucherStatus::cancelled);
    const Voucher twin = storeUnclaimed("20250102000000#BBBBBBBB", "wxyz 234");
    const Voucher old = storeUnclaimed("20250103000000#CCCCCCCC", "PQRS-789", VoucherStatus::active,
                                       "20250103000000#OLDORDER");

    // Before: found by reading the vouchers.
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode("wxyz-234"))->id, first.id);
    EXPECT_EQ(test::runTask(repository().fetchVouchersByOrderId(*old.purchaseOrderId)).value(0).id, old.id);

    const VouchersRemoteRepository::ClaimsBackfill done = claimStoredCodes();
    EXPECT_EQ(done.claims, 2);   // the shared code once, to the first of the two as the look-up read them
    EXPECT_EQ(done.links, 1);
    EXPECT_EQ(claimOf(first.normalizedCode), first.id);
    EXPECT_EQ(claimOf(old.normalizedCode), old.id);
    EXPECT_EQ(claimOf(sold.normalizedCode), sold.id);
    EXPECT_TRUE(stored("VCODE_CLAIMS").value("claimed").toBool());

    // After: the same answers, by key.
    struct Case {
        QString code;
        std::optional<QString> id;
    };
    const std::vector<Case> cases{{"WXYZ234", first.id}, {"pqrs-789", old.id}, {sold.code, sold.id}, {"NONE-222", std::nullopt}};
    for (const Case& c : cases) {
        const qsizetype from = relay.requests().size();
        const std::optional<Voucher> found = test::runTask(repository().fetchVoucherByCode(c.code));
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id) << c.code.toStdString();
        EXPECT_EQ(readsSince(from).voucherQueries, 0) << c.code.toStdString();
        if (c.id)
            EXPECT_EQ(readsSince(from).gets, 2) << c.code.toStdString();
    }
    qsizetype from = relay.requests().size();
    EXPECT_EQ(test::runTask(repository().fetchVouchersByOrderId(*old.purchaseOrderId)).value(0).id, old.id);
    EXPECT_EQ(test::runTask(repository().fetchVouchersByOrderId(*sold.purchaseOrderId)).value(0).id, sold.id);
    EXPECT_EQ(readsSince(from).voucherQueries, 0);

    // The sale's duplicate check by the order's links: a retried issue of an old order's
    // voucher, issued before line keys, answers it and writes nothing.
    from = relay.requests().size();
    EXPECT_EQ(issue("l7#0", 20, *old.purchaseOrderId).id, old.id);
    EXPECT_EQ(readsSince(from).voucherQueries, 0);
    // A voucher sold now is found by both keys, and a delete takes its claim and link with it.
    const Voucher next = issue("l2#0", 30, "20260302100000#ORDER002");
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode(next.code))->id, next.id);
    EXPECT_EQ(test::runTask(repository().fetchVouchersByOrderId("20260302100000#ORDER002")).size(), 1);
    test::runTask(service.deleteVoucher(next.id));
    EXPECT_FALSE(table.item("SITE#s1", "VORDER#20260302100000#ORDER002#" + next.id).has_value());
    EXPECT_TRUE(test::runTask(repository().fetchVouchersByOrderId("20260302100000#ORDER002")).isEmpty());

    // The first of the two that shared a code is deleted: its claim stays, and the other is found.
    test::runTask(service.deleteVoucher(first.id));
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode("WXYZ-234"))->id, twin.id);

    EXPECT_TRUE(claimStoredCodes().alreadyMarked);
}

// The till claims a shop's stored codes once the shop is current, without anyone asking.
TEST_F(VouchersTableTest, AShopMadeCurrentHasItsStoredCodesClaimed)
{
    const Voucher old = storeUnclaimed("20250101000000#AAAAAAAA", "WXYZ-234");
    const auto running = container.listen(voucherClaimsBackfillProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] {
        return table.item("SITE#s1", "VCODE_CLAIMS").has_value() && relay.answered() == relay.requests().size();
    }));
    EXPECT_EQ(claimOf(old.normalizedCode), old.id);
}

// Stopped half-way, run on two tills at once, and raced by a sale: each claim is written once,
// to the voucher the look-up answered, a sale's own claim stays, and the site is marked only
// once every voucher has its claim.
TEST_F(VouchersTableTest, ClaimingStoredCodesSurvivesAStopTwoTillsAndASale)
{
    QList<Voucher> older;
    for (int i = 0; i < 40; ++i)
        older.append(storeUnclaimed(QStringLiteral("20250101%1#LEGACY%2").arg(i, 6, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("OLD%1-X").arg(i, 2, 10, QLatin1Char('0'))));

    // The connection drops after 20 puts.
    int puts = 0;
    relay.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem") || ++puts <= 20)
            return std::nullopt;
        return test::HttpRelay::Answer{.status = 400,
                                       .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"gone"})",
                                       .forwardFirst = false};
    });
    EXPECT_ANY_THROW(claimStoredCodes());
    EXPECT_FALSE(table.item("SITE#s1", "VCODE_CLAIMS").has_value());
    // Unmarked, a voucher whose claim was not written yet is still found.
    EXPECT_EQ(test::runTask(repository().fetchVoucherByCode(older.last().code))->id, older.last().id);

    // A sale claims one of the codes before the runs reach it; two tills then finish together.
    relay.answerWith({});
    const Voucher sale{.code = older[30].code, .originalValue = 5, .id = "20260302090000#SALE0001",
                       .normalizedCode = older[30].normalizedCode, .issuedAt = "2026-03-02T09:00:00.000Z"};
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(VouchersRemoteRepository::claimItem("s1", sale.normalizedCode, sale.id))}});
    const auto both = [&]() -> QCoro::Task<int> {
        DynamoService cloud = container.read(dynamoServiceProvider);
        QCoro::Task<VouchersRemoteRepository::ClaimsBackfill> one = VouchersRemoteRepository::claimStoredCodes(cloud, "s1", clock);
        QCoro::Task<VouchersRemoteRepository::ClaimsBackfill> two = VouchersRemoteRepository::claimStoredCodes(cloud, "s1", clock);
        const VouchersRemoteRepository::ClaimsBackfill a = co_await std::move(one);
        const VouchersRemoteRepository::ClaimsBackfill b = co_await std::move(two);
        co_return a.claims + b.claims;
    };
    EXPECT_EQ(test::runTask(both()), 40 - 20 - 1);   // what the first run left, less the sale's
    EXPECT_TRUE(stored("VCODE_CLAIMS").value("claimed").toBool());
    EXPECT_EQ(claimOf(older[30].normalizedCode), sale.id);
    for (int i = 0; i < 40; ++i)
        if (i != 30)
            EXPECT_EQ(claimOf(older[i].normalizedCode), older[i].id) << i;
}

}  // namespace
