#include "entry_form_fixture.h"
#include "food_safety_device.h"
#include "http_relay.h"
#include "right_edge.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/eased_scroll.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/storage/local_database.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/form_entry_screen.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "routing/app_route_table.h"
#include "routing/router.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone entryZone("Pacific/Auckland");

// The example walkthrough as a site holds it: it opens on its offer of a head start.
FoodSafetyForm walkthroughAtTheSite()
{
    FoodSafetyForm form = ExampleForms::walkthrough();
    form.id = QStringLiteral("f_walk");
    form.siteId = QStringLiteral("s1");
    form.examplesSourceId = QStringLiteral("tpl_walkthrough_v1");
    return form;
}

// The entry screen of one device over DynamoDB Local, opened by a push of the app's routes that
// waits for its result.
class FormEntryScreenOnPeers : public testing::Test {
protected:
    FormEntryScreenOnPeers()
    {
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        device.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 41), entryZone));
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
        router.go(QStringLiteral("/food-safety/forms"));
    }
    ~FormEntryScreenOnPeers() override
    {
        delete screen;
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    }

    QCoro::Task<std::optional<QVariant>> push()
    {
        return router.pushNamedForResult(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), "f_cooling"}});
    }
    FormEntryScreen* open(FormEntryOpening opening = {.formId = "f_cooling"})
    {
        delete screen;
        for (SnackBar* bar : window.findChildren<SnackBar*>())
            bar->dismiss();
        screen = new FormEntryScreen(*device.container, std::move(opening), {}, [this] { return &router; }, &window);
        window.layout()->addWidget(screen);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return settled(); }, 20s));
        return screen;
    }
    bool settled()
    {
        QApplication::processEvents();
        return screen && screen->controller().view().page == FormEntryView::Page::wizard &&
               screen->findChild<QPushButton*>("form-entry-next");
    }
    FieldEditor* editor(const QString& id) { return screen->shownEditor(id); }
    void type(const QString& id, const QString& text)
    {
        ASSERT_TRUE(test::waitUntil([&] { return editor(id) != nullptr; }));
        QWidget* box = nullptr;
        if (auto* temperature = editor(id)->findChild<TemperatureInputField*>())
            box = temperature->box();
        else if (auto* lines = editor(id)->findChild<QPlainTextEdit*>())
            box = lines;
        else
            box = editor(id)->findChild<QLineEdit*>();
        ASSERT_TRUE(box) << id.toStdString();
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    void press(const QString& name)
    {
        QApplication::processEvents();
        auto* button = screen->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        QApplication::processEvents();
    }
    // "Soup" given and Next pressed, the draft that the step saves held at the relay, unshared.
    void nextWithTheDraftsShareHeld()
    {
        wire.holdWhen([](const test::RecordedRequest& request) {
            return request.header("X-Amz-Target").endsWith(".PutItem") && request.body.contains("FORM_DRAFT");
        });
        type("product", "Soup");
        press("form-entry-next");
        ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 1 && editor("temps"); }));
    }
    QStringList labelTexts() const
    {
        QStringList texts;
        for (const QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisibleTo(screen))
                texts.append(label->text());
        return texts;
    }
    int stepNodes() const
    {
        int count = 0;
        for (const QWidget* child : screen->findChildren<QWidget*>())
            if (child->objectName().startsWith("form-entry-step-"))
                ++count;
        return count;
    }

    QTemporaryDir documents;
    QWidget window;
    test::TestTable table;
    test::HttpRelay wire{table.endpoint()};
    test::FoodSafetyDevice device{wire.url(),
                                  table,
                                  "s1",
                                  "u1",
                                  {formsProvider.overrideWithValue(
                                      QList<FoodSafetyForm>{test::threeStepForm(), walkthroughAtTheSite()})}};
    Router router{appRouteTable(), {}, &notFoundScreen};
    FormEntryScreen* screen = nullptr;
};

