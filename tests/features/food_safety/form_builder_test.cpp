/*
 * Tests the form builder in layers: plain rules on drafts, forms and fields first, then the
 * controller and the field sheet on their own, and last whole pages over a local DynamoDB table. A
 * page test stores its data, opens the page, acts through widgets found by object name, waits for
 * the save to end and then mostly reads back the stored items, so that what was written is checked
 * as well as what is shown. Order matters there: data is stored and a replacement device is put in
 * place before the page opens, and the spy on the finished signal is set before the save it
 * counts. Relays between device and table let tests cut the connection, hold writes or swap an
 * answer.
 */
#include "builder_pages.h"
#include "http_relay.h"

#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_builder_draft.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/food_safety/ui/forms/form_builder_fields.h"
#include "features/food_safety/ui/forms/form_builder_schedules.h"
#include "features/food_safety/ui/forms/form_builder_screen.h"
#include "features/food_safety/ui/forms/form_builder_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace brelvo {
namespace {

// The id doubles as the label, so an expected label can be read off the id. Whatever else is unset
// keeps its default; one test relies on that default being "required", as its subtitle is "Text"
// with no "optional" after it.
FormElement field(QString id, FieldType type = FieldType::text, std::optional<QStringList> options = std::nullopt)
{
    return FormElement{.id = id, .label = id, .type = type, .options = std::move(options)};
}

// Sections "a" (fields a1, a2) and "b" (b1), and an empty "c".
FormDraft threeSections()
{
    FormDraft draft;
    draft.sections = {DraftSection{"a", "Arrival", {}, false, {field("a1"), field("a2")}},
                      DraftSection{"b", "Storage", {}, false, {field("b1")}}, DraftSection{"c", "  "}};
    return draft;
}

// One string per section, such as "a:a1,a2", lets a single comparison check section order, field
// order and which section holds which field. A section without fields gives "c:" with nothing
// after the colon.
QStringList layout(const FormDraft& draft)
{
    QStringList sections;
    for (const DraftSection& section : draft.sections) {
        QStringList ids;
        for (const FormElement& element : section.fields)
            ids.append(element.id);
        sections.append(section.id + ":" + ids.join(","));
    }
    return sections;
}

// Positions count from zero, section first and field second. moveElementUp(1, 0) takes b1, which
// has nothing above it in "b", and puts it at the end of "a", giving "a:a1,a2,b1". Moves with no
// place to go, such as section 3 of a three-section draft, must leave the draft as it was.
TEST(FormBuilderDraft, FieldsMoveWithinAndAcrossSections)
{
    const struct {
        const char* name;
        // Changes the draft in place, so the layout is read from the same object afterwards.
        std::function<void(FormDraft&)> move;
        QStringList after;
    } cases[] = {
        {"first of the second up", [](FormDraft& d) { d.moveElementUp(1, 0); }, {"a:a1,a2,b1", "b:", "c:"}},
        {"last of a section down", [](FormDraft& d) { d.moveElementDown(0, 1); }, {"a:a1", "b:a2,b1", "c:"}},
        {"first of the form up", [](FormDraft& d) { d.moveElementUp(0, 0); }, {"a:a1,a2", "b:b1", "c:"}},
        {"within a section", [](FormDraft& d) { d.moveElementDown(0, 0); }, {"a:a2,a1", "b:b1", "c:"}},
        {"to another section", [](FormDraft& d) { d.moveFieldToSection(0, 0, 2); }, {"a:a2", "b:b1", "c:a1"}},
        {"to its own section", [](FormDraft& d) { d.moveFieldToSection(0, 0, 0); }, {"a:a1,a2", "b:b1", "c:"}},
        {"to no section", [](FormDraft& d) { d.moveFieldToSection(0, 0, 3); }, {"a:a1,a2", "b:b1", "c:"}},
        {"section down", [](FormDraft& d) { d.moveSectionDown(0); }, {"b:b1", "a:a1,a2", "c:"}},
        {"last section down", [](FormDraft& d) { d.moveSectionDown(2); }, {"a:a1,a2", "b:b1", "c:"}},
        {"section removed", [](FormDraft& d) { d.deleteSection(0); }, {"b:b1", "c:"}},
    };
    for (const auto& item : cases) {
        // A fresh draft for each case keeps one move from shifting the positions the next case
        // counts on.
        FormDraft draft = threeSections();
        item.move(draft);
        EXPECT_EQ(layout(draft), item.after) << item.name;
    }
    FormDraft draft = threeSections();
    // With the empty "c" gone, "b" is the last section and b1 is the last field of the form, so
    // there is no section below for it to move into.
    draft.sections.removeLast();
    EXPECT_FALSE(draft.mayMoveUp(0, 0));
    EXPECT_FALSE(draft.mayMoveDown(1, 0));
    // a2 ends its section but not the form: "b" follows, so a step down is still open to it.
    EXPECT_TRUE(draft.mayMoveDown(0, 1));
}

// A condition must match on both the field it watches and the old value before it is rewritten.
// onPass shares only the field and otherField shares only the value "Fail", so each catches a
// check that looks at one half. They sit in a second section to show that the walk covers more
// than the first without touching them.
TEST(FormBuilderDraft, RenamedOptionsRepointTheConditionsOnThatFieldOnly)
{
    FormDraft draft;
    FormElement onFail = field("why");
    onFail.conditionFieldId = "outcome";
    onFail.conditionValue = "Fail";
    FormElement onPass = field("ok");
    onPass.conditionFieldId = "outcome";
    onPass.conditionValue = "Pass";
    FormElement otherField = field("other");
    otherField.conditionFieldId = "smell";
    otherField.conditionValue = "Fail";
    draft.sections = {DraftSection{"s", "One", {}, false, {field("outcome", FieldType::dropdown), onFail}},
                      DraftSection{"t", "Two", {}, false, {onPass, otherField}}};
    // The map runs from old option text to new, for the options of the one field named.
    draft.repointConditions("outcome", {{"Fail", "Failed"}});
    EXPECT_EQ(draft.sections[0].fields[1].conditionValue, "Failed");
    // Only the condition's value is rewritten; the rest of the field holding it stays.
    EXPECT_EQ(draft.sections[0].fields[1].label, "why");
    EXPECT_EQ(draft.sections[1].fields[0].conditionValue, "Pass");
    EXPECT_EQ(draft.sections[1].fields[1].conditionValue, "Fail");
}

// Takes a section from its stored shape into a draft and back. A blank title has two different
// texts on the way: "Untitled section" where the user picks a section from a menu, and "Section"
// once saved.
TEST(FormBuilderDraft, ABlankTitleIsSavedAsSectionAndATemplatesSectionKeepsItsHelpAndOptionalFlag)
{
    // In order: id, title, help text, the optional flag and the fields. The draft has to carry the
    // help text and the flag, or a save would drop them.
    const FormSection loaded{"notes", "", QStringLiteral("Anything else"), true, {field("n1")}};
    const DraftSection draft = DraftSection::fromSection(loaded);
    EXPECT_EQ(draft.menuTitle(), "Untitled section");
    const FormSection saved = draft.toSection();
    EXPECT_EQ(saved.title, "Section");
    EXPECT_EQ(saved.helpText, "Anything else");
    EXPECT_TRUE(saved.optional);
    EXPECT_EQ(saved.elements, loaded.elements);
}

// Covers the routes through formToSave: a form with nothing stored behind it gets a new id and the
// present time, a stored form of the site keeps its identity and times, and an example passed as
// the existing form is copied under a new id that points back at the example.
TEST(FormToSave, NewTemplateCopyAndExistingForms)
{
    test::FakeClock clock;
    const QDateTime now(QDate(2025, 4, 7), QTime(9, 0));
    const QList<FormSection> sections{FormSection{"s1", "One"}};
    const FoodSafetyForm fresh = formToSave({.siteId = "s1", .name = "Cooling Log", .description = "", .categoryId = "c1",
                                             .sections = sections, .templateId = "tpl_cooling_v1"},
                                            now, clock);
    // The id is generated, so its length is checked rather than its text.
    EXPECT_EQ(fresh.id.size(), 21);
    EXPECT_EQ(fresh.siteId, "s1");
    // The request held an empty string; it is saved as no description at all.
    EXPECT_EQ(fresh.description, std::nullopt);
    EXPECT_EQ(fresh.examplesSourceId, "tpl_cooling_v1");
    // The template is remembered only through examplesSourceId. Its trigger phrases and computed
    // status declarations are not looked up from the id.
    EXPECT_TRUE(fresh.triggerPhrases.isEmpty());
    EXPECT_TRUE(fresh.computedStatusDeclarations.isEmpty());
    EXPECT_EQ(fresh.createdAt, now);

    // Built from an example but given its own id, this site and a category, so it counts as a form
    // already stored there.
    FoodSafetyForm stored = ExampleForms::cooling().copyWith({.id = "f1", .siteId = "s1", .description = "Old",
                                                              .categoryId = "c1"});
    const FoodSafetyForm edited = formToSave(
        {.existing = stored, .siteId = "s1", .name = "Cooling", .description = "", .sections = sections}, now, clock);
    EXPECT_EQ(edited.id, "f1");
    // The stored form had "Old" and "c1". An emptied description and a category left out of the
    // request clear them; neither falls back to the stored value.
    EXPECT_EQ(edited.description, std::nullopt);
    EXPECT_EQ(edited.categoryId, std::nullopt);
    // The builder's request has no place for trigger phrases here, so they must come over from the
    // stored form or an edit would lose them.
    EXPECT_EQ(edited.triggerPhrases, stored.triggerPhrases);
    EXPECT_EQ(edited.createdAt, stored.createdAt);
    EXPECT_EQ(edited.updatedAt, stored.updatedAt) << "the version read, which the save lands over";

    const FoodSafetyForm copied = formToSave(
        {.existing = ExampleForms::cooling(), .siteId = "s1", .name = "Cooling", .sections = sections}, now, clock);
    EXPECT_NE(copied.id, ExampleForms::cooling().id);
    EXPECT_EQ(copied.siteId, "s1");
    EXPECT_EQ(copied.examplesSourceId, ExampleForms::cooling().id);
    // A copy has no earlier stored version to land over, so it takes the present time, unlike the
    // edit above.
    EXPECT_EQ(copied.updatedAt, now);

    // Save pressed again keeps the id the first press took.
    const FoodSafetyForm again =
        formToSave({.siteId = "s1", .name = "Cooling", .sections = sections, .newId = "n1"}, now, clock);
    EXPECT_EQ(again.id, "n1");
    // An id kept from an earlier press counts only for a new form. Where a stored form is given,
    // its own id wins, so "n1" is ignored and "f1" stays.
    EXPECT_EQ(formToSave({.existing = stored, .siteId = "s1", .name = "Cooling", .sections = sections, .newId = "n1"},
                         now, clock)
                  .id,
              "f1");
}

// The page as the controller sees it: what it filled in and said.
struct BuilderPortLog : FormBuilderScreenPort {
    int redraws = 0;
    QStringList filledNames;
    QStringList messages;
    // The trailing underscore is needed because a data member cannot share its name with the
    // member function saved().
    bool saved_ = false;
    void redraw() override { ++redraws; }
    // Keeps the name only; the description passed along is not recorded.
    void filled(const QString& name, const QString&) override { filledNames.append(name); }
    void showMessage(const QString& text, bool) override { messages.append(text); }
    void saved() override { saved_ = true; }
};

// start() returns whether a form has to be loaded. Given both a stored form's id and a template's
// id, the stored form wins: the page goes to loading and nothing is filled in from the template.
// An unknown template opens the same blank page as no template.
TEST(FormBuilderController, WhatThePageShowsAsItOpens)
{
    ProviderContainer container;
    const struct {
        const char* what;
        std::optional<QString> formId;
        std::optional<QString> templateId;
        // The expected return value of start().
        bool loads;
        QStringList filled;
        FormBuilderView::Page page;
    } cases[] = {
        {"a blank new form", std::nullopt, std::nullopt, false, {}, FormBuilderView::Page::editing},
        {"a template's copy", std::nullopt, QString("tpl_cleaning_v1"), false, {"Cleaning & Maintenance Record"},
         FormBuilderView::Page::editing},
        {"a template that is none", std::nullopt, QString("tpl_gone"), false, {}, FormBuilderView::Page::editing},
        {"a stored form", QString("f1"), QString("tpl_cleaning_v1"), true, {}, FormBuilderView::Page::loading},
    };
    for (const auto& c : cases) {
        // A new log for each case, declared before the controller that reports to it so that it is
        // destroyed after it.
        BuilderPortLog page;
        FormBuilderController builder(container, c.formId, c.templateId, page);
        EXPECT_EQ(builder.start(), c.loads) << c.what;
        EXPECT_EQ(page.filledNames, c.filled) << c.what;
        EXPECT_EQ(builder.view().page, c.page) << c.what;
        // A draft has sections exactly in the case where a name was filled in, so the expected
        // names serve for both checks. The stored form's draft is still empty, as its load has
        // only begun.
        EXPECT_EQ(builder.draft().sections.isEmpty(), c.filled.isEmpty()) << c.what;
    }

    BuilderPortLog page;
    FormBuilderController blank(container, std::nullopt, std::nullopt, page);
    blank.start();
    // Three spaces count as no name. The save ends with a message, and the saving flag must be
    // down afterwards or the page would stay busy.
    test::runTask(blank.save("   ", "", CancellationToken()));
    EXPECT_EQ(page.messages, QStringList{"Form name is required"});
    EXPECT_FALSE(blank.isSaving());
}

// The note is built by comparing the form as it was opened with the one now stored, and it names
// only what differs. Identical forms give just the closing sentence.
TEST(FormBuilderController, ARefusedSaveSaysWhatTheOtherDeviceChanged)
{
    const FoodSafetyForm opened{.id = "f1", .name = "Delivery", .description = "Goods in", .categoryId = "c1"};
    FoodSafetyForm renamed = opened;
    renamed.name = "Deliveries";
    // Starts from the renamed form, so it differs in three ways: name, category and the active
    // switch. That is enough to show the comma as well as the final "and".
    FoodSafetyForm several = renamed;
    several.categoryId = "c2";
    // Flipped instead of set, so it differs from the opened form whatever the default is. The
    // expected text below is picked from the same value.
    several.isActive = !opened.isActive;
    const struct {
        const char* what;
        FoodSafetyForm standing;
        QString note;
    } cases[] = {
        {"nothing told apart", opened, " Save again to put your edits over it."},
        {"one change", renamed, " Changed there: its name. Save again to put your edits over it."},
        {"several", several,
         QString(" Changed there: its name, its category and %1. Save again to put your edits over it.")
             .arg(several.isActive ? "it was switched on" : "it was switched off")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormBuilderController::changedElsewhereNote(opened, c.standing), c.note) << c.what;
}

// addedField turns the add panel's state into a field, or into nothing when the panel is not
// complete enough. What was left in the panel from another type must not leak in: typed options
// are dropped for a number, and a follow-up tick is dropped for a text.
TEST(FormBuilderFields, WhatAddMakesOfThePanel)
{
    // Split at the commas this gives five parts, " Pass", " ", " Fail", "N/A" and "". Each is
    // trimmed and the two blank ones are dropped, which leaves three.
    EXPECT_EQ(splitOptions(" Pass, , Fail,N/A,"), (QStringList{"Pass", "Fail", "N/A"}));
    const struct {
        const char* name;
        PendingElement pending;
        // False where the panel yields no field: a blank label, or a repeatable row in which no
        // column has a label.
        bool made;
        std::optional<QStringList> options;
        // The shared list the options come from. With fromSuppliers set, the options typed in the
        // panel are ignored and only this source is kept.
        std::optional<QString> source;
        // The number of columns kept, or -1 when the field has no column list at all, which is not
        // the same as an empty one. Columns with a blank label are left out, so "Time" next to an
        // unnamed column gives 1.
        int columns;
        bool followUp;
    } cases[] = {
        {"dropdown", {.label = " Outcome ", .options = "Pass, , Fail,N/A,", .type = FieldType::dropdown}, true,
         QStringList{"Pass", "Fail", "N/A"}, std::nullopt, -1, false},
        {"suppliers",
         {.label = "Supplier", .options = "A, B", .type = FieldType::dropdown, .fromSuppliers = true},
         true, std::nullopt, "suppliers", -1, false},
        {"options left behind", {.label = "Count", .options = "A, B", .type = FieldType::number}, true, std::nullopt,
         std::nullopt, -1, false},
        {"blank label", {.label = "  ", .type = FieldType::text}, false, std::nullopt, std::nullopt, -1, false},
        {"no labelled column",
         {.label = "Temps", .type = FieldType::repeatableRow, .columns = {PendingColumn{" "}, PendingColumn{}}},
         false, std::nullopt, std::nullopt, -1, false},
        {"one labelled column",
         {.label = "Temps", .type = FieldType::repeatableRow,
          .columns = {PendingColumn{" Time ", FieldType::datetime}, PendingColumn{}}},
         true, std::nullopt, std::nullopt, 1, false},
        {"follow-up date", {.label = "Recheck", .type = FieldType::date, .followUp = true}, true, std::nullopt,
         std::nullopt, -1, true},
        {"follow-up left on a text", {.label = "Recheck", .type = FieldType::text, .followUp = true}, true, std::nullopt,
         std::nullopt, -1, false},
    };
    for (const auto& item : cases) {
        const std::optional<FormElement> made = addedField(item.pending);
        // An assertion that stops the test, because a mismatch here would let the lines below read
        // an empty optional.
        ASSERT_EQ(made.has_value(), item.made) << item.name;
        if (!made)
            continue;
        EXPECT_EQ(made->id.size(), 21) << item.name;
        EXPECT_EQ(made->label, item.pending.label.trimmed()) << item.name;
        EXPECT_EQ(made->options, item.options) << item.name;
        EXPECT_EQ(made->optionsSourceId, item.source) << item.name;
        EXPECT_EQ(made->rowElements ? int(made->rowElements->size()) : -1, item.columns) << item.name;
        EXPECT_EQ(made->isFollowUpDate, item.followUp) << item.name;
        // Full width is the start for added fields of the types tried here; the columns of a
        // repeatable row start compact instead, as checked below.
        EXPECT_EQ(made->widthHint, ElementWidth::full) << item.name;
    }
    // The third value of a pending column ends up as the column's required flag, and its label is
    // trimmed like a field's.
    const FormElement row = *addedField(
        {.label = "Temps", .type = FieldType::repeatableRow, .columns = {PendingColumn{" Time ", FieldType::datetime, false}}});
    EXPECT_EQ(row.rowElements->at(0).label, "Time");
    EXPECT_EQ(row.rowElements->at(0).type, FieldType::datetime);
    EXPECT_FALSE(row.rowElements->at(0).required);
    EXPECT_EQ(row.rowElements->at(0).widthHint, ElementWidth::compact);
    EXPECT_EQ(row.rowElements->at(0).id.size(), 21);

    FormElement choice = field("outcome", FieldType::dropdown, QStringList{"Pass", "Fail", "N/A"});
    choice.required = false;
    // The subtitle is put together from the type, a count of options or columns, and "optional"
    // when the field is not required. A count of one takes the singular, as in "1 column".
    EXPECT_EQ(fieldTileSubtitle(choice), "Dropdown · 3 options · optional");
    EXPECT_EQ(fieldTileSubtitle(row), "Repeatable row · 1 column");
    EXPECT_EQ(fieldTileSubtitle(field("x")), "Text");
    EXPECT_EQ(addableFieldTypes().size(), 15);
    // A linked record is not offered for adding, yet it still has a label for forms that already
    // contain one.
    EXPECT_FALSE(addableFieldTypes().contains(FieldType::entryRef));
    EXPECT_EQ(fieldTypeLabel(FieldType::entryRef), "Linked record");
}

// Starts from the state the sheet would open with for this field and applies one change to it. The
// options are held through shared pointers, so two copies of the same state share their boxes.
FieldEditState editing(const FormElement& original, std::function<void(FieldEditState&)> change)
{
    FieldEditState state = FieldEditState::of(original);
    change(state);
    return state;
}

// editedField turns the sheet's state into the changed field and a map of renamed options, or into
// nothing plus an error text. The map is what lets conditions on the field follow a rename, so it
// must hold real renames and not mere changes of place.
TEST(FieldEditRules, OptionsTheirRenamesAndMeanings)
{
    const FormElement outcome = field("outcome", FieldType::dropdown, QStringList{"Pass", "Fail", "N/A"});
    QString error;
    // Renamed and moved down one place: the box keeps its opening text.
    std::optional<FieldEdit> edit = editedField(outcome, editing(outcome, [](FieldEditState& s) {
        // Both the saved option and the rename use the trimmed text, "Passed".
        s.options[0]->text = " Passed ";
        s.options.swapItemsAt(0, 1);
        // A box with only spaces is what an added but unfilled row looks like; it is dropped from
        // the result.
        s.options.append(std::make_shared<OptionBox>(OptionBox{"   "}));
    }), &error);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->field.options, (QStringList{"Fail", "Passed", "N/A"}));
    // Place 0 held "Pass" and now holds "Fail", so comparing by place would report false renames.
    // Comparing each box with its own opening text finds just the one.
    EXPECT_EQ(edit->changedOptions, (QHash<QString, QString>{{"Pass", "Passed"}}));

    // With every box removed the old options are kept, so the dropdown is not left with nothing to
    // choose, and no rename is reported.
    edit = editedField(outcome, editing(outcome, [](FieldEditState& s) { s.options.clear(); }), &error);
    EXPECT_EQ(edit->field.options, outcome.options);
    EXPECT_TRUE(edit->changedOptions.isEmpty());

    FormElement category = field("product_category", FieldType::dropdown, QStringList{"Chilled", "Dry"});
    // Meanings are keyed by the option's text, so they have to be rebuilt whenever options change.
    category.optionMeanings = OptionMeanings{{"Chilled", "chilled"}, {"Dry", "dry"}};
    FieldEditState state = editing(category, [](FieldEditState& s) { s.options.append(std::make_shared<OptionBox>(OptionBox{"Frozen"})); });
    // "Frozen" was added without a meaning, and for this field that refuses the whole edit.
    EXPECT_FALSE(editedField(category, state, &error));
    EXPECT_EQ(error, "Pick \"Checked as\" for every option — a food safety rule reads this field");
    state.options[2]->meaning = "frozen";
    // The stray space checks that the meaning is filed under the trimmed text, "Chilled", which is
    // also how the option itself is saved.
    state.options[0]->text = "Chilled ";
    error.clear();
    edit = editedField(category, state, &error);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->field.optionMeanings,
              (OptionMeanings{{"Chilled", "chilled"}, {"Dry", "dry"}, {"Frozen", "frozen"}}));
    // Clearing the boxes brings back the old options, and their meanings have to come back with
    // them.
    edit = editedField(category, editing(category, [](FieldEditState& s) { s.options.clear(); }), &error);
    EXPECT_EQ(edit->field.optionMeanings, category.optionMeanings);

