/*
 * Checks the functions that turn one Site into a changed Site, mostly as input and expected output
 * without storage. Small helpers build sites with a few categories or registers and flatten the
 * result into short texts, so that a table of cases can state a whole outcome in one line. The
 * functions return the changed site, so a test either chains the results or compares them with the
 * site it began with. They differ in how they treat an unknown key: some throw out_of_range,
 * others return the site as it was.
 */
#include "features/settings/model/mutable_site.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// The categories start without sort numbers, so a number seen after a move was given by that move.
Site threeCategories()
{
    Site site;
    site.categories = {Category{.id = "A", .name = "A"}, Category{.id = "B", .name = "B"}, Category{.id = "C", .name = "C"}};
    return site;
}

// Joins id and sort number into one text, B0 for B at place 0 and B- for B without a number, so
// one comparison covers both order and numbering.
QStringList idsOf(const QList<Category>& categories)
{
    QStringList ids;
    for (const Category& category : categories)
        ids.append(category.id + (category.sort ? QString::number(*category.sort) : QString("-")));
    return ids;
}

struct SortCase {
    int from;
    int to;
    // An empty list means that the move must throw out_of_range.
    QStringList expected;   // id and sort number
};

class CategorySort : public ::testing::TestWithParam<SortCase> {};

TEST_P(CategorySort, MovesAndRenumbersInListOrder)
{
    const Site site = threeCategories();
    if (GetParam().expected.isEmpty()) {
        EXPECT_THROW(MutableSite::updateCategorySort(site, GetParam().from, GetParam().to), std::out_of_range);
        return;
    }
    EXPECT_EQ(idsOf(MutableSite::updateCategorySort(site, GetParam().from, GetParam().to).categories), GetParam().expected);
    EXPECT_EQ(idsOf(site.categories), (QStringList{"A-", "B-", "C-"}));   // the given site is untouched
}

// The target is the index in the finished list: moving 0 to 2 turns A, B, C into B, C, A. Moving
// an item onto itself still numbers the whole list. The last valid index is 2, so 3 is refused,
// and so is -1.
INSTANTIATE_TEST_SUITE_P(Examples, CategorySort,
                         ::testing::Values(SortCase{0, 2, {"B0", "C1", "A2"}}, SortCase{2, 0, {"C0", "A1", "B2"}},
                                           SortCase{1, 1, {"A0", "B1", "C2"}}, SortCase{0, 3, {}}, SortCase{-1, 0, {}}));

