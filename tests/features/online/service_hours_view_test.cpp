/*
 * Checks how ServiceHoursView::of turns two reads, one of the profile and one of the site, into
 * the plain values a page shows. The profile read decides the loading, failed and loaded states,
 * whether a schedule can be added, and the rows. The site read supplies the categories, which are
 * counted per row and listed as bindings. Small builders make the input values in memory, so the
 * tests need neither a store nor an event loop.
 */
#include "features/online/services/service_hours_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using ProfileRead = AsyncValue<std::optional<PubProfile>>;
using SiteRead = AsyncValue<std::optional<Site>>;

ServiceSchedule schedule(const char* id, QList<ServiceWindow> windows)
{
    return ServiceSchedule{.id = id, .name = QString(id).toUpper(), .windows = std::move(windows)};
}

Category category(const char* id, std::optional<qint64> sort, std::optional<QString> follows = {})
{
    Category made;
    made.id = id;
    made.name = QString(id).toUpper();
    made.sort = sort;
    made.sched = follows;
    return made;
}

ProfileRead profileWith(QList<ServiceSchedule> schedules)
{
    PubProfile profile;
    profile.hoursCfg = ServiceHours{.schedules = std::move(schedules)};
    return ProfileRead::data(profile);
}

TEST(ServiceHoursView, EachReadOfTheProfileShowsItsStateAndWhatCanBeAdded)
{
    const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("offline"));
    QList<ServiceSchedule> full;
    // Fills the list exactly to the limit, the point at which canAdd must turn false.
    for (int i = 0; i < ServiceHours::maxSchedules; ++i)
        full.append(schedule(qPrintable(QString("s%1").arg(i)), {}));
    // A read that runs again over an earlier value counts as loaded, not loading, so its schedules
    // stay on view meanwhile. A missing profile counts as loaded too: a first schedule can be
    // added, but there is nothing to bind to yet.
    const struct {
        const char* what;
        ProfileRead profile;
        bool loading;
        bool failed;
        bool loaded;
        bool canAdd;
        bool bindings;
    } cases[] = {
        {"nothing read yet", ProfileRead::loading(), true, false, false, false, false},
        {"a read that failed", ProfileRead::error(offline), false, true, false, false, false},
        {"no profile yet", ProfileRead::data(std::nullopt), false, false, true, true, false},
        {"a profile without hours", ProfileRead::data(PubProfile{}), false, false, true, true, false},
        {"one schedule", profileWith({schedule("kitchen", {})}), false, false, true, true, true},
        {"read again", ProfileRead::loadingAgain(profileWith({schedule("kitchen", {})}), {}), false, false, true, true,
         true},
        {"as many schedules as there can be", profileWith(full), false, false, true, false, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const ServiceHoursView view = ServiceHoursView::of(item.profile, SiteRead::data(Site{}));
        EXPECT_EQ(view.loading, item.loading);
        EXPECT_EQ(view.loadFailure != nullptr, item.failed);
        EXPECT_EQ(view.loaded, item.loaded);
        EXPECT_EQ(view.canAdd, item.canAdd);
        EXPECT_EQ(view.showsBindings, item.bindings);
    }
}

TEST(ServiceHoursView, RowsCountTheirFollowersAndCategoriesFollowOnlyAScheduleThatIsThere)
{
    const ServiceWindow lunch{.days = {1, 2, 3, 4, 5}, .open = "11:00", .last = "14:00"};
    // The last time is earlier than the opening time, so the window runs past midnight and its
    // line gains "(next day)".
    const ServiceWindow late{.days = {5, 6}, .open = "18:00", .last = "01:00"};
    Site site;
    // Expected order: bowls has 1, cakes and pizza share 2 and go by name, then drinks and soup
    // have no place and go by name.
    site.categories = {category("pizza", 2, "kitchen"), category("drinks", std::nullopt),
                       category("bowls", 1, "kitchen"), category("cakes", 2, "bakery"),  // bakery is gone
                       category("soup", std::nullopt, "bar")};
    const ServiceHoursView view =
        ServiceHoursView::of(profileWith({schedule("kitchen", {lunch, late}), schedule("bar", {})}),
                             SiteRead::data(site));

    ASSERT_EQ(view.rows.size(), 2);
    EXPECT_EQ(view.rows[0].followers, 2);
    EXPECT_EQ(view.rows[0].subtitle, "Mon-Fri 11:00-14:00\nFri, Sat 18:00-01:00 (next day)\n2 categories follow it");
    EXPECT_EQ(view.rows[1].followers, 1);
    // bar has no windows, so the follower line stands alone, and one follower takes the singular.
    EXPECT_EQ(view.rows[1].subtitle, "1 category follows it");

    // In the till's order, unplaced last, then by name.
    const struct {
        const char* id;
        std::optional<QString> follows;
    } bindings[] = {
        {"bowls", "kitchen"}, {"cakes", std::nullopt}, {"pizza", "kitchen"}, {"drinks", std::nullopt}, {"soup", "bar"}};
    ASSERT_EQ(view.bindings.size(), std::size(bindings));
    for (int i = 0; i < view.bindings.size(); ++i) {
        SCOPED_TRACE(bindings[i].id);
        EXPECT_EQ(view.bindings[i].categoryId, bindings[i].id);
        // cakes names bakery, which is not among the schedules, so it must show as following none.
        EXPECT_EQ(view.bindings[i].followed, bindings[i].follows);
        EXPECT_EQ(view.bindings[i].schedules.size(), 2);
    }

    // While the site is still loading the rows are there already, with no followers counted.
    const ServiceHoursView none = ServiceHoursView::of(profileWith({schedule("kitchen", {})}), SiteRead::loading());
    EXPECT_EQ(none.rows[0].subtitle, "No categories follow this yet");
    EXPECT_TRUE(none.bindings.isEmpty());
}

}  // namespace
}  // namespace brelvo
