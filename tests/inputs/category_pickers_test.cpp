/*
 * Tests two category pickers that take their categories from the current site: a dropdown for one
 * id and a row of chips for several. A container with an overridden site provider feeds them, and
 * their callbacks append to vectors that the tests read. Neither picker is given its own report
 * back automatically: a test passes new ids or categories in by setter, as a screen would, and
 * then looks at the widgets again.
 */
#include "common_widgets/category_dropdown.h"
#include "common_widgets/category_multi_select.h"
#include "common_widgets/pos_chip.h"

#include "core/session/current_site.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace brelvo {
namespace {

// Stored order, deliberately not by name.
const QList<Category> shop{{.id = "c-drinks", .name = "Drinks", .taxRate = 15},
                             {.id = "c-food", .name = "Food"},
                             {.id = "c-retail", .name = "Retail", .taxRate = 0}};

Site siteWith(QList<Category> categories)
{
    Site site;
    site.id = QStringLiteral("site-1");
    site.categories = std::move(categories);
    return site;
}

// The current site as a loaded value; no site at all unless a test gives one.
struct SiteContainer {
    // The override replaces the provider's value for this container alone, so each test can hold a
    // different site. Passing std::nullopt stands for no site being loaded.
    explicit SiteContainer(std::optional<Site> site)
        : container({currentSiteProvider.overrideWithValue(std::move(site))})
    {
    }
    ProviderContainer container;
};

QStringList entries(const QComboBox* field)
{
    QStringList names;
    for (int i = 0; i < field->count(); ++i)
        names.push_back(field->itemText(i));
    return names;
}

TEST(CategoryDropdown, ListsTheSitesCategoriesInStoredOrderAndReportsTheChosenId)
{
    SiteContainer none(std::nullopt);
    CategoryDropdown empty(none.container, QString("c-food"), nullptr, true, "Category");
    empty.show();
    EXPECT_FALSE(empty.findChild<QComboBox*>()->isVisible()) << "no site loaded: nothing is drawn";
    EXPECT_FALSE(empty.findChild<QLabel*>()->isVisible());

    SiteContainer loaded(siteWith(shop));
    std::vector<QString> chosen;
    CategoryDropdown dropdown(loaded.container, QString("c-food"), [&](const QString& id) { chosen.push_back(id); },
                              true, "Category");
    dropdown.show();
    auto* field = dropdown.findChild<QComboBox*>("category-dropdown");
    EXPECT_EQ(entries(field), (QStringList{"Drinks", "Food", "Retail"}));
    EXPECT_EQ(field->currentText(), "Food");
    EXPECT_EQ(dropdown.findChild<QLabel*>()->text(), "Category");

    // Down moves from Food at index 1 to Retail at index 2. The vector then holds exactly one
    // entry, which also shows that creating and showing the dropdown with "c-food" selected
    // reported nothing.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(chosen, std::vector<QString>{"c-retail"});

    dropdown.setCategories(QList<CategoryChoice>{{"c-cake", "Cakes"}});  // another site
    EXPECT_EQ(entries(field), QStringList{"Cakes"});
    EXPECT_EQ(field->currentIndex(), -1) << "the selected id matches no category: the field starts empty";
}

// The callback given to the picker just records each list. It does not call setSelectedIds, so a
// test can look at the chips between a report and the screen's answer to it.
class MultiSelect : public ::testing::Test {
protected:
    void make(QStringList selected, bool enabled = true)
    {
        picker = std::make_unique<CategoryMultiSelect>(
            site.container, selected, [this](const QStringList& next) { reports.push_back(next); }, enabled);
        picker->show();
    }
    PosChip* chip(const char* id) const { return picker->findChild<PosChip*>(QString("category-chip-") + id); }

    SiteContainer site{siteWith(shop)};
    std::unique_ptr<CategoryMultiSelect> picker;
    std::vector<QStringList> reports;
};

TEST_F(MultiSelect, ToggleReportsANewListAndTheChipsFollowOnlyTheScreen)
{
    // "c-gone" matches no category of the site. It gets no chip, yet it has to survive in every
    // reported list.
    make({"c-gone", "c-food"});
    QStringList drawn;
    for (const PosChip* each : picker->findChildren<PosChip*>())
        drawn.push_back(each->text());
    EXPECT_EQ(drawn, (QStringList{"Drinks", "Food", "Retail"}));
    EXPECT_TRUE(chip("c-food")->isChecked());
    EXPECT_FALSE(chip("c-drinks")->isChecked());

    // Ticking appends the id at the end: "c-gone", "c-food" becomes "c-gone", "c-food",
    // "c-drinks", although Drinks comes first in stored order.
    QTest::mouseClick(chip("c-drinks"), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (QStringList{"c-gone", "c-food", "c-drinks"})) << "a vanished category stays listed";
    EXPECT_FALSE(chip("c-drinks")->isChecked()) << "until the screen passes the list back";

    picker->setSelectedIds(reports[0]);
    // A widget released with deleteLater stays a child of its parent until its deferred delete
    // event is delivered. Delivering those events now keeps chip() from finding a chip that has
    // been replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chip("c-drinks")->isChecked());
    // Unticking takes out this one id and keeps the order of the others.
    QTest::mouseClick(chip("c-food"), Qt::LeftButton);
    EXPECT_EQ(reports.back(), (QStringList{"c-gone", "c-drinks"}));
}

TEST_F(MultiSelect, DisabledChipsShowTheSelectionWithoutReacting)
{
    make({"c-retail"}, false);
    EXPECT_TRUE(chip("c-retail")->isChecked());
    QTest::mouseClick(chip("c-retail"), Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MultiSelect, ASiteWithoutCategoriesSaysWhereToAddThem)
{
    make({});
    picker->setCategories(QList<CategoryChoice>{});
    // Pending deletes are delivered before counting, since chips still waiting for theirs would be
    // counted as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker->findChildren<PosChip*>().size(), 0);
    const auto labels = picker->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_EQ(labels[0]->text(), "No categories yet — add some in Settings.");
}

}  // namespace
}  // namespace brelvo
