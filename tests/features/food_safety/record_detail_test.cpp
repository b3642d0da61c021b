/*
 * Checks the food safety record page at three levels: the helpers that turn stored JSON values
 * into display text, the widget-free view computed by FormEntryDetailView::of, and the real
 * FormEntryDetailScreen in a window. The screen tests share a fixture that owns a test device, a
 * window and a navigation stub that logs pushes and counts backs instead of leaving the page. Data
 * flows one way: a test saves forms and entries through the form service, then opens the screen by
 * id and polls until the page has caught up. Saving has to finish before opening, and the waits
 * are needed because the page fills in asynchronously.
 */
#include "food_safety_device.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/form_entry_detail_screen.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Record times and the device clock are built in this one zone, which is also passed to the view,
// so expected strings are plain wall-clock times.
const QTimeZone detailZone("Pacific/Auckland");

// The label repeats the id, and required keeps its FormElement default, so a test that depends on
// either has to set it. A unit of nullopt means none was given, which is distinct from an empty
// string.
FormElement detailField(const QString& id, FieldType type, std::optional<QString> unit = std::nullopt)
{
    FormElement element;
    element.id = id;
    element.label = id;
    element.type = type;
    element.unit = std::move(unit);
    return element;
}

TEST(RecordFieldValues, EachTypeReadsAsThePageShowsIt)
{
    FormEntry entry = test::filedCoolingRecord();
    // This replaces the whole value object, so a key not listed here, such as "missing", is truly
    // absent. Number 4 and text "4" are both present because a temperature gains its unit only
    // when stored as a number.
    entry.fieldValues = QJsonObject{{"kg", 2.5},           {"plain", 2.5},         {"temp", 4},
                                    {"tempText", "4"},     {"none", QJsonArray{}}, {"two", QJsonArray{"Mop", "Bucket"}},
                                    {"yes", true},         {"no", false},          {"when", "not a date"},
                                    {"empty", ""},         {"at", "2025-03-05T14:30:00.000"},
                                    {"utc", "2025-03-05T01:30:00Z"}, {"me", "u1"}, {"other", "u9"}};
    // Blank text, an empty array and an absent key are all expected as a dash, while an unparsable
    // date is shown as typed. The "utc" value keeps its written 01:30, although that instant is
    // 14:30 in Auckland in March. A staff id that resolves shows the name; u9 does not resolve and
    // stays as the raw id.
    const struct {
        FormElement field;
        QString shown;
    } cases[] = {
        {detailField("kg", FieldType::number, "kg"), "2.5 kg"},
        {detailField("plain", FieldType::number, ""), "2.5"},
        {detailField("temp", FieldType::temperature), "4 °C"},
        {detailField("tempText", FieldType::temperature), "4"},
        {detailField("none", FieldType::multiSelect), "—"},
        {detailField("two", FieldType::multiSelect), "Mop, Bucket"},
        {detailField("yes", FieldType::yesNo), "Yes"},
        {detailField("no", FieldType::checkbox), "No"},
        {detailField("when", FieldType::datetime), "not a date"},
        {detailField("empty", FieldType::datetime), "—"},
        {detailField("at", FieldType::datetime), "05/03/2025 14:30"},
        {detailField("at", FieldType::date), "05/03/2025"},
        {detailField("utc", FieldType::datetime), "05/03/2025 01:30"},
        {detailField("me", FieldType::staffRef), "Ana"},
        {detailField("other", FieldType::staffRef), "u9"},
        {detailField("missing", FieldType::text), "—"},
        {detailField("empty", FieldType::text), "—"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(fieldValueText(item.field, entry), item.shown) << item.field.id.toStdString();

    EXPECT_EQ(rowValueText(detailField("t", FieldType::temperature), QJsonValue(4)), "4 °C");
    // Rows differ from top-level fields here: a true yes/no value reads "true" in a row but "Yes"
    // through fieldValueText.
    EXPECT_EQ(rowValueText(detailField("y", FieldType::yesNo), QJsonValue(true)), "true");
    // Whitespace alone counts as blank, so two spaces give the dash.
    EXPECT_EQ(rowValueText(detailField("y", FieldType::text), QJsonValue("  ")), "—");
    const QJsonObject photo{{"kind", "image"}, {"s3Key", "e1/a.jpg"}};
    EXPECT_EQ(amendedValueText(detailField("p", FieldType::image), QJsonArray{photo, photo}), "2 photos");
    EXPECT_EQ(amendedValueText(detailField("p", FieldType::image), QJsonArray{photo}), "1 photo");
    // An amended value spells out blankness as "(blank)", where the record itself would show a
    // dash.
    EXPECT_EQ(amendedValueText(detailField("p", FieldType::image), QJsonValue()), "(blank)");
    // With no field definition the JSON type alone decides the text: an object is "(updated)", an
    // empty array "(blank)" and a boolean "Yes".
    EXPECT_EQ(amendedValueText(std::nullopt, QJsonObject{{"a", 1}}), "(updated)");
    EXPECT_EQ(amendedValueText(std::nullopt, QJsonArray{}), "(blank)");
    EXPECT_EQ(amendedValueText(std::nullopt, true), "Yes");
    EXPECT_EQ(missingFieldsTitle(1), "1 required field left empty");
    EXPECT_EQ(missingFieldsTitle(3), "3 required fields left empty");
    EXPECT_EQ(detailDateTime(QDateTime(QDate(2025, 3, 6), QTime(10, 0), detailZone)), "06/03/2025 at 10:00");
}

TEST(RecordFieldValues, RemovingAPhotoKeepsTheKeyWithNoValueOnceNoneIsLeft)
{
    // The two photos differ in their thumbnail as well as their key; the media checks at the end
    // of this test rely on that.
    const QJsonObject a{{"kind", "image"}, {"s3Key", "e1/a.jpg"}, {"thumbnail", "data:image/png;base64,AA"}};
    const QJsonObject b{{"kind", "image"}, {"s3Key", "e1/b.jpg"}};
    const QJsonObject values{{"photos", QJsonArray{a, b}}, {"note", "x"}};
    // Position 0 removes the first photo and leaves the second. The result is a new object, so the
    // original still holds two photos for the out-of-range check below.
    const std::optional<QJsonObject> one = valuesWithoutMedia(values, "photos", 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->value("photos").toArray(), QJsonArray{b});
    const std::optional<QJsonObject> none = valuesWithoutMedia(*one, "photos", 0);
    ASSERT_TRUE(none);
    // The key must survive with a JSON null. An absent key would be a different state, since
    // QJsonObject::value returns undefined for it and isNull is then false.
    EXPECT_TRUE(none->contains("photos"));
    EXPECT_TRUE(none->value("photos").isNull());
    // Two photos occupy positions 0 and 1, so 2 is the first position past the end and yields
    // nullopt instead of a changed object.
    EXPECT_FALSE(valuesWithoutMedia(values, "photos", 2)) << "a position that is gone does nothing";
    EXPECT_TRUE(looksLikeMedia(QJsonArray{a}));
    EXPECT_FALSE(looksLikeMedia(QJsonArray{b})) << "no thumbnail";
}

TEST(RecordDetailViews, EachReadShowsItsPage)
{
    using Read = AsyncValue<std::optional<FormEntry>>;
    using Shown = FormEntryDetailView::Shown;
    FormSection section{"main",
                        "Cooling",
                        {},
                        false,
                        {detailField("product_name", FieldType::text), detailField("temp", FieldType::temperature)}};
    // Both flags are set explicitly so that product_name is the one field that can be reported
    // missing.
    section.elements[0].required = true;
    section.elements[1].required = false;
    FoodSafetyForm form{.id = "tpl_cooling_v1", .name = "Cooling", .sections = {section}};
    // The declaration supplies the label for the "two_hour" status, which is how a failed check
    // comes out as "Two-hour check" instead of its key.
    form.computedStatusDeclarations = {
        ComputedStatusDeclaration{.id = "two_hour", .label = "Two-hour check", .ruleId = "x"}};
    // Only an id and a name are set, so the view has to recognise the corrective form from those.
    const FoodSafetyForm corrective{.id = "f-corr", .name = "Corrective Action Log"};
    const FormEntry filed = test::filedCoolingRecord();
    FormEntry emptyName = filed;
    emptyName.fieldValues.remove("product_name");
    // The draft lacks the same required field as emptyName, yet its case expects an empty missing
    // list: being incomplete is enough for actionRequired, and the gaps are not listed.
    FormEntry draft = emptyName;
    draft.isComplete = false;
    FormEntry failed = filed;
    // One status fails and one passes, which proves that only the failing one reaches
    // failedChecks.
    failed.computedStatuses = {{"two_hour", ComputedStatusValue::fail}, {"other", ComputedStatusValue::pass}};
    const FormEntry action = test::filedCoolingRecord("e-action");
    const QList<FoodSafetyForm> forms{form, corrective};
    const QList<FormEntry> none;
    const QList<FormEntry> actions{action};
    const struct {
        const char* name;
        Read read;
        // A record passed in by the caller, shown while the read is still loading.
        std::optional<FormEntry> handed;
        // Null means the forms have not been read. Nothing can then be judged missing, so the
        // record with an empty required field still reports pass and the view carries no form.
        const QList<FoodSafetyForm>* forms;
        // Null is an unread list, whereas a pointer to an empty list is a finished read that found
        // no corrective actions.
        const QList<FormEntry>* actions;
        Shown shown;
        // A failed check does not change this: those cases stay at pass, and the failure is
        // reported through failed and failedChecks.
        FormStatus status;
        QStringList missing;
        QStringList failedChecks;
        int actionsFiled;
        // Expected only when a check failed; the plain filed case has the same forms available and
        // still gets no id.
        std::optional<QString> correctiveForm;
    } cases[] = {
        {"reading", Read::loading(), std::nullopt, &forms, nullptr, Shown::loading, FormStatus::pass, {}, {}, 0, {}},
        {"reading, handed over",
         Read::loading(),
         filed,
         &forms,
         nullptr,
         Shown::record,
         FormStatus::pass,
         {},
         {},
         0,
         {}},
        {"none such",
         Read::data(std::nullopt),
         std::nullopt,
         &forms,
         nullptr,
         Shown::notFound,
         FormStatus::pass,
         {},
         {},
         0,
         {}},
        {"filed", Read::data(filed), std::nullopt, &forms, nullptr, Shown::record, FormStatus::pass, {}, {}, 0, {}},
        {"a required field empty",
         Read::data(emptyName),
         std::nullopt,
         &forms,
         nullptr,
         Shown::record,
         FormStatus::actionRequired,
         {"product_name"},
         {},
         0,
         {}},
        {"a draft",
         Read::data(draft),
         std::nullopt,
         &forms,
         nullptr,
         Shown::record,
         FormStatus::actionRequired,
         {},
         {},
         0,
         {}},
        {"the forms unread",
         Read::data(emptyName),
         std::nullopt,
         nullptr,
         nullptr,
         Shown::record,
         FormStatus::pass,
         {},
         {},
         0,
         {}},
        {"a failed check",
         Read::data(failed),
         std::nullopt,
         &forms,
         &none,
         Shown::record,
         FormStatus::pass,
         {},
         {"Two-hour check"},
         0,
         QStringLiteral("f-corr")},
        {"a failed check, acted on",
         Read::data(failed),
         std::nullopt,
         &forms,
         &actions,
         Shown::record,
         FormStatus::pass,
         {},
         {"Two-hour check"},
         1,
         QStringLiteral("f-corr")},
    };
    for (const auto& c : cases) {
        const FormEntryDetailView view = FormEntryDetailView::of(c.read, c.handed, c.forms, c.actions, detailZone);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view.shown, c.shown);
        EXPECT_EQ(view.status, c.status);
        QStringList missing;
        for (const FormElement& field : view.missing)
            missing.append(field.id);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(view.failed, !c.failedChecks.isEmpty());
        EXPECT_EQ(view.failedChecks, c.failedChecks);
        EXPECT_EQ(view.correctiveActions.size(), c.actionsFiled);
        EXPECT_EQ(view.correctiveFormId, c.correctiveForm);
        // A form is attached only when a record is shown and the forms are read, so the loading
        // and not-found cases have none even though forms were supplied.
        EXPECT_EQ(view.form.has_value(), c.shown == Shown::record && c.forms != nullptr);
    }
}

// The record page of one device of site s1 over DynamoDB Local.
class RecordDetail : public testing::Test {
protected:
    RecordDetail()
    {
        // The clock is fixed before any screen exists, 45 minutes after the 09:15 submission time
        // of failedRecord.
        device.clock.setNow(QDateTime(QDate(2025, 3, 6), QTime(10, 0), detailZone));
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        // Zero margins let the screen fill the window edge to edge, which the right-edge check and
        // the screenshots see.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // Runs while device and nav are still alive. Deleting a child also removes it from its parent,
    // so the window does not free it again, and a null pointer is harmless if no screen was
    // opened.
    ~RecordDetail() override { delete screen; }

    FoodSafetyForm coolingForm() const
    {
        FoodSafetyForm form;
        form.id = "f-cool";
        form.siteId = "s1";
        form.name = "Cooling Cooked Food";
        FormSection section;
        section.id = "main";
        section.title = "Cooling";
        FormElement product = detailField("product_name", FieldType::text);
        product.label = "Product";
        FormElement temp = detailField("temp_2h", FieldType::temperature);
        temp.label = "Temperature after 2 hours";
        FormElement photos = detailField("photos", FieldType::image);
        photos.label = "Photos";
        // failedRecord carries no photos, so a required field here would be reported as missing.
        photos.required = false;
        section.elements = {product, temp, photos};
        form.sections = {section};
        form.computedStatusDeclarations = {ComputedStatusDeclaration{.id = "two_hour", .label = "Two-hour check", .ruleId = "x"}};
        form.createdAt = form.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), detailZone);
        return form;
    }
    FormEntry failedRecord() const
    {
        FormEntry entry = test::filedCoolingRecord("e-fail");
        entry.formId = "f-cool";
        entry.submittedAt = QDateTime(QDate(2025, 3, 6), QTime(9, 15), detailZone);
        entry.recordedFor = entry.submittedAt;
        entry.fieldValues = QJsonObject{{"product_name", "Chicken stock"}, {"temp_2h", 24.5}};
        entry.computedStatuses = {{"two_hour", ComputedStatusValue::fail}};
        // The record carries its own copy of the form, which matters in the photo test because
        // that test saves no form itself.
        entry.formSnapshot = coolingForm().toJson();
        return entry;
    }
    // Replaces any earlier screen, so pointers to its widgets are dead after this call. No record
    // is handed over, which forces the page to read the id from the device.
    FormEntryDetailScreen* open(const QString& id)
    {
        delete screen;
        screen = new FormEntryDetailScreen(*device.container, id, std::nullopt, {}, nav, &window);
        window.layout()->addWidget(screen);
        screen->show();
        return screen;
    }
    // Null until a dialog exists, so callers test the pointer and its visibility before using it.
    AlertDialog* dialog() const { return window.findChild<AlertDialog*>(); }
    // A missing or hidden bar gives an empty string, which lets a wait compare the text without a
    // null check.
    QString snackText() const
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    void saveCorrectiveForm()
    {
        FoodSafetyForm corrective;
        corrective.id = "f-corr";
        corrective.siteId = "s1";
        corrective.name = "Corrective Action Log";
        corrective.examplesSourceId = "tpl_corrective_action_v1";
        corrective.createdAt = corrective.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), detailZone);
        test::runTask(device.container->read(formServiceProvider).saveForm(corrective));
        test::runTask(device.container->read(formServiceProvider).saveForm(coolingForm()));
    }

    test::TestTable table;
    // Built from table, so table must be declared first. The window is declared later still and is
    // therefore destroyed, with its children, before the device.
    test::FoodSafetyDevice device{table};
    // Route name, path parameters, query parameters, and whether anything was attached. The
    // attachment itself is not kept.
    QList<std::tuple<QString, PathParameters, QueryParameters, bool>> pushed;
    int popped = 0;
    FsNav nav{.push = [this](const QString& name, const PathParameters& path, const QueryParameters& query,
                             std::any attached) { pushed.append({name, path, query, attached.has_value()}); },
              .back = [this] { ++popped; }};
    QWidget window;
    FormEntryDetailScreen* screen = nullptr;
};