TEST_F(FormEntryScreenOnPeers, FilingHandsTheRecordsIdToThePushAndBackHandsNone)
{
    QCoro::Task<std::optional<QVariant>> filed = push();
    open();
    type("product", "Soup");
    // A message left over from another page lies above the wizard's Next, which stays pressable.
    SnackBar::showOn(screen, QStringLiteral("Product updated"));
    QApplication::processEvents();
    QPushButton* next = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {  // a redrawn bar shows on the next turn
        for (QPushButton* shown : screen->findChildren<QPushButton*>("form-entry-next"))
            if (shown->isVisible())
                next = shown;
        return next != nullptr;
    }));
    QWidget* hit = window.childAt(next->mapTo(&window, next->rect().center()));
    ASSERT_TRUE(hit == next || next->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    press("form-entry-next");
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().step() == 1 && editor("temp"); }));
    const auto shownNext = [&]() -> QPushButton* {  // the step's page; the last one's goes later
        for (QPushButton* shown : screen->findChildren<QPushButton*>("form-entry-next"))
            if (shown->isVisible())
                return shown;
        return nullptr;
    };
    QPushButton* bar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (bar = shownNext()) != nullptr; }));
    type("temp", "4.50");
    EXPECT_EQ(screen->controller().valuesWithTexts().value("temp"), QJsonValue(4.5));
    QApplication::processEvents();
    EXPECT_EQ(shownNext(), bar) << "typing keeps the bar";
    press("form-entry-next");
    ASSERT_TRUE(test::waitUntil([&] { return editor("outcome") != nullptr; }));
    type("outcome", "Pass");
    ASSERT_EQ(screen->mainButtonText(), QStringLiteral("Submit"));
    auto* submit = screen->findChild<QPushButton*>("form-entry-next");
    submit->click();
    submit->click();
    const std::optional<QVariant> result = test::runTask(std::move(filed), 20s);
    ASSERT_TRUE(result);
    const QString id = result->toString();
    const std::optional<FormEntry> stored = device.local().getEntry(id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete);
    EXPECT_EQ(stored->syncStatus, SyncStatus::pending);
    EXPECT_EQ(stored->fieldValues.value("temp"), QJsonValue(4.5));
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    const QList<QJsonObject> records = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(records.size(), 1) << "pressed twice, filed once";
    EXPECT_EQ(records[0].value("id").toString(), id);

    QCoro::Task<std::optional<QVariant>> left = push();
    open();
    router.pop();
    EXPECT_EQ(test::runTask(std::move(left), 10s), std::nullopt);
}

TEST_F(FormEntryScreenOnPeers, AnswersGivenWhileADraftIsSavingStayThroughBackAndNext)
{
    QCoro::Task<std::optional<QVariant>> filed = push();
    open();
    // The drafts the step moves save wait at the cloud until the answers below are given.
    ASSERT_NO_FATAL_FAILURE(nextWithTheDraftsShareHeld());
    press("form-row-add");
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("form-row-0") != nullptr; }));
    press("form-entry-back");
    ASSERT_TRUE(test::waitUntil([&] { return editor("covered") != nullptr; }));
    auto* covered = editor("covered")->findChild<QAbstractButton*>("form-field-switch");
    ASSERT_TRUE(covered);
    covered->click();

    wire.holdWhen({});
    wire.release();
    const std::optional<QString> id = screen->controller().recordId();
    ASSERT_TRUE(id);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::optional<FormEntry> draft = device.local().getEntry(*id);
            return wire.held() == 0 && wire.answered() >= wire.requests().size() && draft
                   && draft->fieldValues.value("covered") == QJsonValue(true);
        },
        20s))
        << "the last draft holds what was given while the first one saved";
    EXPECT_EQ(device.local().getEntry(*id)->fieldValues.value("temps").toArray().size(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(editor("covered")->findChild<QAbstractButton*>("form-field-switch")->isChecked());
    EXPECT_EQ(editor("product")->findChild<QPlainTextEdit*>()->toPlainText(), "Soup");

    press("form-entry-next");
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("form-row-0") != nullptr; }))
        << "the row added while the draft saved";
    type("temp", "4.5");
    press("form-entry-back");
    ASSERT_TRUE(test::waitUntil([&] { return editor("product") != nullptr; }));
    press("form-entry-next");
    ASSERT_TRUE(test::waitUntil([&] { return editor("temp") != nullptr; }));
    EXPECT_EQ(editor("temp")->findChild<TemperatureInputField*>()->box()->text(), "4.5");
    press("form-entry-next");
    ASSERT_TRUE(test::waitUntil([&] { return editor("outcome") != nullptr; }));
    type("outcome", "Pass");
    press("form-entry-next");
    const std::optional<QVariant> result = test::runTask(std::move(filed), 20s);
    ASSERT_TRUE(result);
    const std::optional<FormEntry> stored = device.local().getEntry(result->toString());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isComplete);
    EXPECT_EQ(stored->fieldValues.value("product"), QJsonValue("Soup"));
    EXPECT_EQ(stored->fieldValues.value("covered"), QJsonValue(true));
    EXPECT_EQ(stored->fieldValues.value("temp"), QJsonValue(4.5));
    EXPECT_EQ(stored->fieldValues.value("temps").toArray().size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return wire.answered() >= wire.requests().size(); }, 20s));
}