TEST(CategoryChanges, AddUpdateWebOrderAndImage)
{
    Site site = MutableSite::addCategory(threeCategories(), "Drinks", QString("cherry"), SwatchTone::bold, 15.0);
    // A reference into the list of this site, to be used only until site is changed or assigned
    // again below.
    const Category& added = site.categories.last();
    EXPECT_EQ(added.id.size(), 8);
    EXPECT_EQ(added.sort, std::nullopt);
    EXPECT_EQ(added.color, canonicalHex(swatchFor("cherry")));

    // The tax rate and tone are set so that the update can be seen to clear them, and the web
    // order so that it can be seen to survive.
    site.categories[0].taxRate = 9;
    site.categories[0].tone = SwatchTone::soft;
    site.categories[0].sortWeb = 7;
    // An absent argument clears the field; it does not mean that the old value is kept.
    site = MutableSite::updateCategory(site, "A", "Renamed", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(site.categories[0].name, "Renamed");
    EXPECT_EQ(site.categories[0].taxRate, std::nullopt);   // the site's default rate applies
    EXPECT_EQ(site.categories[0].tone, std::nullopt);
    EXPECT_EQ(site.categories[0].swatch, std::nullopt);
    EXPECT_EQ(site.categories[0].sortWeb, 7);
    // A swatch name that is not known is stored as given, while the colour falls back to stone.
    site = MutableSite::updateCategory(site, "A", "Renamed", QString("nosuch"), 5.0, std::nullopt);
    EXPECT_EQ(site.categories[0].swatch, "nosuch");
    EXPECT_EQ(site.categories[0].color, canonicalHex(kStone()));
    EXPECT_THROW(MutableSite::updateCategory(site, "Z", "x", std::nullopt, std::nullopt, std::nullopt), std::out_of_range);

    // The position in this list becomes the web order, matched by id. C stands at 0 and again at 2
    // and ends with 2, while B gets 1.
    site = MutableSite::setCategorySortWeb(site, {Category{.id = "C", .name = ""}, Category{.id = "B", .name = ""},
                                                  Category{.id = "C", .name = ""}});
    EXPECT_EQ(site.categories[0].sortWeb, 7);   // not in the list: kept
    EXPECT_EQ(site.categories[1].sortWeb, 1);
    EXPECT_EQ(site.categories[2].sortWeb, 2);   // the last position of a repeat counts

    // Unlike updateCategory above, which throws, an image for an unknown id returns an equal site.
    EXPECT_EQ(MutableSite::updateCategoryImage(site, "Z", QString("k")), site);
    EXPECT_EQ(MutableSite::updateCategoryImage(site, "B", QString("k")).categories[1].imgKey, "k");
}

TEST(SettingsLists, StockLocationsAreTrimmedAndTheFirstSpellingWins)
{
    // Entries are compared trimmed and without regard to case, and blank ones are dropped.
    EXPECT_EQ(MutableSite::normalisedStockLocations({" Cool room", "cool room ", "", "Bar"}), (QStringList{"Cool room", "Bar"}));
}

TEST(SettingsLists, ALaterSizeListOfTheSameNameTakesTheEarliersPlace)
{
    // Names are matched like the stock locations, but here the later list wins: it brings its own
    // spelling and values, nothing is merged, and it sits where the first one stood. A list whose
    // values are all blank is dropped.
    const QList<SizeList> lists{{"Sizes", {" S", "M ", ""}}, {"Colours", {"Red"}}, {"sizes ", {"XL"}}, {"Blank", {" ", ""}}};
    EXPECT_EQ(MutableSite::normalisedSizeLists(lists), (QList<SizeList>{{"sizes", {"XL"}}, {"Colours", {"Red"}}}));
}

Site registers(std::initializer_list<std::pair<const char*, bool>> tills)
{
    Site site;
    for (const auto& [id, off] : tills) {
        Register till{.id = id, .name = id};
        till.switchedOff = off;
        site.registers.append(till);
    }
    return site;
}

// Gives a text such as "r1-on r3-off" in list order. The trim removes the space after the last
// register, and no registers give an empty text.
QString offFlags(const Site& site)
{
    QString flags;
    for (const Register& till : site.registers)
        flags += till.id + QString(till.switchedOff ? "-off " : "-on ");
    return flags.trimmed();
}

struct RegisterCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    Site site;
    std::function<Site(const Site&)> change;
    const char* expected;
};

class RegisterChanges : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterChanges, SwitchAndRemoveAsTheSiteNeeds)
{
    EXPECT_EQ(offFlags(GetParam().change(GetParam().site)), GetParam().expected);
}

// Removing the only register that was on must switch another on: with r2 gone, r1 takes over and
// r3 stays off. Switching off directly has no such rescue, so all may end up off. The exclusive
// form switches the others off as it switches one on.
INSTANTIATE_TEST_SUITE_P(
    Examples, RegisterChanges,
    ::testing::Values(
        RegisterCase{"RemovingTheOnlyOneOnSwitchesTheFirstOn", registers({{"r1", true}, {"r2", false}, {"r3", true}}),
                     [](const Site& s) { return MutableSite::removeRegister(s, "r2"); }, "r1-on r3-off"},
        RegisterCase{"RemovingTheOnlyRegisterLeavesNone", registers({{"r1", false}}),
                     [](const Site& s) { return MutableSite::removeRegister(s, "r1"); }, ""},
        RegisterCase{"OnAndExclusiveLeavesExactlyThatOneOn", registers({{"r1", false}, {"r2", true}, {"r3", false}}),
                     [](const Site& s) { return MutableSite::setRegisterOn(s, "r2", true, true); }, "r1-off r2-on r3-off"},
        RegisterCase{"OffAndNotExclusiveMayLeaveAllOff", registers({{"r1", false}, {"r2", true}}),
                     [](const Site& s) { return MutableSite::setRegisterOn(s, "r1", false, false); }, "r1-off r2-off"},
        RegisterCase{"AnUnknownIdChangesNothing", registers({{"r1", false}}),
                     [](const Site& s) { return MutableSite::renameRegister(s, "r9", "x"); }, "r1-on"}),
    [](const ::testing::TestParamInfo<RegisterCase>& info) { return std::string(info.param.name); });

