// The price adjustments page over the site in DynamoDB Local: a save from the dialog reaches the
// stored site, the dialog's checks, edits that keep what they should, the switch, the delete,
// failures in the "Error" alert, and pictures in both looks and widths.

#include "features/settings/site_page_fixture.h"

#include "common_widgets/pos_switch.h"
#include "common_widgets/status_pill.h"
#include "features/settings/services/adjustments_controller.h"
#include "features/settings/ui/adjustments/adjustments_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace brelvo;

namespace adjustments_page_test_cases {

Category category(const QString& id, const QString& name)
{
    Category made;
    made.id = id;
    made.name = name;
    return made;
}

// Leaves enabled and incl at their defaults; a test that needs either sets it afterwards. An empty
// category list means the adjustment covers all categories.
Adjustment adjustment(const QString& id, const QString& name, double percent, QStringList categories = {})
{
    Adjustment made;
    made.id = id;
    made.name = name;
    made.percent = percent;
    made.categories = std::move(categories);
    return made;
}

TEST(AdjustmentTexts, PercentAndCategories)
{
    // The text has one decimal and an explicit sign, and zero takes the plus.
    const std::pair<double, const char*> percents[] = {
        {10, "+10.0%"}, {-20, "-20.0%"}, {12.5, "+12.5%"}, {0, "+0.0%"}, {-100, "-100.0%"}, {0.1, "+0.1%"}};
    for (const auto& [percent, text] : percents)
        EXPECT_EQ(adjustmentPercentText(percent), text) << percent;
    EXPECT_EQ(adjustmentPercentText(-20, false), "-20.0");

    Site site;
    site.categories = {category("c1", "Drinks"), category("c2", "Food"), category("c3", "Cakes"),
                       category("c4", "Wine"), category("c5", "Beer")};
    // At most two names are written out and the rest are counted: five ids give two names and "+3
    // more". Names follow the order of the adjustment's ids, not that of the site's categories,
    // and an id the site doesn't have reads "Unknown".
    const std::pair<QStringList, const char*> cases[] = {
        {{}, "All categories"},
        {{"c2"}, "Food"},
        {{"c1", "c2"}, "Drinks, Food"},
        {{"c1", "c2", "c3"}, "Drinks, Food +1 more"},
        {{"c5", "c4", "c3", "c2", "c1"}, "Beer, Wine +3 more"},
        {{"gone", "c1"}, "Unknown, Drinks"},
    };
    for (const auto& [ids, text] : cases)
        EXPECT_EQ(adjustmentCategoriesText(site, adjustment("a", "A", 1, ids)), text) << ids.join(',').toStdString();
}

// Each test fills the fixture's site first and calls start() after, so the page opens on that
// data. The page fills in later, which is why tests wait for a row or button before they touch it.
// Results are read twice over: stored() for what was saved and rowText() for what the page shows.
class AdjustmentsPages : public test::SitePageTest {
protected:
    AdjustmentsPage* start()
    {
        startContainer();
        return show<AdjustmentsPage>([](ProviderContainer& c) { return new AdjustmentsPage(c); });
    }
    // The cast is unchecked and holds because start() puts an AdjustmentsPage into page; call it
    // only after start().
    AdjustmentsPage* adjustments() const { return static_cast<AdjustmentsPage*>(page.get()); }
    AdjustmentEditDialog* dialog() const { return openDialog<AdjustmentEditDialog>("adjustment-dialog"); }
    // Uses EXPECT because the ASSERT macros return without a value and can't stand in a function
    // that returns one. On a timeout it therefore gives back null, and each caller has to assert
    // on the pointer before using it.
    AdjustmentEditDialog* waitForDialog() const
    {
        EXPECT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        return dialog();
    }
    // Looks the row up anew on each call, so it can be polled while the page redraws. A missing
    // row or label gives an empty string instead of a crash, and a wait simply tries again.
    QString rowText(const QString& id, const char* name) const
    {
        QWidget* row = adjustments()->row(id);
        if (!row)
            return {};
        // Some of the row's texts are pills and others plain labels, so the pill is tried first
        // and the caller needn't know which it is.
        if (auto* pill = row->findChild<StatusPill*>(QString::fromUtf8(name)))
            return pill->label();
        auto* label = row->findChild<QLabel*>(QString::fromUtf8(name));
        return label ? label->text() : QString();
    }
};

TEST_F(AdjustmentsPages, ASaveFromTheDialogReachesTheStoredSite)
{
    site.categories = {category("c1", "Drinks"), category("c2", "Food")};
    start();
    // With no adjustments yet the page offers this button; the second one below is added through
    // "adjustments-add".
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QPushButton*>("adjustments-add-first") != nullptr; }));
    page->findChild<QPushButton*>("adjustments-add-first")->click();
    AdjustmentEditDialog* open = waitForDialog();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->percentField()->text(), "10");
    EXPECT_FALSE(open->enabledSwitch()->isChecked());
    // The outer spaces must be gone in the stored name.
    open->nameField()->setText("  Public holiday  ");
    open->findChild<QPushButton*>("adjustment-save")->click();

    // The write finishes some time after the click, so the store is polled. Asserting here also
    // protects the front() call that follows.
    ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.size() == 1; }));
    const Adjustment saved = stored()->adjustments.front();
    EXPECT_EQ(saved.name, "Public holiday");
    EXPECT_EQ(saved.percent, 10);
    EXPECT_FALSE(saved.enabled);
    EXPECT_FALSE(saved.incl);
    EXPECT_TRUE(saved.categories.isEmpty());
    EXPECT_EQ(saved.id.size(), 14);
    EXPECT_FALSE(SiteRemoteRepository::toDdb(*stored()).value("adjustments").toObject().contains("cats"));
    // An untouched site has version 1, so 2 means exactly one write.
    EXPECT_EQ(stored()->ver, 2);
    // The store changes before the page does, so the row needs a wait of its own before its texts
    // are read.
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row(saved.id) != nullptr; }));
    // This label's object name ends in the adjustment's id, unlike the others. The joined string
    // lives until the end of the statement, long enough for rowText to copy it.
    EXPECT_EQ(rowText(saved.id, ("adjustment-percent-" + saved.id.toStdString()).c_str()), "+10.0%");
    EXPECT_EQ(rowText(saved.id, "adjustment-categories"), "All categories");
    EXPECT_EQ(rowText(saved.id, "adjustment-state"), "Off");

    // A second one, for two categories and on, comes after it.
    page->findChild<QPushButton*>("adjustments-add")->click();
    open = waitForDialog();
    ASSERT_NE(open, nullptr);
    open->nameField()->setText("Happy hour");
    // The spaces around the number must not make it invalid.
    open->percentField()->setText(" -20 ");
    open->enabledSwitch()->click();
    // Food is ticked before Drinks on purpose: the ids are stored in the order of the clicks, c2
    // then c1, and the row shows the same order.
    open->categoryBox("c2")->click();
    open->categoryBox("c1")->click();
    open->findChild<QPushButton*>("adjustment-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.size() == 2; }));
    const Adjustment second = stored()->adjustments.at(1);
    EXPECT_EQ(second.percent, -20);
    EXPECT_TRUE(second.enabled);
    EXPECT_EQ(second.categories, QStringList({"c2", "c1"}));
    ASSERT_TRUE(test::waitUntil([&] { return rowText(second.id, "adjustment-categories") == "Food, Drinks"; }));
    EXPECT_EQ(rowText(second.id, "adjustment-state"), "On");
}