    FormElement outside = outcome;
    // Only one of three options has a meaning, yet this field's edit is not refused. Its meanings
    // are carried over untouched, even though the option "Pass" that they name is removed.
    outside.optionMeanings = OptionMeanings{{"Pass", "yes"}};
    edit = editedField(outside, editing(outside, [](FieldEditState& s) { s.options.removeFirst(); }), &error);
    EXPECT_EQ(edit->field.optionMeanings, outside.optionMeanings);

    // The options belong to a shared list, so changes to them count as no rename. That covers "B"
    // turned into "C" and also " A ", whose trimmed text already differs from the stored one.
    FormElement shared = field("supplier", FieldType::dropdown, QStringList{" A ", "B"});
    shared.optionsSourceId = "suppliers";
    edit = editedField(shared, editing(shared, [](FieldEditState& s) { s.options[1]->text = "C"; }), &error);
    EXPECT_TRUE(edit->changedOptions.isEmpty());
}

// The flags are put on types that do not take them, and the state is otherwise unchanged, so it is
// the edit itself that has to clear them. Texts of only spaces are stored as none.
TEST(FieldEditRules, FlagsOnlyWhereTheTypeTakesThemAndBlankTextsAreNone)
{
    FormElement text = field("t");
    text.isFollowUpDate = true;
    FormElement number = field("n", FieldType::number);
    number.isCorrectiveAction = true;
    QString error;
    EXPECT_FALSE(editedField(text, FieldEditState::of(text), &error)->field.isFollowUpDate);
    EXPECT_FALSE(editedField(number, FieldEditState::of(number), &error)->field.isCorrectiveAction);
    const FieldEdit blanks = *editedField(text, editing(text, [](FieldEditState& s) {
        s.hint = "  ";
        s.help = " ";
        s.label = " Temp ";
        s.width = ElementWidth::compact;
    }), &error);
    EXPECT_EQ(blanks.field.hint, std::nullopt);
    EXPECT_EQ(blanks.field.helpText, std::nullopt);
    EXPECT_EQ(blanks.field.label, "Temp");
    EXPECT_EQ(blanks.field.widthHint, ElementWidth::compact);
    // A blank label refuses the edit without a word: there is no result and the error stays empty,
    // unlike a missing meaning, which comes with a text to show.
    EXPECT_FALSE(editedField(text, editing(text, [](FieldEditState& s) { s.label = "  "; }), &error));
    EXPECT_TRUE(error.isEmpty());
}