TEST(RegisterChanges, WhenPaidFlagsGoOnlyToTheRegistersNamed)
{
    Site site = MutableSite::setRegistersWhenPaid(registers({{"r1", false}, {"r2", false}}), {"r2"}, true, false, true, false);
    // A register that is not named keeps its flags unset, which is different from having them set
    // to false.
    EXPECT_EQ(site.registers[0].docketsWhenPaid, std::nullopt);
    EXPECT_EQ(site.registers[1].docketsAsPaymentStarts, true);
    EXPECT_EQ(site.registers[1].docketsWhenPaid, false);
    EXPECT_EQ(site.registers[1].receiptsWhenPaid, true);
    EXPECT_FALSE(site.settings.docketsPrePrint);
    site = MutableSite::addRegister(site, "Bar");
    EXPECT_EQ(site.registers.last().name, "Bar");
    EXPECT_EQ(site.registers.last().id.size(), 8);
    Register replaced = site.registers[0];
    replaced.name = "Front";
    EXPECT_EQ(MutableSite::setRegister(site, replaced).registers[0].name, "Front");
    // The id decides between replacing and adding. With an id the site does not have, the register
    // is appended to the three already there, which gives four.
    replaced.id = "new";
    EXPECT_EQ(MutableSite::setRegister(site, replaced).registers.size(), 4);
}

TEST(FeatureSwitches, SelfOrderingBringsCheckoutAndLeavesItOnWhenSwitchedOff)
{
    using F = SiteFeature;
    // The input holds pos twice; the result keeps the first and appends new features at the end.
    // Switching self-ordering off later removes that entry alone.
    QList<F> features = MutableSite::switchedFeature({F::pos, F::onlinePayments, F::pos}, F::selfOrder, true);
    features = MutableSite::switchedFeature(features, F::onlineCheckout, true);
    EXPECT_EQ(features, (QList<F>{F::pos, F::onlinePayments, F::selfOrder, F::onlineCheckout}));
    EXPECT_EQ(MutableSite::switchedFeature(features, F::selfOrder, false),
              (QList<F>{F::pos, F::onlinePayments, F::onlineCheckout}));
    EXPECT_EQ(MutableSite::recommendedRequirements().at(Capability::viewPayRates), Permissions::admin);
    EXPECT_EQ(MutableSite::recommendedRequirements().size(), 14u);
}

TEST(RecordChanges, LookupsByPositionFailAndLeaveTheSiteAlone)
{
    Site site = MutableSite::addFilter(Site{}, SiteFilter{"Coffee", {"c1"}, std::nullopt});
    site = MutableSite::addFilter(site, SiteFilter{"Food", {}, std::nullopt});
    // The arguments are the old and the new index. Food moves to the front and Coffee is
    // renumbered to 1; site itself keeps its order for the checks that follow.
    EXPECT_EQ(MutableSite::updateFilterSort(site, 1, 0).filters[0].name, "Food");
    EXPECT_EQ(MutableSite::updateFilterSort(site, 1, 0).filters[1].sort, 1);
    EXPECT_THROW(MutableSite::removeFilter(site, "Tea"), std::out_of_range);
    EXPECT_THROW(MutableSite::updateAdjustment(site, Adjustment{.id = "a1"}), std::out_of_range);
    EXPECT_THROW(MutableSite::removePrinter(site, "p1"), std::out_of_range);
    EXPECT_THROW(MutableSite::removeCategory(site, "c1"), std::out_of_range);
    // The filter is found by its old name and replaced as a whole, so the new record may carry
    // another name and still keeps its place.
    EXPECT_EQ(MutableSite::updateFilter(site, "Food", SiteFilter{"Meals", {}, 4}).filters[1].name, "Meals");
}

}  // namespace
