/*
 * Checks the enlargement of food-safety pages and then a few small widgets of that area, without a
 * table or a device. The size rule is first tried as a plain function of path and window size,
 * then on a live page whose router and window change under it. The widgets are built from records
 * made by hand, and their texts, tones and menus are read back. Where a widget opens a page, it
 * gets a navigation that only notes the route. Times are fixed in one zone, and the current time
 * is passed in where a result depends on it.
 */
#include "run_task.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/ui/fs_wide_scale.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone sharedZone("Pacific/Auckland");

// The month and year are fixed at March 2025, so a call gives only the day and the wall time:
// sharedAt(6, 9, 5) is 6 March at 09:05.
QDateTime sharedAt(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second), sharedZone);
}

// The limits themselves still count: 900 by 560 applies, while 899 wide or 559 high does not,
// however large the other side is. Outside the food-safety paths not even 1920 by 1080 helps.
TEST(FsWideScaleRule, OnlyFoodSafetyPathsOnAWindowOfAtLeast900By560)
{
    const struct {
        QString path;
        QSize window;
        bool applies;
    } cases[] = {
        {"/food-safety/reports", {900, 560}, true}, {"/food-safety", {1280, 800}, true},
        {"/food-safety/reports", {899, 800}, false}, {"/food-safety/reports", {1280, 559}, false},
        {"/settings", {1920, 1080}, false},          {"/pos", {1280, 800}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FsWideScale::applies(c.path, c.window), c.applies)
            << c.path.toStdString() << " " << c.window.width() << "x" << c.window.height();
}

// A page under the wrapper in a themed window, on a router of two areas.
class WideScale : public testing::Test {
protected:
    // Builds a page with three kinds of text: a label with a role, a label without one and a
    // button. The window is shown at a size above the limits before the router is set, so each
    // test starts enlarged. `roleSize` is the role's own size, without the enlargement.
    WideScale()
    {
        theme.install(buildPosTheme(presetFor("paper", false).tokens()));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        label = new QLabel(QStringLiteral("Fridge temperatures"));
        setTextRole(label, TextRole::bodyMedium, TextTone::ink);
        column->addWidget(label);
        plain = new QLabel(QStringLiteral("No role of its own"));
        column->addWidget(plain);
        button = new QPushButton(QStringLiteral("Fill a form"));
        column->addWidget(button);
        wrapper = new FsWideScale(page);
        auto* frame = new QVBoxLayout(&window);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(wrapper);
        window.resize(1280, 800);
        window.show();
        wrapper->setRouter(&router);
        QApplication::processEvents();
        roleSize = styleOf(TextRole::bodyMedium).pixelSize;
    }

    // Waits until the wrapper agrees with the rule for the new path and the window's present size,
    // so the same helper serves for entering and for leaving the area.
    void go(const QString& location)
    {
        router.go(location);
        ASSERT_TRUE(test::waitUntil([&] { return wrapper->isEnlarging() == FsWideScale::applies(location, window.size()); }));
    }
    // Font pixel sizes are whole numbers, so the expected size is rounded once from the size that
    // was not enlarged. Rounding an already enlarged size again would give another number.
    int larger(int size) const { return qRound(size * FsWideScale::factor); }

    ThemeController theme;
    // Declared before `window`, so it is destroyed after it: the wrapper inside the window does
    // not outlive the router it follows.
    Router router{{goRoute("/food-safety", "foodSafety", PageKind::menu, showScreen("Home")),
                   goRoute("/pos", "home", PageKind::menu, showScreen("Till"))},
                  {},
                  [](const RouteState&) { return ScreenRequest{"NotFound", {}}; },
                  QStringLiteral("/food-safety")};
    QWidget window;
    // The window owns the wrapper and, through it, the page with its labels and button; these are
    // plain pointers into that tree.
    FsWideScale* wrapper = nullptr;
    QLabel* label = nullptr;
    QLabel* plain = nullptr;
    QPushButton* button = nullptr;
    int roleSize = 0;
};

// Goes through the ways a font can change while the page is enlarged, then leaves the area, comes
// back and resizes. After each step the sizes must be either the plain ones or those enlarged
// exactly once.
TEST_F(WideScale, EnlargesTheTextOfFoodSafetyPagesOnALargeWindowAndFollowsTheRouteAndTheSize)
{
    ASSERT_TRUE(wrapper->isEnlarging());
    EXPECT_EQ(label->font().pixelSize(), larger(roleSize));
    // QApplication::font() gives the application's font for this class of widget, which the
    // enlargement does not touch; a text without a role is measured against it.
    const int plainSize = QApplication::font(plain).pixelSize();
    EXPECT_EQ(plain->font().pixelSize(), larger(plainSize)) << "a text without a role is enlarged too";
    EXPECT_EQ(button->font().pixelSize(), larger(QApplication::font(button).pixelSize()));

    // A role set again while enlarged, and a widget shown later, are enlarged as well.
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    // No events are processed in between: setting a role puts the plain size back, and the
    // enlarged one must follow at once.
    EXPECT_EQ(label->font().pixelSize(), larger(styleOf(TextRole::titleMedium).pixelSize));
    auto* later = new QLabel(QStringLiteral("Later"));
    setTextRole(later, TextRole::bodySmall, TextTone::muted);
    wrapper->child()->layout()->addWidget(later);
    later->show();
    QApplication::processEvents();
    EXPECT_EQ(later->font().pixelSize(), larger(styleOf(TextRole::bodySmall).pixelSize));
    // A font made from the enlarged one (bold, say) stays enlarged once, not twice.
    QFont bold = later->font();
    bold.setBold(true);
    // The font handed in already has the enlarged size. The wrapper has to recognise it as its own
    // and not multiply by the factor a second time, while keeping the bold.
    later->setFont(bold);
    EXPECT_EQ(later->font().pixelSize(), larger(styleOf(TextRole::bodySmall).pixelSize));
    EXPECT_TRUE(later->font().bold());

    // A dialog laid over the same window is part of the page.
    auto* dialog = new AlertDialog("Empty the list?", QString("Nothing is kept."), std::nullopt, QString("OK"), &window);
    dialog->show();
    QApplication::processEvents();
    QLabel* note = nullptr;
    for (QLabel* shownLabel : dialog->findChildren<QLabel*>())
        if (shownLabel->text() == "Nothing is kept.")
            note = shownLabel;
    ASSERT_NE(note, nullptr);
    // The dialog says in a property which role its text has. Of the three candidates the one with
    // that name gives the size to compare with.
    const QString noteRole = note->property("textRole").toString();
    for (TextRole role : {TextRole::dialogBody, TextRole::bodyMedium, TextRole::dialogNote})
        if (nameOf(role) == noteRole)
            EXPECT_EQ(note->font().pixelSize(), larger(styleOf(role).pixelSize));
    delete dialog;

    // Another area: the same page, its own sizes back, without a new page.
    QLabel* shown = label;
    go("/pos");
    EXPECT_EQ(label, shown);
    // The size that comes back is that of titleMedium, set while the page was enlarged, and not
    // that of bodyMedium from the constructor: the wrapper must follow later roles and not just
    // restore what it first saw.
    EXPECT_EQ(label->font().pixelSize(), styleOf(TextRole::titleMedium).pixelSize);
    EXPECT_EQ(later->font().pixelSize(), styleOf(TextRole::bodySmall).pixelSize);
    // Only the size is taken back. The bold was added while enlarged and has to survive the
    // change.
    EXPECT_TRUE(later->font().bold());
    EXPECT_EQ(plain->font().pixelSize(), plainSize);
    EXPECT_EQ(button->font().pixelSize(), QApplication::font(button).pixelSize());

    go("/food-safety");
    EXPECT_EQ(label->font().pixelSize(), larger(styleOf(TextRole::titleMedium).pixelSize));
    // A narrow window keeps the sizes, and growing it again enlarges them.
    window.resize(480, 800);
    // The route stays the same here; the window's size alone switches the enlargement off and on
    // again.
    ASSERT_TRUE(test::waitUntil([&] { return !wrapper->isEnlarging(); }));
    EXPECT_EQ(label->font().pixelSize(), styleOf(TextRole::titleMedium).pixelSize);
    window.resize(1280, 800);
    ASSERT_TRUE(test::waitUntil([&] { return wrapper->isEnlarging(); }));
    EXPECT_EQ(label->font().pixelSize(), larger(styleOf(TextRole::titleMedium).pixelSize));
}

TEST_F(WideScale, AnotherRouterTakesOverAndAWrapperGoneMeanwhileIsLeftAlone)
{
    Router till{{goRoute("/pos", "home", PageKind::menu, showScreen("Till"))}, {},
                [](const RouteState&) { return ScreenRequest{"NotFound", {}}; }, QStringLiteral("/pos")};
    wrapper->setRouter(&till);
    // No wait is needed: setRouter decides by the new router's current path, here /pos, before it
    // returns.
    EXPECT_FALSE(wrapper->isEnlarging());
    EXPECT_EQ(label->font().pixelSize(), roleSize);
    // The first router no longer moves it.
    router.go("/food-safety");
    // Gives a connection left over from the first router the chance to act; the wrapper must stay
    // as the till's router has it.
    QApplication::processEvents();
    EXPECT_FALSE(wrapper->isEnlarging());
    wrapper->setRouter(&router);
    EXPECT_TRUE(wrapper->isEnlarging());
    // A route change just before the wrapper goes is dropped with it.
    router.go("/pos");
    // Deleted before the events of the route change are processed. The processEvents() below would
    // then run into the missing wrapper if the change were still meant for it. Deleting also takes
    // it out of the window, which therefore does not delete it again.
    delete wrapper;
    wrapper = nullptr;
    QApplication::processEvents();
}

// The texts and the labels are counted separately, so an empty list must leave no label behind,
// not even a blank one.
TEST(FsEmptyGuide, ShowsOneArrowLinePerTipAndNoneWithoutTips)
{
    for (const QStringList& tips : {QStringList{}, QStringList{"Add a fridge"}, QStringList{"One", "Two"}}) {
        FsEmptyGuide guide(PosIcon::thermostat, "No records", "Nothing yet.", tips, new QPushButton("Fill a form"));
        EXPECT_EQ(guide.tipTexts(), tips);
        EXPECT_EQ(guide.findChildren<QLabel*>("fs-guide-tip").size(), tips.size());
    }
}

TEST(FiledTodayChip, NamesTheFormWithItsCountAndItsMenuOpensARecordOrANewOne)
{
    QList<std::pair<QString, PathParameters>> pushed;
    FsNav nav{.push = [&](const QString& name, const PathParameters& path, const QueryParameters&, std::any) {
        pushed.append({name, path});
    }};
    FiledTodaySummary one{.count = 1, .formId = "f1", .formName = "Fridge log", .records = {{sharedAt(6, 9, 5), "Ana", "e1"}}};
    EXPECT_EQ(FiledTodayChip(one, nav).text(), "Fridge log");
    // Two gaps at once: the form has no name, so "Form" stands in for it on the chip and in the
    // menu, and the first record has no filer, so its entry is the time alone. With two records
    // the chip adds "×2"; a single one gets no count.
    FiledTodaySummary two{.count = 2,
                          .formId = "f2",
                          .formName = "",
                          .records = {{sharedAt(6, 11, 30), "", "e3"}, {sharedAt(6, 8, 0), "Ben", "e2"}}};
    FiledTodayChip chip(two, nav);
    EXPECT_EQ(chip.text(), "Form  ×2");
    EXPECT_EQ(chip.toolTip(), "Filed today");
    EXPECT_EQ(chip.menuTexts(), (QStringList{"11:30", "08:00\nBen", "-", "File another Form"}));
    QList<QAction*> items = chip.menu()->actions();
    // The separator is an action too and takes index 2. So 1 is Ben's record e2 from 08:00, and 3
    // is the entry that starts a new form f2.
    items[1]->trigger();
    items[3]->trigger();
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed[0].first, "foodSafetyFormEntryDetail");
    EXPECT_EQ(pushed[0].second.value("entryId"), "e2");
    EXPECT_EQ(pushed[1].first, "foodSafetyFormEntry");
    EXPECT_EQ(pushed[1].second.value("formId"), "f2");
}

