// The product filters page over the site in DynamoDB Local: new filters' sort, the name rules,
// ticks that keep a typed name, the delete, a drag, the stream's error, and pictures.

#include "features/settings/site_page_fixture.h"

#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/display_order_list.h"
#include "features/settings/ui/filters/filters_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace brelvo;

namespace filters_page_test_cases {

// A filter without a sort is not the same as one with sort 0: the two compare unequal in the
// stored lists, and only a set sort counts towards the next one.
SiteFilter filter(const QString& name, QStringList categories = {}, std::optional<qint64> sort = std::nullopt)
{
    return SiteFilter{.name = name, .categories = std::move(categories), .sort = sort};
}

TEST(FilterRules, NextSortAndNames)
{
    // The next sort is the highest one set plus one, not the number of filters: 4 and an unset
    // sort give 5, where counting would give 2. With no sort set at all it starts at 0.
    EXPECT_EQ(nextFilterSort({}), 0);
    EXPECT_EQ(nextFilterSort({filter("A", {}, 0), filter("B", {}, 1)}), 2);
    EXPECT_EQ(nextFilterSort({filter("A"), filter("B")}), 0);
    EXPECT_EQ(nextFilterSort({filter("A", {}, 4), filter("B")}), 5);

    const QList<SiteFilter> filters{filter("Bar"), filter("Kitchen")};
    // The second argument is the typed name and the third the name the filter has now, empty for a
    // new one. That third name is what lets "Bar" be saved again as "Bar" while "Kitchen" is
    // refused.
    EXPECT_EQ(filterNameProblem(filters, "", ""), "Name cannot be empty");
    EXPECT_EQ(filterNameProblem(filters, "Kitchen", "Bar"), "Filter name already exists: Kitchen");
    EXPECT_EQ(filterNameProblem(filters, "Bar", "Bar"), std::nullopt);
    EXPECT_EQ(filterNameProblem(filters, "bar", ""), std::nullopt);   // letter case counts
    // The comparison does not trim, so a name with spaces around it counts as a different one.
    EXPECT_EQ(filterNameProblem(filters, " Bar ", ""), std::nullopt);

    Site site;
    site.categories = {Category{.id = "d", .name = "Drinks"}, Category{.id = "f", .name = "Food"},
                       Category{.id = "c", .name = "Cakes"}};
    EXPECT_EQ(filterCategoriesText(site, filter("A")), "(click to add categories}");
    // The names follow the filter's own list of ids, c, d, f, and not the site's order, which is
    // Drinks, Food, Cakes.
    EXPECT_EQ(filterCategoriesText(site, filter("A", {"c", "d", "f"})), "Cakes, Drinks, Food");
}

// Runs a FiltersPage on the fixture's site. A test puts its filters into site before start(),
// drives the page or its dialog, and then compares what stored() gives back.
class FiltersPages : public test::SitePageTest {
protected:
    void SetUp() override
    {
        site.categories = {Category{.id = "d", .name = "Drinks"}, Category{.id = "f", .name = "Food"},
                           Category{.id = "c", .name = "Cakes"}};
    }
    FiltersPage* start(std::vector<Override> extra = {})
    {
        startContainer(std::move(extra));
        return show<FiltersPage>([](ProviderContainer& c) { return new FiltersPage(c); });
    }
    FiltersPage* filters() const { return static_cast<FiltersPage*>(page.get()); }
    FilterDialog* dialog() const { return openDialog<FilterDialog>("filter-dialog"); }
    // Opens the dialog on a filter, or for a new one when given nullopt. It returns null when the
    // dialog does not appear in time, so callers assert on the result before using it. An ASSERT
    // cannot stand here, because gtest allows it only in functions returning void.
    FilterDialog* open(const std::optional<SiteFilter>& chosen)
    {
        filters()->editFilter(chosen);
        EXPECT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        return dialog();
    }
};

TEST_F(FiltersPages, NewFiltersAreAddedAfterTheOthersWithTheirTicksAndName)
{
    start();
    FilterDialog* adding = open(std::nullopt);
    ASSERT_NE(adding, nullptr);
    // Saving with an empty name leaves the dialog open with the error at the field, and the same
    // dialog is then filled in and saved.
    adding->save();
    EXPECT_EQ(adding->nameError(), "Can't be empty");
    adding->nameField()->setText(" Bar ");
    adding->categoryBox("f")->click();
    adding->categoryBox("d")->click();
    EXPECT_EQ(adding->nameField()->text(), " Bar ") << "a tick keeps the typed name";
    EXPECT_TRUE(adding->categoryBox("f")->isChecked());
    adding->findChild<QPushButton*>("filter-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->filters.size() == 1; }));
    // The categories are stored in the order they were ticked, f before d, and the spaces around
    // the name are stored too.
    EXPECT_EQ(stored()->filters.front(), filter(" Bar ", {"f", "d"}, 0));

    adding = open(std::nullopt);
    ASSERT_NE(adding, nullptr);
    EXPECT_FALSE(adding->categoryBox("f")->isChecked()) << "nothing of the last edit shows";
    adding->nameField()->setText("bar ");
    adding->findChild<QPushButton*>("filter-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->filters.size() == 2; }));
    // The first filter took sort 0, so this one gets 1. Its name differs from " Bar " in letter
    // case and spaces, which is enough to be accepted.
    EXPECT_EQ(stored()->filters.at(1), filter("bar ", {}, 1));
    // The row's labels are read next, so the list must first have been redrawn from the stored
    // site.
    ASSERT_TRUE(test::waitUntil([&] { return filters()->shownNames() == QStringList({" Bar ", "bar "}); }));
    QStringList texts;
    for (QLabel* label : filters()->list()->rows().at(0)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Food, Drinks")) << texts.join('|').toStdString();
}

TEST_F(FiltersPages, ARenameToATakenNameIsRefusedAndItsOwnNameIsKept)
{
    site.filters = {filter("Bar", {"d"}, 0), filter("Kitchen", {"f"}, 1)};
    start();
    FilterDialog* editing = open(site.filters.at(0));
    ASSERT_NE(editing, nullptr);
    editing->nameField()->setText("Kitchen");
    editing->findChild<QPushButton*>("filter-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("Filter name already exists: Kitchen"); }));
    openAlert()->defaultButton()->click();
    // The refused rename wrote nothing: both filters are as they were before the dialog opened.
    EXPECT_EQ(stored()->filters, site.filters);

    editing = open(site.filters.at(0));
    ASSERT_NE(editing, nullptr);
    // Bar starts with d ticked, so the first click adds c and the second removes d, leaving c
    // alone. The name is not touched and must not clash with itself.
    editing->categoryBox("c")->click();
    editing->categoryBox("d")->click();
    editing->findChild<QPushButton*>("filter-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->filters.at(0).categories == QStringList({"c"}); }));
    EXPECT_EQ(stored()->filters.at(0), filter("Bar", {"c"}, 0));
    EXPECT_EQ(stored()->filters.at(1), site.filters.at(1));
}

TEST_F(FiltersPages, DeletingAndDraggingStoreTheirChange)
{
    site.filters = {filter("Bar", {}, 0), filter("Kitchen", {}, 1), filter("Cakes", {}, 2)};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return filters()->shownNames().size() == 3; }));
    // Moves the row at index 2 to index 0. The whole list is then numbered afresh: Cakes goes from
    // 2 to 0, Bar from 0 to 1 and Kitchen from 1 to 2.
    filters()->list()->finishDrag(2, 0);
    ASSERT_TRUE(test::waitUntil([&] { return stored()->filters.front().name == "Cakes"; }));
    EXPECT_EQ(stored()->filters, QList<SiteFilter>({filter("Cakes", {}, 0), filter("Bar", {}, 1), filter("Kitchen", {}, 2)}));

    // The filter is taken from the table and not from site.filters, where Bar still has the sort
    // it had before the drag.
    FilterDialog* editing = open(stored()->filters.at(1));
    ASSERT_NE(editing, nullptr);
    editing->findChild<QToolButton*>("filter-delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().startsWith("Delete Filter \"Bar\"?"); }));
    EXPECT_TRUE(alertText().contains("Are you sure?"));
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->filters.size() == 2; }));
    EXPECT_EQ(stored()->filters.at(1).name, "Kitchen");
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return filters()->shownNames() == QStringList({"Cakes", "Kitchen"}); }));
}