TEST_F(RecordDetail, AFailedCheckAsksForItsCorrectiveActionLinkedToTheRecord)
{
    saveCorrectiveForm();
    test::runTask(device.container->read(formServiceProvider).saveEntry(failedRecord()));
    open("e-fail");
    ASSERT_TRUE(test::waitUntil([&] { return screen->shown() == "record" && !screen->correctiveTitle().isEmpty(); }, 20s));
    EXPECT_EQ(screen->appBar()->title(), "Cooling Cooked Food");
    EXPECT_EQ(screen->correctiveTitle(), "Two-hour check did not pass");
    EXPECT_EQ(screen->metaTexts().value(0), "Completed by Ana");
    EXPECT_EQ(screen->metaTexts().value(1), "06/03/2025 at 09:15");
    EXPECT_EQ(screen->metaTexts().back(), "Pending sync");
    QPushButton* file = nullptr;
    // The button is polled for separately from the title, and the assignment inside the predicate
    // keeps the found pointer for the click.
    ASSERT_TRUE(test::waitUntil([&] { return (file = screen->findChild<QPushButton*>("fs-detail-file-corrective")) != nullptr; }, 20s));
    file->click();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(std::get<0>(pushed[0]), "foodSafetyFormEntry");
    EXPECT_EQ(std::get<1>(pushed[0]).value("formId"), "f-corr");
    // The path names the corrective form to fill in, while the query ties the new entry back to
    // the failed record.
    EXPECT_EQ(std::get<2>(pushed[0]).value("linkEntry"), "e-fail");

    // The stub never leaves the page, so the same screen can go on to edit and copy. They become
    // pushes 1 and 2, after the corrective form at 0.
    screen->edit();
    screen->copy();
    ASSERT_EQ(pushed.size(), 3);
    EXPECT_TRUE(std::get<3>(pushed[1])) << "the record is handed to the entry screen";
    EXPECT_EQ(std::get<2>(pushed[2]).value("copyFrom"), "e-fail");
}