// Goes through the same refusal as the rule test, now by way of the widgets: a Done with a meaning
// missing must show the error and leave the sheet open.
TEST(FieldEditSheet, ARuleReadFieldAsksForEveryMeaningBeforeDone)
{
    FormElement category = field("product_category", FieldType::dropdown, QStringList{"Chilled"});
    category.optionMeanings = OptionMeanings{{"Chilled", "chilled"}};
    std::optional<FieldEdit> given;
    // Counts the calls of the closing callback, so a refused Done shows as 0 and a double close
    // would show as 2.
    int closed = 0;
    FieldEditForm sheet(category, [&](std::optional<FieldEdit> edit) {
        given = std::move(edit);
        ++closed;
    });
    sheet.show();
    sheet.findChild<QPushButton*>("field-edit-add-option")->click();
    // The row for the new option is waited for, not assumed to exist as soon as the click returns.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.findChild<QLineEdit*>("field-edit-option-1") != nullptr; }));
    sheet.findChild<QLineEdit*>("field-edit-option-1")->setText("Ice cream");
    auto* meaning = sheet.findChild<QComboBox*>("field-edit-meaning-1");
    EXPECT_EQ(meaning->currentText(), "Not set");
    // The box shows a readable text while its item data holds the stored word, "chilled"; findData
    // below searches by that word.
    EXPECT_EQ(sheet.findChild<QComboBox*>("field-edit-meaning-0")->currentText(), "Chilled (5°C or colder)");
    sheet.findChild<QPushButton*>("field-edit-done")->click();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(sheet.findChild<QLabel*>("field-edit-error")->isVisible());
    meaning->setCurrentIndex(meaning->findData("frozen"));
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to have the sheet take the choice.
    emit meaning->activated(meaning->currentIndex());
    // The error goes as soon as a meaning is picked, before Done is pressed again.
    EXPECT_FALSE(sheet.findChild<QLabel*>("field-edit-error")->isVisible());
    sheet.findChild<QPushButton*>("field-edit-done")->click();
    ASSERT_EQ(closed, 1);
    EXPECT_EQ(given->field.optionMeanings, (OptionMeanings{{"Chilled", "chilled"}, {"Ice cream", "frozen"}}));
}