// `submitted` is when the record was filed, `covers` the time it stands for; without `covers` the
// record says nothing about another day.
FormEntry record(bool complete, QDateTime submitted, std::optional<QDateTime> covers = std::nullopt)
{
    FormEntry entry;
    entry.id = "e1";
    entry.formId = "f1";
    entry.formName = "Cooling log";
    entry.submittedByName = "Ana";
    entry.submittedAt = submitted;
    entry.recordedFor = covers;
    entry.isComplete = complete;
    return entry;
}

TEST(ReportTile, StatusToneAndSubtitleOfDraftsRecordsAndLateFilings)
{
    // Noon puts the two drafts on either side of the limit: one saved at 00:00 is exactly 12 hours
    // old and still in progress, one from 23:59:59 the day before is a second older and has become
    // a draft needing action.
    const QDateTime now = sharedAt(6, 12);
    // Filed on 6 March at 10:15 for 5 March at 18:00, hence the "filed 6 Mar" at the end of its
    // subtitle. The copy below differs only in being made by sensors, and that alone drops the
    // addition.
    FormEntry late = record(true, sharedAt(6, 10, 15), sharedAt(5, 18));
    FormEntry bySensors = late;
    bySensors.createdVia = EntryCreatedVia::sensors;
    FormEntry verified = record(true, sharedAt(6, 9));
    verified.verifiedBy = "Chef Sam";
    const struct {
        const char* what;
        FormEntry entry;
        QString status;
        StatusTone tone;
        QString subtitle;
    } cases[] = {
        {"a draft saved 12 hours ago", record(false, sharedAt(6, 0)), "In progress", StatusTone::neutral,
         "Ana is filling this in  ·  12 hours ago"},
        {"a draft a second older", record(false, sharedAt(5, 23, 59, 59)), "Draft", StatusTone::actionRequired, "Ana · 09:00"},
        {"a record whose form is gone", record(true, sharedAt(6, 9)), "Pass", StatusTone::pass, "Ana · 09:00"},
        {"the verifier before the filer", verified, "Pass", StatusTone::pass, "Chef Sam · 09:00"},
        {"filed the day after", late, "Pass", StatusTone::pass, "Ana · 09:00 · filed 6 Mar"},
        {"filed by sensors", bySensors, "Pass", StatusTone::pass, "Ana · 09:00"},
    };
    for (const auto& c : cases) {
        // The time is handed over as ready text, which is why "09:00" appears even for the record
        // filed at 10:15. The empty optionals stand for a form and a category that are not known.
        ReportTile tile(c.entry, std::nullopt, categoryIconFor(std::nullopt), std::nullopt, "09:00", now, FsNav{});
        EXPECT_EQ(tile.statusText(), c.status) << c.what;
        EXPECT_EQ(tile.statusTone(), c.tone) << c.what;
        EXPECT_EQ(tile.subtitleText(), c.subtitle) << c.what;
    }
}

// Two presses must give exactly two routes: a click on the button may not also count as a click on
// the row around it.
TEST(CheckByHandRow, TheRowAndItsButtonBothOpenTheQuickChecks)
{
    QStringList pushed;
    CheckByHandRow row(FsNav{.push = [&](const QString& name, const PathParameters&, const QueryParameters&, std::any) {
        pushed.append(name);
    }});
    row.click();
    row.openButton()->click();
    EXPECT_EQ(pushed, (QStringList{"foodSafetyQuickChecks", "foodSafetyQuickChecks"}));
}

}  // namespace
}  // namespace brelvo