TEST_F(RecordDetail, RemovingTheOnlyPhotoLeavesTheFieldEmptyAndADeleteOfflineKeepsTheRecord)
{
    FormEntry entry = failedRecord();
    // With no failed status left, the corrective prompt stays out of this test.
    entry.computedStatuses.clear();
    entry.fieldValues.insert("photos", QJsonArray{QJsonObject{{"kind", "image"},
                                                              {"s3Key", QJsonValue()},
                                                              {"localPath", "/nowhere/a.jpg"},
                                                              {"thumbnail", "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="}}});
    test::runTask(device.container->read(formServiceProvider).saveEntry(entry));
    open("e-fail");
    QToolButton* remove = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (remove = screen->findChild<QToolButton*>("fs-remove-photo")) != nullptr; }, 20s));
    // The photo has a local path but a null s3Key, and the page marks such a photo as uploading.
    EXPECT_NE(screen->findChild<QLabel*>("fs-image-uploading"), nullptr);
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->isVisible(); }));
    EXPECT_EQ(dialog()->windowTitle(), "Remove photo?");
    dialog()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        // The stored value must end as a present key holding null, the same rule
        // valuesWithoutMedia keeps for the last photo.
        const std::optional<FormEntry> shown = screen->record();
        return shown && shown->fieldValues.contains("photos") && shown->fieldValues.value("photos").isNull();
    }, 20s));
    // The record can change before the widgets are rebuilt, so the disappearance of the button is
    // awaited on its own.
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QToolButton*>("fs-remove-photo") == nullptr; }));
    const QWidget* photos = screen->findChild<QWidget*>("fs-field-photos");
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->findChild<QLabel*>("fs-field-value")->text(), "—");
    EXPECT_TRUE(screen->record()->amendments.isEmpty()) << "a plain update, no amendment";

    // Once the record is in the cloud, a delete needs the table.
    device.sendAll();
    // Drops the cached read so that the page fetches the record again and picks up its synced
    // state.
    device.container->invalidate(entryByIdProvider("e-fail"));
    // value() returns an empty string for index -1, so polling stays valid while the list is
    // empty; back() would not.
    ASSERT_TRUE(test::waitUntil([&] { return screen->metaTexts().value(screen->metaTexts().size() - 1) == "Synced"; }, 20s))
        << screen->metaTexts().join(" | ").toStdString();
    // The connection is cut only after "Synced" appears, because the delete under test is that of
    // a record already in the cloud.
    device.relay.cut();
    screen->remove();
    // The title is checked too, so the earlier photo dialog cannot be mistaken for this one.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->isVisible() && dialog()->windowTitle() == "Delete record?"; }));
    dialog()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Could not delete — check your connection and try again."; }, 20s))
        << snackText().toStdString();
    // A failed delete must neither navigate back nor take the record off the page.
    EXPECT_EQ(popped, 0);
    EXPECT_EQ(screen->shown(), "record");
}