// Compares widget pointers to show that rows are kept and moved, not built anew. A rebuilt row
// would lose the cursor and focus of whoever is typing in it.
TEST(FieldEditSheet, AnOptionKeepsItsRowAndTextWhileOthersComeMoveAndGo)
{
    FieldEditForm sheet(field("outcome", FieldType::dropdown, QStringList{"Pass", "Fail"}),
                        [](std::optional<FieldEdit>) {});
    sheet.show();
    // Finds a row by its present place. Object names follow the place while a pointer follows the
    // option, so comparing the two shows where an option went.
    const auto box = [&](int at) {
        return sheet.findChild<QLineEdit*>(QStringLiteral("field-edit-option-%1").arg(at));
    };
    QLineEdit* pass = box(0);
    QLineEdit* fail = box(1);
    pass->setText("Passed");
    sheet.findChild<QPushButton*>("field-edit-add-option")->click();
    // Lets pending events run before the rows are looked at, as the sheet may finish its changes
    // from the event loop.
    QApplication::processEvents();
    EXPECT_EQ(box(0), pass);
    EXPECT_EQ(box(1), fail);
    ASSERT_NE(box(2), nullptr);
    EXPECT_EQ(pass->text(), "Passed");

    // Moved down, the row goes with its option and takes the names of its new place.
    sheet.findChild<QToolButton*>("field-edit-option-down-0")->click();
    QApplication::processEvents();
    EXPECT_EQ(box(0), fail);
    EXPECT_EQ(box(1), pass);
    // The arrows go by the row's new place: the first row cannot go up, the second can.
    EXPECT_FALSE(sheet.findChild<QToolButton*>("field-edit-option-up-0")->isEnabled());
    EXPECT_TRUE(sheet.findChild<QToolButton*>("field-edit-option-up-1")->isEnabled());
    EXPECT_EQ(pass->accessibleName(), "Option 2");

    // Row 0 is now "Fail", since the move above swapped the two. Removing it leaves "Passed" and
    // the added blank row, which becomes row 1 and so the last.
    sheet.findChild<QToolButton*>("field-edit-option-remove-0")->click();
    QApplication::processEvents();
    EXPECT_EQ(box(0), pass);
    EXPECT_EQ(box(2), nullptr);
    EXPECT_FALSE(sheet.findChild<QToolButton*>("field-edit-option-down-1")->isEnabled());
    QStringList held;
    for (const auto& option : sheet.state().options)
        held.append(option->text);
    // The sheet's state still holds the blank option; blanks are dropped only when the edit is
    // made from the state.
    EXPECT_EQ(held, (QStringList{"Passed", ""}));
}

// Builds a recurring reminder of site "s1". The forms go in through withTargetForms, which returns
// a new task and leaves the one it is called on alone.
ScheduledTask reminder(QString id, ScheduledRecurrence recurrence, QString title, QList<TaskForm> forms)
{
    ScheduledTask task{.id = id, .siteId = "s1", .title = title, .dueAt = "2025-04-08T09", .recurrence = recurrence};
    return task.withTargetForms(forms);
}

// The list leaves out a task without recurrence and a summary report, even a daily one. The rest
// is ordered by recurrence first, daily before weekly, and then by title: "z daily" leads despite
// its title, and "A weekly" comes before "b weekly".
TEST(FormSchedules, WhichRemindersShowInWhatOrderAndWhatATickWrites)
{
    ScheduledTask oneOff{.id = "once", .siteId = "s1", .title = "Once", .dueAt = "2025-04-08T09"};
    ScheduledTask summary = reminder("sum", ScheduledRecurrence::daily, "Summary", {});
    summary.type = ScheduledTaskType::summaryReport;
    const QList<ScheduledTask> shown = formReminderSchedules(
        {reminder("w1", ScheduledRecurrence::weekly, "b weekly", {}), oneOff, summary,
         reminder("w2", ScheduledRecurrence::weekly, "A weekly", {}), reminder("d", ScheduledRecurrence::daily, "z daily", {})});
    QStringList ids;
    for (const ScheduledTask& task : shown)
        ids.append(task.id);
    EXPECT_EQ(ids, (QStringList{"d", "w2", "w1"}));

    const ScheduledTask two = reminder("w", ScheduledRecurrence::weekly, "Weekly", {{"f1", "Cooling"}, {"f2", "Fridge"}});
    EXPECT_EQ(scheduleRowSubtitle(two), "Weekly · 2 forms");
    // A newly ticked form goes to the end of the list, and the forms already there keep their
    // order.
    EXPECT_EQ(toggledTargets(two, "f3", "Pest", true), (QList<TaskForm>{{"f1", "Cooling"}, {"f2", "Fridge"}, {"f3", "Pest"}}));
    EXPECT_EQ(toggledTargets(two, "f1", "Cooling", false), (QList<TaskForm>{{"f2", "Fridge"}}));
    // No value means there is nothing to write. Here the form is already ticked, so its state
    // would not change.
    EXPECT_EQ(toggledTargets(two, "f1", "Cooling", true), std::nullopt);
    const ScheduledTask only = reminder("o", ScheduledRecurrence::monthly, "Monthly", {{"f1", "Cooling"}});
    EXPECT_EQ(scheduleRowSubtitle(only), "Monthly · 1 form");
    // Unticking the last form gives no value either, so that a reminder is not written with an
    // empty list of forms.
    EXPECT_EQ(toggledTargets(only, "f1", "Cooling", false), std::nullopt);

    // The older single-form keys read as ticked; a tick writes the list and drops them.
    ScheduledTask legacy = reminder("l", ScheduledRecurrence::daily, "Legacy", {});
    legacy.payload = QJsonObject{{"targetFormId", "f1"}, {"targetFormName", "Cooling"}};
    ASSERT_EQ(legacy.targetForms(), (QList<TaskForm>{{"f1", "Cooling"}}));
    // The form from the older keys becomes the first entry of the new list, so ticking "f2" leaves
    // two forms rather than replacing "f1".
    const ScheduledTask written = legacy.withTargetForms(*toggledTargets(legacy, "f2", "Fridge", true));
    EXPECT_FALSE(written.payload.contains("targetFormId"));
    EXPECT_EQ(written.payload.value("targetForms").toArray().size(), 2);
}