TEST_F(AdjustmentsPages, TheDialogChecksItsFieldsAndStaysOpen)
{
    site.adjustments = {adjustment("a1", "Sunday", 15)};
    start();
    // nullopt opens the dialog for a new adjustment; passing an adjustment opens it for editing.
    adjustments()->editAdjustment(std::nullopt);
    AdjustmentEditDialog* open = waitForDialog();
    ASSERT_NE(open, nullptr);
    // A name of spaces alone counts as missing.
    open->nameField()->setText("   ");
    open->percentField()->setText("");
    open->save();
    EXPECT_EQ(open->fieldError("name"), "Name is required");
    EXPECT_EQ(open->fieldError("percent"), "Percentage is required");
    open->nameField()->setText("Late");
    const std::pair<const char*, const char*> refused[] = {
        {"abc", "Enter a valid number"}, {"12%", "Enter a valid number"}, {"nan", "Enter a valid number"},
        {"-100.5", "Percentage must be between -100 and 1000"}, {"1000.5", "Percentage must be between -100 and 1000"}};
    for (const auto& [typed, error] : refused) {
        open->percentField()->setText(typed);
        open->findChild<QPushButton*>("adjustment-save")->click();
        EXPECT_EQ(open->fieldError("percent"), error) << typed;
        // The name was corrected before the loop, so its earlier error must be cleared by the next
        // save.
        EXPECT_EQ(open->fieldError("name"), "");
        EXPECT_FALSE(open->result()) << typed;
        EXPECT_TRUE(open->isVisible()) << typed;
    }
    open->findChild<QPushButton*>("adjustment-cancel")->click();
    // The old dialog has to be gone before another is opened, or waitForDialog could return the
    // old one.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));

    // Both ends of the range are stored.
    for (const char* typed : {"-100", "1000"}) {
        adjustments()->editAdjustment(std::nullopt);
        open = waitForDialog();
        ASSERT_NE(open, nullptr);
        open->nameField()->setText(typed);
        open->percentField()->setText(typed);
        open->findChild<QPushButton*>("adjustment-save")->click();
        // The typed number doubles as the name, so the wait ends on this pass's own save and not
        // on the one before.
        ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.last().name == typed; }));
        EXPECT_EQ(stored()->adjustments.last().percent, QString(typed).toDouble());
    }
    // The seeded adjustment plus the two ends of the range; none of the refused values was stored.
    EXPECT_EQ(stored()->adjustments.size(), 3);
}