TEST_F(RecordDetail, AnUnknownIdSaysSo)
{
    open("nothing-here");
    ASSERT_TRUE(test::waitUntil([&] { return screen->shown() == "notFound"; }, 20s));
    // With no record there is no form name to show, so the title falls back to a generic one.
    EXPECT_EQ(screen->appBar()->title(), "Record");
    EXPECT_EQ(screen->findChild<QLabel*>("fs-detail-not-found")->text(), "Record not found.");
}

TEST_F(RecordDetail, PicturesOfAFailedRecordWithItsCorrectiveBanner)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    saveCorrectiveForm();
    test::runTask(device.container->read(formServiceProvider).saveEntry(failedRecord()));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Lives for both widths of one preset, and is installed before the canvas colour is read
        // from the window's tokens.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // Resized before opening, so the new screen is built at the width being captured.
            window.resize(width, 900);
            open("e-fail");
            // Counts visible widgets rather than found ones, so hidden duplicates are ignored,
            // while two visible copies fail as surely as none.
            const auto shownOnce = [&](const char* name) {
                int shown = 0;
                for (const QWidget* widget : screen->findChildren<QWidget*>(name))
                    shown += widget->isVisible() ? 1 : 0;
                return shown == 1;
            };
            ASSERT_TRUE(test::waitUntil([&] { return shownOnce("fs-detail-file-corrective") && shownOnce("fs-detail-header"); }, 20s));
            // Lets pending layout and paint events finish before the window is measured and
            // captured.
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            // Two presets at two widths give four pictures, for example fs_record_paper_1280 and
            // fs_record_dusk_480.
            test::expectScreenshot(window, QStringLiteral("fs_record_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