// ---- the page over DynamoDB Local ----

// The account's suppliers as the inventory gives them: the archived one is left out there.
class TwoSuppliers : public FormSupplierList {
public:
    QStringList loadedNames() const override { return {"Fresh Co", "Dairy Co"}; }
};

// Fixture for the whole page. The page is made with the window as its parent, and Qt deletes
// children with their parent, so the pointer kept here does not own it. A test that swaps the
// device does so before open(), because the page is handed the container at that moment.
class FormBuilder : public test::BuilderPage {
protected:
    // A form of the site as stored, with its times.
    void store(FoodSafetyForm form)
    {
        // Both times come from the device's clock, which the test controls, so stored times do not
        // depend on when the test runs.
        form.createdAt = form.updatedAt = device->clock.now();
        test::runTask(forms().saveForm(form));
        // Drops what the provider holds, so that a page opened next reads the form just written.
        container().invalidate(formsProvider);
    }

    FormBuilderScreen* screen = nullptr;

    // Opens the page and returns once its load is over, whether it ended with a form or an error.
    // A failed assertion leaves only this helper, not the test that called it.
    void open(std::optional<QString> formId = std::nullopt, std::optional<QString> templateId = std::nullopt)
    {
        screen = new FormBuilderScreen(container(), {}, std::move(formId), std::move(templateId), &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->loading(); }));
    }
    template <typename T>
    T* in(const QString& name)
    {
        return shown<T>(name);
    }
    // Reads the raw stored items instead of going through the repository, so a test can also check
    // that a key is missing altogether.
    QList<QJsonObject> storedForms() { return test::siteItemsUnder(table, "FORM#"); }
    // Adds a field through a section card's inline panel.
    void addThroughPanel(const QString& sectionId, const QString& label, FieldType type, const QString& options = {})
    {
        in<QPushButton>("builder-add-field-" + sectionId)->click();
        auto* panel = in<QWidget>("builder-add-panel");
        ASSERT_NE(panel, nullptr);
        panel->findChild<QLineEdit*>("builder-add-label")->setText(label);
        auto* type_ = panel->findChild<QComboBox*>("builder-add-type");
        // The items carry the enum value as an int, so the type is found by value and not by its
        // place or text.
        type_->setCurrentIndex(type_->findData(static_cast<int>(type)));
        // Sent by hand because setCurrentIndex alone does not raise activated.
        emit type_->activated(type_->currentIndex());
        // The options box is looked up only when there are options to type, as other types may not
        // show one.
        if (!options.isEmpty())
            in<QLineEdit>("builder-add-options")->setText(options);
        in<QPushButton>("builder-add-confirm")->click();
        // The panel has to be gone before the caller goes on, or a later lookup could find the old
        // one.
        ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>("builder-add-panel") == nullptr; }));
    }
};

// First tries a save without a name, then fills the page in and follows the ids and texts through
// to the stored item.
TEST_F(FormBuilder, ANewFormIsWrittenWithFreshIdsOnSave)
{
    open();
    QSignalSpy done(screen, &FormBuilderScreen::finished);
    EXPECT_NE(in<QLabel>("builder-no-sections"), nullptr);
    in<QPushButton>("builder-save")->click();
    EXPECT_TRUE(snackReads("Form name is required"));

    screen->nameBox()->setText("  Cooling Log ");
    in<QPushButton>("builder-add-section")->click();
    ASSERT_EQ(screen->draft().sections.size(), 1);
    const QString sectionId = screen->draft().sections[0].id;
    // The section has its id from the moment it is added. The widgets are named by it, and the
    // stored section must carry the same one.
    EXPECT_EQ(sectionId.size(), 21);
    in<QLineEdit>("builder-section-title-" + sectionId)->setText("Checks");
    addThroughPanel(sectionId, "Outcome", FieldType::dropdown, "Pass, , Fail,N/A,");
    const FormElement added = screen->draft().sections[0].fields[0];
    EXPECT_EQ(in<QLabel>("builder-field-subtitle-" + added.id)->text(), "Dropdown · 3 options");

    in<QPushButton>("builder-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }));
    EXPECT_TRUE(snackReads("Form created"));
    const QList<QJsonObject> forms = storedForms();
    ASSERT_EQ(forms.size(), 1);
    const QJsonObject form = forms[0];
    EXPECT_EQ(form.value("id").toString().size(), 21);
    EXPECT_EQ(form.value("name").toString(), "Cooling Log");
    // An empty description leaves the key out; it is not written as an empty string.
    EXPECT_FALSE(form.contains("description"));
    const QJsonObject section = form.value("sections").toArray().at(0).toObject();
    EXPECT_EQ(section.value("id").toString(), sectionId);
    EXPECT_EQ(section.value("title").toString(), "Checks");
    const QJsonObject element = section.value("elements").toArray().at(0).toObject();
    EXPECT_EQ(element.value("id").toString().size(), 21);
    EXPECT_EQ(element.value("options").toArray(), (QJsonArray{"Pass", "Fail", "N/A"}));
}

// A failed save must leave the page usable: message shown, saving flag down, no finished signal,
// and name and sections still there for another try.
TEST_F(FormBuilder, AFailedSaveSaysSoAndKeepsTheEdits)
{
    open();
    QSignalSpy done(screen, &FormBuilderScreen::finished);
    screen->nameBox()->setText("Cooling Log");
    screen->addSection();
    // Cut only after the page has opened, so that the save fails and not the load.
    device->relay.cut();
    in<QPushButton>("builder-save")->click();
    // True straight after the click, before any answer can have come.
    EXPECT_TRUE(screen->saving());
    SnackBar* failed = nullptr;
    // Only the start of the message is compared, since the rest depends on the error. The failure
    // shows once the request has given up, hence a limit of thirty seconds for this wait.
    ASSERT_TRUE(test::waitUntil([&] {
        for (SnackBar* bar : window.findChildren<SnackBar*>())
            if (bar->text().startsWith("Save failed: "))
                failed = bar;
        return failed != nullptr;
    }, std::chrono::seconds(30)));
    EXPECT_EQ(failed->tone(), SnackBar::Tone::danger);
    EXPECT_FALSE(screen->saving());
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(screen->nameBox()->text(), "Cooling Log");
    EXPECT_EQ(screen->draft().sections.size(), 1);
    device->relay.restore();
    EXPECT_TRUE(storedForms().isEmpty());
}

// Saves the template untouched, so the notes section has to pass through the draft and back with
// its flag, help text and fields.
TEST_F(FormBuilder, AFormFromTheCleaningTemplateKeepsItsOptionalNotesSection)
{
    open(std::nullopt, QStringLiteral("tpl_cleaning_v1"));
    QSignalSpy done(screen, &FormBuilderScreen::finished);
    EXPECT_EQ(screen->nameBox()->text(), "Cleaning & Maintenance Record");
    in<QPushButton>("builder-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }));
    const QList<QJsonObject> forms = storedForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0].value("examplesSourceId").toString(), "tpl_cleaning_v1");
    EXPECT_FALSE(forms[0].contains("categoryId"));
    const FoodSafetyForm saved = FoodSafetyForm::fromJson(forms[0], device->clock.timeZone());
    // Taken from the template itself instead of being spelled out, so the test follows changes to
    // the template's texts.
    FormSection templateNotes;
    for (const FormSection& section : ExampleForms::cleaning().sections)
        if (section.id == "notes_section")
            templateNotes = section;
    // Guards the test: if the section were missing or not optional in the template, the
    // comparisons below would prove little.
    ASSERT_TRUE(templateNotes.optional);
    // Without this flag the loop would pass silently when the saved form has no such section.
    bool found = false;
    for (const FormSection& section : saved.sections)
        if (section.id == "notes_section") {
            found = true;
            EXPECT_TRUE(section.optional);
            EXPECT_EQ(section.helpText, templateNotes.helpText);
            EXPECT_EQ(section.elements, templateNotes.elements);
        }
    EXPECT_TRUE(found);
}

