/*
 * Checks the probe timing rules as a table, comparing for each state the delay until the next
 * probe and whether one is due. The ages in a case become timestamps before a fixed present, so no
 * time passes and no probe runs.
 */
#include "fake_clock.h"

#include "core/connectivity/connectivity_state.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

struct ScheduleCase {
    const char* name;
    bool online;
    // Without a value the matching timestamp stays unset, which stands for no success so far or no
    // known start of the spell.
    std::optional<std::chrono::milliseconds> successAgo;
    std::optional<std::chrono::milliseconds> offlineFor;
    std::chrono::milliseconds delay;
    bool due;
};

class ProbeScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

}  // namespace

TEST_P(ProbeScheduleTest, GivesTheDelayAndWhetherTheTimersProbeRuns)
{
    const ScheduleCase& c = GetParam();
    const QDateTime now = test::FakeClock().now();
    ConnectivityState state{.online = c.online};
    if (c.successAgo)
        state.lastSuccessAt = now.addMSecs(-c.successAgo->count());
    if (c.offlineFor)
        state.offlineSince = now.addMSecs(-c.offlineFor->count());
    EXPECT_EQ(nextProbeDelay(state, now), c.delay);
    EXPECT_EQ(probeDue(state, now), c.due);
}

// Online, a success 20s ago leaves 10s of 30s, and one 28.9s ago leaves 1.1s. At 29.5s only half a
// second is left, so the delay is held at 1s and the probe is already due. Offline, the delay
// changes at exactly 120s, from 5s to 15s, and the probe is due in each of these cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeScheduleTest,
    ::testing::Values(ScheduleCase{"NeverSucceeded", true, std::nullopt, std::nullopt, 30s, true},
                      ScheduleCase{"Success20sAgo", true, 20s, std::nullopt, 10s, false},
                      ScheduleCase{"Success400msAgoWaitsAtLeastOneSecond", true, 400ms, std::nullopt, 1s, false},
                      ScheduleCase{"Success28900msAgo", true, 28900ms, std::nullopt, 1100ms, false},
                      ScheduleCase{"Success29500msAgoIsDue", true, 29500ms, std::nullopt, 1s, true},
                      ScheduleCase{"SuccessLongAgo", true, 5min, std::nullopt, 1s, true},
                      ScheduleCase{"OfflineWithoutSpell", false, 5s, std::nullopt, 5s, true},
                      ScheduleCase{"Offline119s", false, std::nullopt, 119s, 5s, true},
                      ScheduleCase{"Offline120s", false, std::nullopt, 120s, 15s, true},
                      ScheduleCase{"Offline121s", false, 1s, 121s, 15s, true}),
    [](const auto& info) { return std::string(info.param.name); });