TEST_F(FormEntryScreenOnPeers, ACorrectionOpensAtItsFirstGapAndOffersOnlySave)
{
    FormEntry filed = test::filedCoolingRecord("e1");
    filed.formId = "f_cooling";
    filed.formName = "Cooling log";
    filed.formSnapshot = test::threeStepForm().toJson();
    filed.verifiedBy = "Ana";
    filed.fieldValues = QJsonObject{{"product", "Soup"}, {"covered", true}, {"temp", 4.0}, {"temps", QJsonArray{}}};
    open({.formId = "f_cooling", .entry = filed});
    EXPECT_EQ(screen->controller().view().title, QStringLiteral("Edit record"));
    EXPECT_EQ(screen->controller().step(), 2) << "the first step with a gap";
    EXPECT_TRUE(labelTexts().contains("Required"));
    EXPECT_EQ(screen->mainButtonText(), QStringLiteral("Save"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("form-entry-save-for-later")) << "a correction keeps no draft";
    EXPECT_FALSE(screen->findChild<QPushButton*>("form-entry-record-day")) << "the record keeps its own day";
    EXPECT_TRUE(screen->mayClose()) << "nothing changed yet";
}

TEST_F(FormEntryScreenOnPeers, ADraftSavedAsTheScreenGoesIsStoredAllTheSame)
{
    // Gone while the form list is still being read: nothing is touched afterwards.
    auto* early = new FormEntryScreen(*device.container, {.formId = "f_cooling"}, {}, [this] { return &router; }, &window);
    delete early;
    EXPECT_FALSE(test::waitUntil([] { return false; }, 300ms));

    open();
    type("product", "Soup");
    press("form-entry-save-for-later");
    const std::optional<QString> id = screen->controller().recordId();
    ASSERT_TRUE(id);
    delete screen;
    screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return device.local().getEntry(*id).has_value(); }, 20s));
    const FormEntry draft = *device.local().getEntry(*id);
    EXPECT_FALSE(draft.isComplete);
    EXPECT_EQ(draft.fieldValues.value("product").toString(), QStringLiteral("Soup"));
}

// Discarded while the steps' saves are still on their way: the discard comes after them, on the
// device and in the cloud, so neither this till nor another finds the draft again.
TEST_F(FormEntryScreenOnPeers, ADraftDiscardedWhileItsSavesAreOnTheirWayStaysGone)
{
    open();
    ASSERT_NO_FATAL_FAILURE(nextWithTheDraftsShareHeld());
    press("form-row-add");
    press("form-entry-back");  // a second save, waiting for the first
    const QString id = *screen->controller().recordId();

    EXPECT_FALSE(screen->mayClose()) << "leaving asks what becomes of the answers";
    QPushButton* discard = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Discard") && button->isVisible())
                discard = button;
        return discard != nullptr;
    }));
    discard->click();
    const auto deleteSent = [&] {
        for (const test::RecordedRequest& request : wire.requests())
            if (request.header("X-Amz-Target").endsWith(".DeleteItem"))
                return true;
        return false;
    };
    EXPECT_FALSE(test::waitUntil(deleteSent, 500ms)) << "the discard waits for the saves";
    wire.holdWhen({});
    wire.release();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return deleteSent() && wire.held() == 0 && wire.answered() >= wire.requests().size()
                   && !device.local().getEntry(id).has_value();
        },
        20s));
    EXPECT_TRUE(test::siteItemsUnder(table, "FORM_DRAFT#").isEmpty()) << "the delete landed after the shares";

    test::FoodSafetyDevice other{table, "s1", "u2"};
    EXPECT_FALSE(test::runTask(other.container->read(formServiceProvider).getDraftForForm("f_cooling")).has_value());
    open();
    EXPECT_EQ(screen->controller().step(), 0) << "a fresh record, not the discarded draft";
    EXPECT_NE(screen->controller().recordId(), std::optional(id));
}

