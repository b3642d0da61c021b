#include "fake_clock.h"

#include "exceptions/format_exception.h"
#include "features/customers/model/voucher.h"
#include "features/customers/model/voucher_code_generator.h"
#include "features/customers/services/vouchers/voucher_reporting.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(VoucherLiability, OnlyPaidForVouchersStillToSpendCountAndCentsAddUpExactly)
{
    const auto one = [](double left, VoucherStatus status, VoucherSourceType source = VoucherSourceType::standard) {
        return Voucher{.originalValue = 50, .status = status, .currentValue = left, .source = source};
    };
    EXPECT_EQ(VoucherReportingService::liabilityOf({one(30, VoucherStatus::active), one(12.5, VoucherStatus::partialUsed),
                                                    one(20, VoucherStatus::active, VoucherSourceType::sponsored),
                                                    one(50, VoucherStatus::cancelled)}),
              42.5);
    QList<Voucher> tenths;
    for (int i = 0; i < 10; ++i)
        tenths.append(one(0.1, VoucherStatus::partialUsed));
    EXPECT_EQ(VoucherReportingService::liabilityOf(tenths), 1.0);   // not 0.9999999999999999
    EXPECT_EQ(VoucherReportingService::liabilityOf({}), 0);
}

TEST(VoucherRedeemAmount, TypedAmountsReadAsCentsOrNotAtAll)
{
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {"50", 5000}, {"50.00", 5000}, {"0.1", 10}, {".05", 5}, {"12.", 1200}, {" 7.25 ", 725},
        {"", std::nullopt}, {".", std::nullopt}, {"1.234", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
        {"1.2.3", std::nullopt}};
    for (const auto& [text, cents] : cases)
        EXPECT_EQ(voucherAmountCents(text), cents) << text.toStdString();
    Voucher used{.code = QStringLiteral("K7QM-4XP"), .status = VoucherStatus::fullyUsed};
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has already been fully used");
    used.status = VoucherStatus::cancelled;
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has been voided and can no longer be used");
    used.status = VoucherStatus::expired;
    EXPECT_EQ(voucherNotRedeemableReason(used), "Voucher K7QM-4XP has expired");
}

TEST(VoucherCodes, EveryCodeHasTheShapeAndNoLookAlikes)
{
    SeededRandomSource random(63);
    VoucherCodeGenerator generator(random);
    static const QRegularExpression shape(QStringLiteral("^[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{3}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100000; ++i) {
        const QString code = generator.generateCode();
        ASSERT_TRUE(shape.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    // 31^5 random parts: about 175 repeats among 100,000 are expected, far more would be a biased draw.
    EXPECT_GT(seen.size(), 99700);
}

TEST(VoucherCodes, CheckCharactersAndNormalisedForms)
{
    EXPECT_EQ(VoucherCodeGenerator::codeOf("ABCDE"), "ABCD-EK8");
    for (const char* typed : {"abcd-ek8", "  ABCD EK8 ", "AbCd\t-EK8"})
        EXPECT_EQ(VoucherCodeGenerator::normalizeCode(QString::fromLatin1(typed)), "ABCDEK8") << typed;
}

TEST(VoucherRecord, TheStoredMapLeavesOutWhatIsUnsetAndReadsBack)
{
    Voucher voucher{.code = "ABCD-EK8", .originalValue = 50, .id = "20260302090000#abcdEFGH", .normalizedCode = "ABCDEK8",
                    .status = VoucherStatus::partialUsed, .currentValue = 20, .issuedAt = "2026-03-01T20:00:00.000Z",
                    .lastUpdatedAt = "2026-03-02T20:00:00.000Z"};
    const QJsonObject map = voucher.toMap();
    for (const char* absent : {"expAt", "refId", "nRefId", "ordId", "lineKey", "custId", "custName", "note", "batchId"})
        EXPECT_FALSE(map.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(map.value("status").toString(), "partial_used");
    EXPECT_EQ(Voucher::fromMap(map), voucher);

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
    odd.remove("status");
    EXPECT_THROW(Voucher::fromMap(odd), FormatException);
    QJsonObject mistyped = map;
    mistyped.insert("note", 7);
    EXPECT_THROW(Voucher::fromMap(mistyped), FormatException);

    VoucherTransaction entry{.voucherId = voucher.id, .type = VoucherEventType::void_, .amount = 20, .balanceAfter = 20,
                             .userId = "u1", .note = "Voided by user", .timestamp = "t", .id = "20260302090000#zzzzZZZZ"};
    QJsonObject stored = entry.toMap();
    EXPECT_EQ(stored.value("type").toString(), "void");
    EXPECT_EQ(VoucherTransaction::fromMap(stored), entry);
    stored.insert("type", "gifted");
    EXPECT_EQ(VoucherTransaction::fromMap(stored).type, VoucherEventType::issue);
    EXPECT_EQ(spokenName(VoucherStatus::fullyUsed), "fully used");
}

TEST(VoucherExpiry, TheSiteDefaultGivesTheDaysOrNoExpiry)
{
    const QDateTime issued = QDateTime::fromString("2026-03-01T20:00:00.000Z", Qt::ISODateWithMs);
    struct Case {
        std::optional<qint64> days;
        std::optional<QString> expiry;
    };
    for (const Case& c : {Case{std::nullopt, "2029-02-28T20:00:00.000Z"}, Case{30, "2026-03-31T20:00:00.000Z"},
                          Case{1, "2026-03-02T20:00:00.000Z"}, Case{0, std::nullopt}, Case{-5, std::nullopt}})
        EXPECT_EQ(CloudVoucherService::expiryAfter(issued, c.days), c.expiry) << c.days.value_or(-999);
}

}  // namespace