TEST_F(FormBuilder, AnUnknownFormIdShowsOnlyTheMessage)
{
    open(QStringLiteral("nope"));
    EXPECT_EQ(screen->errorText(), "Form not found.");
    EXPECT_EQ(in<QLabel>("builder-error")->text(), "Form not found.");
}

// The stored option "Old Co" is out of date on purpose. Nobody touches the field during the test,
// yet the save must write the suppliers as they are now.
TEST_F(FormBuilder, EditingAStoredFormKeepsItsIdAndSuppliersFillItsSupplierList)
{
    test::runTask(forms().saveCategory(
        {.id = "c1", .siteId = "s1", .name = "Opening Checks", .createdAt = device->clock.now(), .updatedAt = device->clock.now()}));
    FormElement supplier = field("supplier", FieldType::dropdown, QStringList{"Old Co"});
    supplier.optionsSourceId = "suppliers";
    const FoodSafetyForm stored{.id = "f1", .siteId = "s1", .name = "Delivery", .description = "Goods in",
                                .sections = {FormSection{"s", "Arrival", {}, false, {supplier}}},
                                .categoryId = "c1"};
    // Written through the first device; the one made below works on the same table and finds it
    // there.
    store(stored);
    std::vector<Override> extra{formSupplierListProvider.overrideWith(
        [](Ref&) { return std::shared_ptr<FormSupplierList>(std::make_shared<TwoSuppliers>()); })};
    // The replacement carries the override, so it has to be in place before open() hands its
    // container to the page.
    device = std::make_unique<test::FoodSafetyDevice>(table, "s1", "u1", std::move(extra));
    open(QStringLiteral("f1"));
    QSignalSpy done(screen, &FormBuilderScreen::finished);
    EXPECT_EQ(screen->categoryId(), "c1");
    // The category's id is known as soon as the form is loaded, but its name comes with the list
    // of categories, so the name is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return in<QComboBox>("builder-category")->currentText() == "Opening Checks"; }));
    // "Uncategorised" and an emptied description are stored as none.
    auto* category = in<QComboBox>("builder-category");
    category->setCurrentIndex(0);
    emit category->activated(0);
    in<QPlainTextEdit>("builder-description")->setPlainText("  ");
    in<QPushButton>("builder-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }));
    EXPECT_TRUE(snackReads("Form saved"));
    const QList<QJsonObject> items = storedForms();
    ASSERT_EQ(items.size(), 1);
    const FoodSafetyForm saved = FoodSafetyForm::fromJson(items[0], device->clock.timeZone());
    EXPECT_EQ(saved.id, "f1");
    EXPECT_EQ(saved.description, std::nullopt);
    EXPECT_EQ(saved.categoryId, std::nullopt);
    // The list from the overridden provider replaced the stored options entirely.
    EXPECT_EQ(saved.sections[0].elements[0].options, (QStringList{"Fresh Co", "Dairy Co"}));
}

// Two devices edit one form. The first save is refused because the stored form is no longer the
// one that was opened; the second goes through because the user has now been told.
TEST_F(FormBuilder, ASaveOverAFormAnotherDeviceChangedIsRefusedSaysWhatChangedAndLandsWhenPressedAgain)
{
    store(FoodSafetyForm{.id = "f1",
                         .siteId = "s1",
                         .name = "Delivery",
                         .description = "Goods in",
                         .sections = {FormSection{"s", "Arrival"}}});
    open(QStringLiteral("f1"));
    QSignalSpy done(screen, &FormBuilderScreen::finished);

    // Another device renames the form after this page read it.
    test::FoodSafetyDevice other(table, "s1", "u2");
    // Sixty seconds ahead, so the rename carries a later time than the version this page read.
    other.clock.setNow(device->clock.now().addSecs(60));
    // The other device reads the form first and then changes only its name, so its own save lands
    // over the current version.
    const std::optional<FoodSafetyForm> theirs = test::runTask(other.remote().getFormForSite("s1", "f1"));
    ASSERT_TRUE(theirs);
    test::runTask(other.container->read(formServiceProvider).saveForm(theirs->copyWith({.name = "Deliveries in"})));

    // Only the description is changed here, but the page still holds the old name "Delivery",
    // which matters for the second press.
    in<QPlainTextEdit>("builder-description")->setPlainText("Goods in at the back door");
    in<QPushButton>("builder-save")->click();
    // The message calls the form by the name it has now, not by the one on this page, and lists
    // just the name as changed there.
    EXPECT_TRUE(snackReads("Save failed: \"Deliveries in\" was changed on another device since it was opened, so "
                           "nothing was saved. Changed there: its name. Save again to put your edits over it."));
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(screen->saving());
    FoodSafetyForm stored = FoodSafetyForm::fromJson(storedForms().at(0), device->clock.timeZone());
    EXPECT_EQ(stored.name, "Deliveries in");
    EXPECT_EQ(stored.description, "Goods in");

    // Told, the manager's second press puts the page over what now stands.
    in<QPushButton>("builder-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }));
    stored = FoodSafetyForm::fromJson(storedForms().at(0), device->clock.timeZone());
    // The second press writes the whole page and merges nothing, so the other device's new name is
    // replaced too.
    EXPECT_EQ(stored.name, "Delivery");
    EXPECT_EQ(stored.description, "Goods in at the back door");
}

// From the page's side a save can fail although it is not known what became of the write. Pressing
// save again must then end with one form, not two.
TEST_F(FormBuilder, ANewFormWhoseAnswerWasLostIsWrittenOnceWhenSavedAgain)
{
    test::HttpRelay wire{table.endpoint()};
    // The device reaches the table through this test's own relay, so that a single answer can be
    // changed on its way back.
    device = std::make_unique<test::FoodSafetyDevice>(wire.url(), table);
    device->clock.setNow(QDateTime(QDate(2025, 4, 7), QTime(9, 0), QTimeZone("Pacific/Auckland")));
    // Shared with the handler, which the relay keeps and calls later, and read by the test to see
    // whether the answer was swapped yet.
    const auto lost = std::make_shared<int>(0);
    wire.answerWith([lost](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Matches the first write of a form and nothing else: the counter lets later writes pass,
        // and reads or writes of other items do not fit the two text checks.
        if (*lost == 0 && request.header("X-Amz-Target").endsWith(".PutItem") && request.body.contains("FORM#")) {
            ++*lost;
            return test::HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError"})"};
        }
        // No value means the relay does not step in, and the request is served as usual.
        return std::nullopt;
    });
    open();
    QSignalSpy done(screen, &FormBuilderScreen::finished);
    screen->nameBox()->setText("Cooling Log");
    screen->addSection();
    in<QPushButton>("builder-save")->click();
    // Both parts are needed: the swap must have happened, and the page must have finished dealing
    // with it before save can be pressed again.
    ASSERT_TRUE(test::waitUntil([&] { return *lost == 1 && !screen->saving(); }, std::chrono::seconds(30)));
    ASSERT_EQ(done.count(), 0) << "the lost answer reads as a failure";

    // The second press comes at a later time, so the two attempts cannot be matched by equal
    // times. What ties them together is the id kept from the first press.
    device->clock.advance(std::chrono::seconds(5));
    in<QPushButton>("builder-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return done.count() == 1; }, std::chrono::seconds(30)));
    const QList<QJsonObject> forms = storedForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0].value("name").toString(), "Cooling Log");
    // Its screens go before the device and its relay.
    delete screen;
    // Cleared so that nothing reaches for the deleted page.
    screen = nullptr;
    // Lets the relay finish the requests it has taken before it goes out of scope at the end of
    // the test. The result is not checked, as this is only tidying up.
    test::waitUntil([&] { return wire.answered() >= wire.requests().size(); });
}