TEST_F(AdjustmentsPages, AnEditKeepsItsIdPlaceAndInclusiveFlag)
{
    site.categories = {category("c1", "Drinks"), category("c2", "Food"), category("c3", "Cakes")};
    // The flag is set in the seed and never touched in the dialog, so finding it true after the
    // save shows that the edit carried it over.
    Adjustment first = adjustment("a1", "Sunday", 15, {"c1", "c2", "c3"});
    first.incl = true;
    site.adjustments = {first, adjustment("a2", "Staff", -10, {"gone"})};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row("a1") != nullptr; }));
    EXPECT_EQ(rowText("a1", "adjustment-categories"), "Drinks, Food +1 more");
    EXPECT_EQ(rowText("a1", "adjustment-inclusive"), "Inclusive");
    EXPECT_EQ(rowText("a2", "adjustment-categories"), "Unknown");
    EXPECT_EQ(rowText("a2", "adjustment-percent-a2"), "-10.0%");

    adjustments()->row("a1")->findChild<QToolButton*>("adjustment-edit")->click();
    AdjustmentEditDialog* open = waitForDialog();
    ASSERT_NE(open, nullptr);
    // An existing value is filled in with one decimal, while a new adjustment starts with plain
    // "10".
    EXPECT_EQ(open->percentField()->text(), "15.0");
    EXPECT_TRUE(open->categoryBox("c3")->isChecked());
    open->nameField()->setText("Sunday surcharge");
    open->percentField()->setText("12.5");
    // All three boxes start ticked, so these clicks untick c2 and c1 and leave c3.
    open->categoryBox("c2")->click();
    open->categoryBox("c1")->click();
    open->findChild<QPushButton*>("adjustment-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.front().name == "Sunday surcharge"; }));
    // Kept as a snapshot: its version is compared again after the cancelled edit.
    const Site after = *stored();
    ASSERT_EQ(after.adjustments.size(), 2);
    EXPECT_EQ(after.adjustments.front().id, "a1");
    EXPECT_TRUE(after.adjustments.front().incl);
    EXPECT_EQ(after.adjustments.front().percent, 12.5);
    EXPECT_EQ(after.adjustments.front().categories, QStringList({"c3"}));
    // Compares the whole neighbour with its seed, so saving a1 must also leave the unknown
    // category id "gone" in a2.
    EXPECT_EQ(after.adjustments.at(1), site.adjustments.at(1));
    ASSERT_TRUE(test::waitUntil([&] { return rowText("a1", "adjustment-percent-a1") == "+12.5%"; }));

    // Cancel changes nothing.
    adjustments()->row("a2")->findChild<QToolButton*>("adjustment-edit")->click();
    open = waitForDialog();
    ASSERT_NE(open, nullptr);
    open->nameField()->setText("Changed");
    open->findChild<QPushButton*>("adjustment-cancel")->click();
    // The condition never holds, so this is a fixed pause that gives a mistaken write time to show
    // up before the checks.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(stored()->adjustments.at(1).name, "Staff");
    // The same version as before means that no write took place at all, not just that the name is
    // unchanged.
    EXPECT_EQ(stored()->ver, after.ver);
}

