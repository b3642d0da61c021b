/*
 * Checks how the current register is picked from a site and how a register's payments are gathered
 * for its session. The choice is tested first as a plain function over small sites, then through
 * the container, where switching the register changes what the provider gives. The payments tests
 * replace the payments list with a recorder, so they can compare the exact time window requested.
 * That window starts at the opening time in the register's state, which is why a register without
 * a state fails.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/register_providers.h"
#include "features/settings/services/register_service.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

Register till(const char* id, const char* state = nullptr, const char* date = "2026-03-05T09:00:00.000+13:00")
{
    Register reg;
    reg.id = QString::fromUtf8(id);
    reg.name = QStringLiteral("Till ") + reg.id;
    // With no state name the register gets no state at all, and date is ignored; the missing-state
    // test depends on this.
    if (state)
        reg.state = RegisterState{.name = QString::fromUtf8(state), .date = QString::fromUtf8(date)};
    return reg;
}

Site siteWith(QList<Register> registers)
{
    Site site;
    site.id = QStringLiteral("s1");
    site.accountId = QStringLiteral("a1");
    site.registers = std::move(registers);
    return site;
}

struct ChoiceCase {
    const char* name;
    QList<Register> registers;
    std::optional<QString> chosen;
    const char* expected;
};
class CurrentRegisterChoice : public ::testing::TestWithParam<ChoiceCase> {};
TEST_P(CurrentRegisterChoice, PicksTheChosenThenTheFirstOpenThenTheFirst)
{
    EXPECT_EQ(currentRegisterOf(siteWith(GetParam().registers), GetParam().chosen).id, QString::fromUtf8(GetParam().expected));
}
Register switchedOff(Register reg)
{
    reg.switchedOff = true;
    return reg;
}
// A choice still on the site wins even when it is closed and switched off; one that is gone ("Z")
// falls back to the first open register. In the last case A has no state and so is not open, and B
// is picked although switched off.
INSTANTIATE_TEST_SUITE_P(
    Registers, CurrentRegisterChoice,
    ::testing::Values(
        ChoiceCase{"firstOpen", {till("A", "CLOSED"), till("B", "OPEN"), till("C", "OPEN")}, std::nullopt, "B"},
        ChoiceCase{"allClosed", {till("A", "CLOSED"), till("B", "CLOSED")}, std::nullopt, "A"},
        ChoiceCase{"chosenOff", {till("A", "OPEN"), switchedOff(till("B", "CLOSED"))}, QStringLiteral("B"), "B"},
        ChoiceCase{"chosenGone", {till("A", "CLOSED"), till("B", "OPEN")}, QStringLiteral("Z"), "B"},
        ChoiceCase{"openButOff", {till("A"), switchedOff(till("B", "OPEN"))}, std::nullopt, "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentRegister, NoSiteIsThePlaceholderAndASiteWithoutRegistersFails)
{
    // The chosen id is ignored without a site: the result is a blank register, not one named after
    // the choice. A site with an empty list throws instead.
    const Register placeholder = currentRegisterOf(std::nullopt, QStringLiteral("A"));
    EXPECT_TRUE(placeholder.id.isEmpty());
    EXPECT_TRUE(placeholder.name.isEmpty());
    EXPECT_FALSE(placeholder.switchedOff);
    EXPECT_FALSE(placeholder.state);
    EXPECT_THROW(currentRegisterOf(siteWith({}), std::nullopt), NoRegisterException);
}

TEST(CurrentRegister, FollowsTheDevicesChoiceUntilItIsCleared)
{
    ProviderContainer container({currentSiteProvider.overrideWithValue(
        std::optional<Site>(siteWith({till("A", "CLOSED"), till("B", "OPEN"), till("C", "CLOSED")})))});
    auto kept = container.listen(currentSiteProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(currentSiteProvider).hasValue(); }));
    EXPECT_EQ(container.read(currentRegisterProvider).id, QStringLiteral("B"));
    container.read(registerServiceProvider).switchRegister(QStringLiteral("C"));
    EXPECT_EQ(container.read(currentRegisterProvider).id, QStringLiteral("C"));
    EXPECT_EQ(container.read(currentRegisterIdProvider), QStringLiteral("C"));
    // Clearing the choice does not stay on C; the pick starts over and lands on B, the only open
    // one.
    container.read(registerServiceProvider).switchRegister(std::nullopt);
    EXPECT_EQ(container.read(currentRegisterProvider).id, QStringLiteral("B"));
}

// The session's payments with the payments list replaced by one that notes each window asked.
class RegisterPaymentsTest : public ::testing::Test {
protected:
    void open(std::optional<Site> site)
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // May run twice in one test: the container is replaced, while asked keeps the windows
        // noted so far. The clock's deleter does nothing, since the fixture owns the clock.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteProvider.overrideWithValue(std::move(site)),
            paymentsListFutureProvider.overrideWith([this](Ref&, const PaymentsRange& range) -> QCoro::Task<QList<CartPayment>> {
                asked.append(range);
                // The same single payment whatever the window, so the size of the result says
                // nothing about the range; only asked does.
                co_return QList<CartPayment>{CartPayment{.type = PaymentType::cash, .amount = 12.5}};
            })});
    }
    // The provider's settled value, or its failure rethrown.
    std::optional<RegisterSession> session(const QString& registerId, const QDateTime& until)
    {
        const auto& provider = registerPaymentsProvider({registerId, until});
        auto kept = container->listen(provider, [](const auto&) {});
        // Settled means a value or an error. A wait that runs out throws, so that it is not
        // mistaken for an unknown register.
        if (!test::waitUntil([&] { return !container->read(provider).isLoading(); }))
            throw std::runtime_error("the session's payments never settled");
        const auto& value = container->read(provider);
        if (value.hasError())
            std::rethrow_exception(value.error());
        // Two layers are at work: the star takes off the loading wrapper, which holds a value once
        // errors are ruled out, and the optional left over is empty when the site lacks the
        // register.
        return *value.valueOrNull();
    }
    QDateTime local(int hour, int minute = 0) const
    {
        // The same day as the default date in till(), so that hours alone decide which moment
        // comes first.
        return QDateTime(QDate(2026, 3, 5), QTime(hour, minute), QTimeZone("Pacific/Auckland"));
    }

    test::FakeClock clock;
    std::unique_ptr<ProviderContainer> container;
    QList<PaymentsRange> asked;
};

TEST_F(RegisterPaymentsTest, TheWindowRunsFromTheWallClockOpeningToUntilOrIsEmpty)
{
    // Written by a till an hour behind: its 09:00 is the session's start, not 10:00 here.
    open(siteWith({till("A", "OPEN", "2026-03-05T09:00:00.000+12:00")}));
    const std::optional<RegisterSession> found = session(QStringLiteral("A"), local(17));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.id, QStringLiteral("A"));
    EXPECT_EQ(found->second.size(), 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].registerId, QStringLiteral("A"));
    EXPECT_EQ(asked[0].start, local(9));
    EXPECT_EQ(asked[0].end, local(17));

    // An end of 08:00 lies before the 09:00 opening, so it is raised to the opening. The list is
    // still asked, with an empty window from 09:00 to 09:00 and not a reversed one.
    ASSERT_TRUE(session(QStringLiteral("A"), local(8)));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].start, local(9));
    EXPECT_EQ(asked[1].end, local(9));
}

TEST_F(RegisterPaymentsTest, AnUnknownRegisterIsNoneAndNoSiteOrNoStateFails)
{
    open(siteWith({till("A")}));
    EXPECT_FALSE(session(QStringLiteral("Z"), local(17)));
    EXPECT_THROW(session(QStringLiteral("A"), local(17)), RegisterStateMissingException);
    // Neither the unknown register nor the missing state gets as far as asking for payments.
    EXPECT_TRUE(asked.isEmpty());

    open(std::nullopt);
    // Caught by hand because the message is checked too; an exception outside AppException escapes
    // and fails the test.
    try {
        session(QStringLiteral("A"), local(17));
        ADD_FAILURE() << "no site, yet a session";
    } catch (const AppException& failure) {
        EXPECT_EQ(failure.userMessage(), QStringLiteral("Current site not found"));
    }
}

}  // namespace