// A new category is compared by trimmed name without regard to case, so " opening checks " picks
// the stored "Opening Checks" and creates nothing.
TEST_F(FormBuilder, ANewCategoryOfAnotherCaseChoosesTheOneThere)
{
    test::runTask(forms().saveCategory(
        {.id = "c1", .siteId = "s1", .name = "Opening Checks", .createdAt = device->clock.now(), .updatedAt = device->clock.now()}));
    open();
    // One stored category and two entries of the box's own make three, so this count shows that
    // the categories have arrived. The name check needs them to find a match.
    ASSERT_TRUE(test::waitUntil([&] { return in<QComboBox>("builder-category")->count() == 3; }));
    screen->promptNewCategory();
    auto* dialog = in<QDialog>("builder-new-category");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("builder-new-category-name")->setText(" opening checks ");
    dialog->findChild<QPushButton*>("builder-new-category-create")->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->categoryId() == QStringLiteral("c1"); }));
    EXPECT_EQ(in<QComboBox>("builder-category")->currentText(), "Opening Checks");
    // Read from storage, since a duplicate might not be noticeable in the box alone.
    EXPECT_EQ(test::runTask(forms().getCategoriesForSite("s1")).size(), 1);

    screen->promptNewCategory();
    // Looked up again because the earlier pointer belongs to the first prompt's dialog.
    dialog = in<QDialog>("builder-new-category");
    dialog->findChild<QLineEdit*>("builder-new-category-name")->setText("Closing");
    dialog->findChild<QPushButton*>("builder-new-category-create")->click();
    ASSERT_TRUE(test::waitUntil([&] { return in<QComboBox>("builder-category")->currentText() == "Closing"; }));
    // A name that matches nothing gives a category with a new, generated id, and the page chooses
    // it at once.
    EXPECT_EQ(screen->categoryId()->size(), 21);
}

// Joins the pieces tested apart above: the sheet reports "Fail" as renamed to "Failed", and the
// page passes that on to the condition of the field "why".
TEST_F(FormBuilder, TheFieldSheetRenamesAnOptionAndTheConditionsFollow)
{
    FormElement why = field("why");
    why.conditionFieldId = "outcome";
    why.conditionValue = "Fail";
    store(FoodSafetyForm{
        .id = "f1", .siteId = "s1", .name = "Cooling",
        .sections = {FormSection{"s", "One", {}, false,
                                 {field("outcome", FieldType::dropdown, QStringList{"Pass", "Fail"}), why}},
                     FormSection{"t", ""}}});
    open(QStringLiteral("f1"));
    auto* menuButton = in<QToolButton>("builder-field-menu-outcome");
    ASSERT_NE(menuButton, nullptr);
    QStringList entries;
    for (QAction* action : menuButton->menu()->actions())
        if (!action->isSeparator())
            entries.append(action->text());
    // The second section has a blank title and appears under the menu's text for that case. "Move
    // up" is listed even for the first field of the form.
    EXPECT_EQ(entries, (QStringList{"Edit field", "Move up", "Move down", "Move to “Untitled section”", "Delete field"}));

    // The field's tile opens the sheet when a mouse button is released over it, so sending that
    // one event is enough. sendEvent delivers it before returning.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.findChild<QWidget*>("builder-field-outcome"), &release);
    auto* sheet = in<QWidget>("field-edit-sheet");
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit*>("field-edit-option-1")->setText("Failed");
    sheet->findChild<QPushButton*>("field-edit-done")->click();
    // Checked in the draft; nothing has been saved at this point.
    ASSERT_TRUE(test::waitUntil([&] { return screen->draft().sections[0].fields[1].conditionValue == QStringLiteral("Failed"); }));
    EXPECT_EQ(screen->draft().sections[0].fields[0].options, (QStringList{"Pass", "Failed"}));
}

// Looks at the smallest cases: one section, one field without a label, and one column.
TEST_F(FormBuilder, AOneSectionFormsMenuAFieldWithoutALabelAndTheLastColumn)
{
    store(FoodSafetyForm{.id = "f1", .siteId = "s1", .name = "Notes",
                         .sections = {FormSection{"s", "Only", {}, false, {FormElement{.id = "bare", .label = ""}}}}});
    open(QStringLiteral("f1"));
    EXPECT_EQ(in<QLabel>("builder-field-title-bare")->text(), "(no label)");
    EXPECT_EQ(in<QLabel>("builder-field-subtitle-bare")->text(), "Text");
    QStringList entries;
    // Separators are recorded as "-" here, to show that the menu without any "Move to" entry has a
    // single one and not two in a row.
    for (QAction* action : in<QToolButton>("builder-field-menu-bare")->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"Edit field", "Move up", "Move down", "-", "Delete field"}));

    in<QPushButton>("builder-add-field-s")->click();
    auto* type = in<QComboBox>("builder-add-type");
    type->setCurrentIndex(type->findData(static_cast<int>(FieldType::repeatableRow)));
    emit type->activated(type->currentIndex());
    ASSERT_NE(in<QToolButton>("builder-column-remove-0"), nullptr);
    // The only column cannot be removed, so a repeatable row has at least one to fill in. Adding a
    // second unlocks the button on the first.
    EXPECT_FALSE(in<QToolButton>("builder-column-remove-0")->isEnabled());
    in<QPushButton>("builder-add-column")->click();
    ASSERT_NE(in<QToolButton>("builder-column-remove-1"), nullptr);
    EXPECT_TRUE(in<QToolButton>("builder-column-remove-0")->isEnabled());
}

// Checks that the page updates its widgets in place. Adding a field to "t" must not rebuild the
// card of "s", and changing the type in the panel must not throw away what was typed for the
// earlier type.
TEST_F(FormBuilder, ASectionKeepsItsCardWhileAnotherChangesAndThePanelKeepsWhatWasTyped)
{
    store(FoodSafetyForm{.id = "f1",
                         .siteId = "s1",
                         .name = "Two",
                         .sections = {FormSection{"s", "One", {}, false, {field("a1")}}, FormSection{"t", "Two"}}});
    open(QStringLiteral("f1"));
    // Remembered before the change, to be compared with what the same names find afterwards.
    QWidget* one = in<QWidget>("builder-section-s");
    QLineEdit* title = in<QLineEdit>("builder-section-title-s");
    addThroughPanel("t", "Probe", FieldType::temperature);
    ASSERT_NE(in<QWidget>("builder-field-title-" + screen->draft().sections[1].fields[0].id), nullptr);
    EXPECT_EQ(window.findChild<QWidget*>("builder-section-s"), one);
    EXPECT_EQ(window.findChild<QLineEdit*>("builder-section-title-s"), title);

    // A type chosen and left again keeps the label and the columns typed in the panel.
    in<QPushButton>("builder-add-field-s")->click();
    in<QLineEdit>("builder-add-label")->setText("Cooling");
    auto* type = in<QComboBox>("builder-add-type");
    const auto choose = [&](FieldType chosen) {
        type->setCurrentIndex(type->findData(static_cast<int>(chosen)));
        emit type->activated(type->currentIndex());
    };
    choose(FieldType::repeatableRow);
    in<QLineEdit>("builder-column-label-0")->setText("Time");
    QWidget* first = in<QWidget>("builder-column-0");
    in<QPushButton>("builder-add-column")->click();
    ASSERT_NE(in<QWidget>("builder-column-1"), nullptr);
    EXPECT_EQ(window.findChild<QWidget*>("builder-column-0"), first);
    choose(FieldType::text);
    // The column is still found but hidden. Keeping the widget is what brings "Time" back when the
    // type is chosen again.
    EXPECT_FALSE(window.findChild<QWidget*>("builder-column-0")->isVisible());
    choose(FieldType::repeatableRow);
    EXPECT_EQ(in<QLineEdit>("builder-column-label-0")->text(), "Time");
    EXPECT_EQ(in<QLineEdit>("builder-add-label")->text(), "Cooling");
    in<QToolButton>("builder-column-remove-0")->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>("builder-column-1") == nullptr; }));
    // Column 0, which held "Time", was removed; the unnamed second column moved into its place and
    // took its name, so the label now reads as empty.
    EXPECT_EQ(in<QLineEdit>("builder-column-label-0")->text(), "");
    EXPECT_FALSE(in<QToolButton>("builder-column-remove-0")->isEnabled());
}

class FormBuilderLooks : public FormBuilder, public testing::WithParamInterface<test::Look> {};

