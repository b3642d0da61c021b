/*
 * Checks the text that explains why changes are still waiting. A table of cases feeds
 * oldestPendingDiagnostic() with hand-made events and a current site, without log or database. The
 * last test goes through the provider instead, on the full sync fixture, and shows when its text
 * is worked out again.
 */
#include "sync_fixture.h"

#include "core/sync/pending_diagnostic.h"

namespace brelvo::test {
namespace {

// The defaults describe a change never tried, without an error and from a shop whose name is
// unknown.
SyncEvent waiting(QString site, QString type, int tries = 0, std::optional<QString> error = {},
                  std::optional<QString> siteName = {})
{
    SyncEvent event;
    event.siteId = std::move(site);
    event.siteName = std::move(siteName);
    event.entityType = std::move(type);
    event.operation = QStringLiteral("update");
    event.retryCount = tries;
    event.lastError = std::move(error);
    return event;
}

struct DiagnosticCase {
    const char* name;
    // Oldest first, as the log gives them; the order decides which change is described and which
    // shop is listed first.
    QList<SyncEvent> events;
    std::optional<QString> currentSite;
    // Nothing means there is no text at all, as with an empty queue.
    std::optional<QString> expected;
};

class Diagnostic : public testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostic, SaysWhatHoldsTheQueueUp)
{
    EXPECT_EQ(oldestPendingDiagnostic(GetParam().events, GetParam().currentSite), GetParam().expected);
}

// Longer than the limit of 120: the case below expects 120 letters and then the ellipsis.
const QString longError = QString(130, QLatin1Char('x'));

// In the case with other shops, B's two changes are counted together under the first name seen,
// Bakery, although the later one says Renamed. B comes before C because its first change is older,
// and C, having no name, is "another shop". With no shop open there is no line for an own change,
// so the tries and the error of the bakery's change stay out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnostic,
    testing::Values(
        DiagnosticCase{"Nothing", {}, QStringLiteral("A"), std::nullopt},
        DiagnosticCase{"Untried", {waiting("A", "product")}, QStringLiteral("A"), QStringLiteral("product / update")},
        DiagnosticCase{"TheOldestOfThisShopWithItsTriesAndError",
                       {waiting("A", "stockItem", 3, QStringLiteral("timed out")), waiting("A", "product", 1)},
                       QStringLiteral("A"),
                       QStringLiteral("stockItem / update • tried 3x: timed out")},
        DiagnosticCase{"ALongErrorIsCut",
                       {waiting("A", "cart", 1, longError)},
                       QStringLiteral("A"),
                       QStringLiteral("cart / update • tried 1x: ") + QString(120, QLatin1Char('x')) + QStringLiteral("…")},
        DiagnosticCase{"OtherShopsInOrderOfFirstChange",
                       {waiting("B", "cart", 0, {}, QStringLiteral("Bakery")), waiting("A", "product"),
                        waiting("C", "product"), waiting("B", "cart", 0, {}, QStringLiteral("Renamed"))},
                       QStringLiteral("A"),
                       QStringLiteral("product / update\n"
                                      "2 changes for Bakery will send when that shop is open on this device\n"
                                      "1 change for another shop will send when that shop is open on this device")},
        DiagnosticCase{"NoShopOpen",
                       {waiting("B", "cart", 2, QStringLiteral("offline"), QStringLiteral("Bakery"))},
                       std::nullopt,
                       QStringLiteral("1 change for Bakery will send when that shop is open on this device")}),
    [](const testing::TestParamInfo<DiagnosticCase>& info) { return std::string(info.param.name); });

TEST_F(SyncCoordinatorTest, TheDiagnosticIsWorkedOutAgainOnceDropped)
{
    repository->fallback = Reply::refused;
    record(QStringLiteral("r1"));
    runTask(coordinator().drain());
    const ProviderSubscription watching = container->listen(oldestPendingDiagnosticProvider, [](const auto&) {});
    const auto shown = [this] {
        // The pointer is null while there is no value yet, and the value itself may be nothing.
        // Both become an empty string, so one wait for text covers both.
        const auto* text = container->read(oldestPendingDiagnosticProvider).valueOrNull();
        return text && *text ? **text : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !shown().isEmpty(); }));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("stockItem / update • tried 1x: "))) << shown().toStdString();

    clock.advance(1s);
    // The retry is refused again and raises the count in the log to 2, but the provider goes on
    // giving its earlier text.
    runTask(coordinator().forceRetryPending());
    EXPECT_TRUE(shown().contains(QStringLiteral("tried 1x")));   // kept until dropped
    container->invalidate(oldestPendingDiagnosticProvider);
    // The new text is not there at once after the invalidation, so the check waits for it.
    EXPECT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("tried 2x")); })) << shown().toStdString();
}

}  // namespace
}  // namespace brelvo::test