// The walkthrough's first page shows its words whole and both ways on: the head start and "I'll
// do it myself", which opens the wizard.
TEST_F(FormEntryScreenOnPeers, TheWalkthroughsOfferShowsWholeAndDoingItMyselfOpensTheWizard)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    test::paintCanvas(window, PosTokensContext::of(&window).canvas);
    screen = new FormEntryScreen(
        *device.container, {.formId = "f_walk"}, {}, [this] { return &router; }, &window);
    window.layout()->addWidget(screen);
    screen->show();
    QPushButton* myself = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (QPushButton* button : screen->findChildren<QPushButton*>())
                if (button->text().startsWith("I'll do it myself") && button->isVisible())
                    myself = button;
            return myself != nullptr;
        },
        20s));
    QApplication::processEvents();
    const QRect shown(myself->mapTo(&window, QPoint(0, 0)), myself->size());
    EXPECT_TRUE(window.rect().contains(shown));
    EXPECT_EQ(window.childAt(shown.center()), myself) << "nothing lies over it, nothing cuts it off";
    test::expectScreenshot(window, QStringLiteral("fs_entry_walkthrough_offer"));  // also: no text cut

    QTest::mouseClick(myself, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return settled(); }));
}

TEST_F(FormEntryScreenOnPeers, SubmittingWithAGapEasesToItAndTheWizardWearsItsIcons)
{
    window.resize(1280, 420);
    open();
    auto* completed = screen->findChild<QWidget*>("form-entry-completed-by");
    ASSERT_TRUE(completed);
    auto* name = completed->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    const QList<QAction*> icons = name->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(icons.size(), 1) << "the person icon inside the box";
    EXPECT_FALSE(icons.front()->icon().isNull());
    EXPECT_LT(fieldIconGeometry(name, icons.front()).right(), name->width() / 2) << "at its start";
    auto* day = screen->findChild<QPushButton*>("form-entry-record-day");
    ASSERT_TRUE(day);
    QList<int> glyphsAt;  // the calendar before the day, the drop-down arrow at the end
    for (const IconView* glyph : day->findChildren<IconView*>())
        if (glyph->isVisibleTo(day) && glyph->width() <= 24)
            glyphsAt.append(glyph->x());
    std::sort(glyphsAt.begin(), glyphsAt.end());
    ASSERT_EQ(glyphsAt.size(), 2);
    EXPECT_LT(glyphsAt[0], 24);
    EXPECT_GT(glyphsAt[1], day->width() - 48);
    EXPECT_FALSE(day->findChild<QLabel*>("form-entry-late-tag")->isVisibleTo(day)) << "today's entry is not late";

    // The first gap, "Product", is below the fold: the page eases there over 250 ms.
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    press("form-entry-submit-now");
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().view().showMissing; }));
    QApplication::processEvents();
    ASSERT_TRUE(editor("product"));
    const int target = tenthFromTop(*scroll, *editor("product"));
    ASSERT_GT(target, 0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "no jump";
    device.clock.advance(125ms);
    QApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_LT(scroll->verticalScrollBar()->value(), target) << "on its way half way through";
    device.clock.advance(125ms);
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), target);
}

TEST_F(FormEntryScreenOnPeers, PicturesOfTheWizard)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 900);
            open();
            EXPECT_EQ(stepNodes(), 3);
            EXPECT_TRUE(labelTexts().contains("Product")) << labelTexts().join(" | ").toStdString();
            EXPECT_TRUE(labelTexts().contains("Product *"));
            EXPECT_TRUE(labelTexts().contains("Completed by *"));
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_entry_first_%1_%2").arg(preset).arg(width));

            screen->controller().goToStep(1);
            ASSERT_TRUE(test::waitUntil([&] { return editor("temps") != nullptr; }));
            press("form-row-add");
            ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("form-row-0") != nullptr; }));
            QApplication::processEvents();
            EXPECT_TRUE(labelTexts().contains("Temperatures"));
            EXPECT_TRUE(labelTexts().contains("Readings"));
            EXPECT_TRUE(labelTexts().contains("Probe log"));
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_entry_rows_%1_%2").arg(preset).arg(width));

            press("form-entry-submit-now");
            ASSERT_TRUE(test::waitUntil([&] { return screen->controller().view().showMissing; }));
            QApplication::processEvents();
            EXPECT_EQ(screen->controller().step(), 0) << "the first step with a gap";
            EXPECT_TRUE(labelTexts().contains("Required"));
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_entry_missing_%1_%2").arg(preset).arg(width));
            // The next pictures start afresh: the draft the step moves saved goes.
            const QString id = *screen->controller().recordId();
            ASSERT_TRUE(test::waitUntil([&] { return device.local().getEntry(id).has_value(); }));
            test::runTask(device.container->read(formServiceProvider).discardDraft(id));
        }
    }
}

}  // namespace
}  // namespace brelvo