// Runs once for each look and compares the whole page with a stored picture, after checking that
// no text is cut at the right edge.
TEST_P(FormBuilderLooks, ASectionAndItsFields)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    lookOf(theme, preset, dark, width, 1100);
    FormElement temp = field("temp", FieldType::temperature);
    temp.label = "Core temperature";
    FormElement outcome = field("outcome", FieldType::dropdown, QStringList{"Pass", "Fail", "N/A"});
    outcome.label = "Outcome";
    // One field is made optional so that the longer subtitle, with count and "optional", is part
    // of the picture.
    outcome.required = false;
    FormElement photo = field("photo", FieldType::image);
    photo.label = "Photo of the probe";
    store(FoodSafetyForm{
        .id = "f1", .siteId = "s1", .name = "Cooling Log", .description = "Two-stage cooling of cooked food",
        .sections = {FormSection{"s", "Cooling checks", {}, false, {temp, outcome, photo}}}});
    open(QStringLiteral("f1"));
    EXPECT_EQ(in<QLabel>("builder-field-subtitle-outcome")->text(), "Dropdown · 3 options · optional");
    EXPECT_EQ(in<QLabel>("builder-field-title-temp")->text(), "Core temperature");
    // The schedules load on their own after the form, so their empty note is waited for; otherwise
    // the picture could catch them still loading.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>("schedules-none") != nullptr; }));
    EXPECT_TRUE(test::cutAtTheRight(*screen).isEmpty()) << test::cutAtTheRight(*screen).join(", ").toStdString();
    test::expectScreenshot(*screen, QStringLiteral("fs_builder_%1_%2").arg(QLatin1String(preset)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Presets, FormBuilderLooks, test::fourLooks(), test::lookName);

// ---- schedules of a form ----

class FormSchedulesPage : public test::BuilderPage {
protected:
    FormSchedulesSection* section = nullptr;
    // Read from the container at each call, so it follows the device that SetUp puts in place.
    ScheduledTaskRepository& tasks() { return container().read(scheduledTaskRepositoryProvider); }

    // The table behind a relay, so a test can hold the saves' writes.
    test::HttpRelay wire{table.endpoint()};

    void SetUp() override
    {
        // The device is replaced before the base SetUp and before the first save, so that they all
        // work through the relay.
        device = std::make_unique<test::FoodSafetyDevice>(wire.url(), table);
        BuilderPage::SetUp();
        // "t1" and "t2" belong to another form, while "t3" belongs only to "f1", the form that
        // open() shows by default. So "t3" alone starts ticked, and it has no other form to fall
        // back on.
        test::runTask(tasks().saveTask(reminder("t1", ScheduledRecurrence::daily, "Morning", {{"f0", "Fridge"}})));
        test::runTask(tasks().saveTask(reminder("t2", ScheduledRecurrence::weekly, "Weekly clean", {{"f0", "Fridge"}})));
        test::runTask(tasks().saveTask(reminder("t3", ScheduledRecurrence::monthly, "Monthly", {{"f1", "Cooling"}})));
    }
    // The name is handed over as a function, so the section asks for what is typed at the time of
    // a tick. The spaces around it check that it is trimmed before it is stored.
    void open(std::optional<QString> formId = QStringLiteral("f1"))
    {
        section = new FormSchedulesSection(container(), std::move(formId), [] { return QStringLiteral(" Cooling log "); },
                                           &window);
        section->resize(600, 400);
        section->show();
    }
    std::optional<ScheduledTask> stored(const QString& id) { return test::runTask(tasks().fetchTask("s1", id)); }
    QCheckBox* tick(const QString& id) { return shown<QCheckBox>("schedule-tick-" + id); }
};

// Without an id there is nothing a reminder could point at, so there are no ticks and no button
// for a new schedule.
TEST_F(FormSchedulesPage, AFormNotYetSavedShowsOnlyTheNote)
{
    open(std::nullopt);
    EXPECT_NE(shown<QWidget>("schedules-save-first"), nullptr);
    // Searched without a name, so a tick box of any kind would fail this.
    EXPECT_EQ(window.findChild<QCheckBox*>(), nullptr);
    EXPECT_EQ(window.findChild<QPushButton*>("schedules-new"), nullptr);
}

// Each row saves on its own. The second tick must neither wait for the first nor be swallowed by
// it, and each row shows its own saving mark.
TEST_F(FormSchedulesPage, TickingTwoRemindersQuicklySavesBoth)
{
    open();
    ASSERT_NE(tick("t2"), nullptr);
    EXPECT_FALSE(tick("t1")->isChecked());
    EXPECT_TRUE(tick("t3")->isChecked());
    // The one form counted is "f0"; this form is not among the reminder's targets yet.
    EXPECT_EQ(shown<QLabel>("schedule-subtitle-t2")->text(), "Weekly · 1 form");
    // Both writes held: the second tick lands while the first save is out.
    wire.holdWhen([](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".PutItem");
    });
    tick("t1")->click();
    tick("t2")->click();
    // Two writes held at once prove that both saves are really under way together.
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 2; }));
    EXPECT_TRUE(section->saving("t1"));
    EXPECT_TRUE(section->saving("t2"));
    EXPECT_NE(shown<QWidget>("schedule-saving-t1"), nullptr);
    EXPECT_NE(shown<QWidget>("schedule-saving-t2"), nullptr);
    // The rule is lifted before the held writes are let go, so that later writes are not caught by
    // it.
    wire.holdWhen({});
    wire.release();
    ASSERT_TRUE(test::waitUntil([&] { return !section->saving("t1") && !section->saving("t2"); }));
    // No site forms are loaded here: the name typed on the page.
    for (const char* id : {"t1", "t2"})
        EXPECT_EQ(stored(QString::fromLatin1(id))->targetForms(), (QList<TaskForm>{{"f0", "Fridge"}, {"f1", "Cooling log"}}))
            << id;
    // Waited for separately, as the ticks may settle a little after the saving marks are gone.
    ASSERT_TRUE(test::waitUntil([&] { return tick("t1")->isChecked() && tick("t2")->isChecked(); }));
}

// The click alone already flips the box, so the page has to put the tick back as well as refuse
// the write.
TEST_F(FormSchedulesPage, UntickingTheOnlyFormOfAReminderLeavesItAsItWas)
{
    open();
    ASSERT_NE(tick("t3"), nullptr);
    tick("t3")->click();
    EXPECT_TRUE(snackReads("“Monthly” would have no forms left. Cancel the schedule from Scheduling instead."));
    EXPECT_TRUE(tick("t3")->isChecked());
    EXPECT_EQ(stored("t3")->targetForms(), (QList<TaskForm>{{"f1", "Cooling"}}));
}

// The rows still show the reminders as they were when the page opened. A tick must be applied to
// the task as it is stored now, or it would undo what the other device did.
TEST_F(FormSchedulesPage, AReminderMovedOnOrCancelledElsewhereIsNotPutBack)
{
    open();
    ASSERT_NE(tick("t1"), nullptr);
    // Another device sends the morning reminder (its due time moves on) and cancels the weekly one.
    ScheduledTask sent = *stored("t1");
    // A day later than the due time in the copy that the open page holds.
    sent.dueAt = "2025-04-09T09";
    test::runTask(tasks().saveTask(sent));
    test::runTask(tasks().cancelTask(*stored("t2")));
    tick("t1")->click();
    tick("t2")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !section->saving("t1") && !section->saving("t2"); }));
    // The later due time stands although the row was ticked from an older copy, and the tick
    // itself still lands, making two forms.
    EXPECT_EQ(stored("t1")->dueAt, "2025-04-09T09");
    EXPECT_EQ(stored("t1")->targetForms().size(), 2);
    EXPECT_EQ(stored("t2")->status, ScheduledTaskStatus::cancelled);
    // For the cancelled reminder the tick is not written at all: still cancelled, still one form.
    EXPECT_EQ(stored("t2")->targetForms().size(), 1);
}

// After a failure the row must stop saving, so that it can be ticked again, and the stored
// reminder must be unchanged.
TEST_F(FormSchedulesPage, AFailedSaveSaysSoAndTheRowWorksAgain)
{
    open();
    ASSERT_NE(tick("t1"), nullptr);
    // Cut after the rows are shown, so that the tick's save is what fails.
    device->relay.cut();
    tick("t1")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        for (const SnackBar* bar : window.findChildren<SnackBar*>())
            if (bar->text().startsWith("Could not update schedule: "))
                return true;
        return false;
    }, std::chrono::seconds(30)));
    EXPECT_FALSE(section->saving("t1"));
    device->relay.restore();
    const QList<QJsonObject> items = test::siteItemsUnder(table, "SCHEDULED_TASK#t1");
    ASSERT_EQ(items.size(), 1);
    // Still the single form it started with, so nothing of the failed tick reached the table.
    EXPECT_EQ(ScheduledTask::fromJson(items[0], device->clock.timeZone()).targetForms().size(), 1);
}

}  // namespace
}  // namespace brelvo