TEST_F(AdjustmentsPages, TheSwitchAndTheDeleteStoreTheirChange)
{
    site.adjustments = {adjustment("a1", "Sunday", 15), adjustment("a2", "Staff", -10)};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row("a2") != nullptr; }));
    auto* toggle = adjustments()->row("a2")->findChild<PosSwitch*>("adjustment-switch");
    toggle->click();
    // Has to come straight after the click, ahead of the waits below, during which the change is
    // stored and the page catches up.
    EXPECT_FALSE(toggle->isChecked()) << "it shows the stored value until the site is read again";
    ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.at(1).enabled; }));
    ASSERT_TRUE(test::waitUntil([&] { return rowText("a2", "adjustment-state") == "On"; }));

    adjustments()->row("a1")->findChild<QToolButton*>("adjustment-delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return openAlert() != nullptr; }));
    EXPECT_TRUE(alertText().contains("Are you sure you want to delete \"Sunday\"?")) << alertText().toStdString();
    openAlert()->cancelButton()->click();
    // Again a plain pause: a cancelled delete must leave both adjustments in place.
    test::waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(stored()->adjustments.size(), 2);
    adjustments()->row("a1")->findChild<QToolButton*>("adjustment-delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return openAlert() != nullptr; }));
    // The default button confirms the delete, whereas the cancel button above left the list alone.
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored()->adjustments.size() == 1; }));
    EXPECT_EQ(stored()->adjustments.front().id, "a2");
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row("a1") == nullptr; }));
}

TEST_F(AdjustmentsPages, AFailedWriteShowsTheErrorAndTheSiteStaysAsItWas)
{
    site.adjustments = {adjustment("a1", "Sunday", 15)};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row("a1") != nullptr; }));
    // Only PutItem requests get the made-up failure. Returning nullopt leaves other requests
    // alone, so the page can still read the site. The operation name ends the X-Amz-Target header,
    // which is why endsWith is enough.
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Table is read only"})",
            .forwardFirst = false};
    });
    adjustments()->row("a1")->findChild<QToolButton*>("adjustment-edit")->click();
    AdjustmentEditDialog* open = waitForDialog();
    ASSERT_NE(open, nullptr);
    open->nameField()->setText("Never stored");
    open->findChild<QPushButton*>("adjustment-save")->click();
    // The alert must carry the message from the service's answer, not just a general text.
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("Table is read only"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(alertText().startsWith("Error")) << alertText().toStdString();
    EXPECT_EQ(stored()->adjustments.front().name, "Sunday");
    openAlert()->defaultButton()->click();

    // A switch for an adjustment another till removed meanwhile is refused the same way.
    cloud.relay.answerWith({});
    // The relay's made-up answer is cleared first, so this failure comes from the id the site
    // doesn't have. No row exists for that id, so the controller is called directly instead of
    // through a switch.
    QCoro::Task<void> toggling = container->read(adjustmentsControllerProvider.notifier()).toggleAdjustmentEnabled("gone", true);
    test::runTask(std::move(toggling));
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("gone"); }));
    // Still the starting version, so neither the failed edit nor the refused switch wrote
    // anything.
    EXPECT_EQ(stored()->ver, 1);
}

TEST_F(AdjustmentsPages, PicturesOfTheAdjustments)
{
    // The three rows differ on purpose: one switched on for all categories, one inclusive with
    // more categories than the row names, and one with a negative half percent for a single
    // category.
    site.categories = {category("c1", "Drinks"), category("c2", "Food"), category("c3", "Cakes")};
    Adjustment holiday = adjustment("a1", "Public holiday surcharge", 15);
    holiday.enabled = true;
    Adjustment staff = adjustment("a2", "Staff discount", -20, {"c1", "c2", "c3"});
    staff.incl = true;
    site.adjustments = {holiday, staff, adjustment("a3", "Happy hour", -12.5, {"c1"})};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return adjustments()->row("a3") != nullptr; }));
    // The checks run inside the callback, so they apply to the page while it is being pictured.
    pictures("adjustments", 900, [&] {
        EXPECT_EQ(rowText("a1", "adjustment-percent-a1"), "+15.0%");
        EXPECT_EQ(rowText("a2", "adjustment-categories"), "Drinks, Food +1 more");
        EXPECT_TRUE(adjustments()->row("a3")->isVisible());
    });
    // The second adjustment is passed in for editing; it covers c3, so that box must come up
    // ticked.
    adjustments()->editAdjustment(site.adjustments.at(1));
    AdjustmentEditDialog* open = waitForDialog();
    ASSERT_NE(open, nullptr);
    pictures("adjustments_dialog", 900, [&] { EXPECT_TRUE(open->categoryBox("c3")->isChecked()); });
}

TEST_F(AdjustmentsPages, PicturesOfNoAdjustments)
{
    start();
    // Waits for the empty page's own button, so that the pictures aren't taken before the site has
    // been read.
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QPushButton*>("adjustments-add-first") != nullptr; }));
    pictures("adjustments_empty", 700, [&] {
        EXPECT_TRUE(page->findChild<QPushButton*>("adjustments-add-first")->isVisible());
    });
}

}  // namespace adjustments_page_test_cases