TEST_F(FiltersPages, AnErrorOfTheSiteStreamIsShown)
{
    // Stands in place of the site's stream with one that reports an error and ends without giving
    // a site. The co_return is needed even with nothing awaited, since it is what makes the lambda
    // a coroutine.
    start({currentSiteStreamProvider.overrideWith([](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
        sink.addError(std::make_exception_ptr(AppException(QStringLiteral("The site could not be read"))));
        co_return;
    })});
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("The site could not be read"); }));
    EXPECT_TRUE(alertText().startsWith("Error"));
}

TEST_F(FiltersPages, PicturesOfTheFilters)
{
    // The third filter has neither categories nor a sort, so the picture also covers a row with
    // nothing chosen.
    site.filters = {filter("Bar", {"d", "c"}, 0), filter("Kitchen", {"f"}, 1), filter("Specials")};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return filters()->shownNames().size() == 3; }));
    pictures("filters", 800, [&] { EXPECT_EQ(filters()->list()->rows().at(0)->titleLabel()->text(), "Bar"); });
    FilterDialog* editing = open(site.filters.at(0));
    ASSERT_NE(editing, nullptr);
    pictures("filters_dialog", 800, [&] { EXPECT_TRUE(editing->categoryBox("c")->isChecked()); });
}

}  // namespace filters_page_test_cases
