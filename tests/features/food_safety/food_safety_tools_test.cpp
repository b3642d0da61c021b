// The food-safety AI tools' schemas and the checks of the sections the model sends: no peer.

#include "artifacts.h"

#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_section_input.h"
#include "features/food_safety/services/form_to_tool_schema.h"

#include "base/di/provider_container.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Wraps the text in a list so that a bare null or other scalar can be parsed as well as an object
// or a list. Text that does not parse gives an undefined value, since the list is then empty.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

// The golden file's JSON; a mismatch leaves what was built beside the build's pictures.
void expectGolden(const QJsonValue& actual, const QString& name)
{
    QFile file(QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/features/food_safety/golden/") + name);
    // This ASSERT leaves only the helper; the calling test carries on, though it is marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QJsonDocument golden = QJsonDocument::fromJson(file.readAll());
    // The golden root may be a list, as for the tool schemas, or an object, as for the single
    // delivery tool.
    const QJsonValue expected = golden.isArray() ? QJsonValue(golden.array()) : QJsonValue(golden.object());
    // Parsed values are compared, so spacing and key order in the golden file do not matter, while
    // the order inside lists does.
    if (expected == actual)
        return;
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    QFile out(BRELVO_ARTIFACTS_DIR + "/" + name);
    // Writing the copy is a convenience: when the file cannot be opened, the failure below is
    // still reported.
    if (out.open(QIODevice::WriteOnly))
        out.write((actual.isArray() ? QJsonDocument(actual.toArray()) : QJsonDocument(actual.toObject())).toJson());
    ADD_FAILURE() << name.toStdString() << " differs; what was built is in the artifacts folder";
}

// Accepted sections give a marker instead of an empty string, so one table can hold refused and
// accepted cases side by side.
QString refusal(const QJsonValue& sections)
{
    try {
        parseFormSections(sections);
    } catch (const FormSectionParseException& refused) {
        return refused.userMessage();
    }
    return QStringLiteral("(taken)");
}

TEST(FormSectionChecks, MalformedSectionsGiveOneSentenceTheModelCanActOn)
{
    // The sentence names the types in this order, so a new field type changes it. "photo" is not
    // listed although it is accepted, as the cases below show.
    const QString typeList = QStringLiteral("text, number, temperature, dropdown, multiSelect, yesNo, checkbox, datetime, "
                                            "date, image, signature, attachment, staffRef, info, repeatableRow, entryRef");
    // Places are counted from 1 and an id is used once there is one: a bad second section is
    // "section 2", while the third field of a section called readings, itself without an id, is
    // "section readings: field 3". A field with an id is named by it alone. The nested "deep" case
    // shows that the checks also go down into rows inside rows.
    const struct {
        const char* sections;
        QString message;
    } cases[] = {
        {R"({})", "sections must be a list"},
        {R"([{"id": "a", "title": "A"}, []])", "section 2: not an object"},
        {R"([{"id": "readings"}])", R"(section readings: missing "title")"},
        {R"([{"title": "No id"}])", R"(section 1: missing "id")"},
        {R"([{"id": "a", "title": "A", "elements": {}}])", "section a: elements must be a list"},
        {R"([{"id": "readings", "title": "R", "elements": [{"id": "x", "label": "X", "type": "text"}, {"id": "y", "label": "Y", "type": "text"}, {}]}])",
         R"(section readings: field 3: missing "id")"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "", "label": "L", "type": "text"}]}])",
         R"(section a: field 1: missing "id")"},
        {R"([{"id": "a", "title": "A", "elements": [7]}])", "section a: field 1 is not an object"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "start_temp", "label": "Start"}]}])",
         R"(field start_temp: missing "type")"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "start_temp", "label": "Start", "type": "slider"}]}])",
         "field start_temp: type 'slider' is not one of " + typeList},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "accepted", "label": "OK?", "type": "dropdown", "optionsSourceId": "l1"}]}])",
         "field accepted: cannot take its options from a shared list -- a food-safety pass/fail rule reads this field by "
         "its own options"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "t", "label": "T", "type": "repeatableRow", "rowElements": {}}]}])",
         "field t: rowElements must be a list"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "t", "label": "T", "type": "repeatableRow", "rowElements": [{"id": "r", "label": "R", "type": "repeatableRow", "rowElements": [{"id": "deep", "label": "D"}]}]}]}])",
         R"(field deep: missing "type")"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "n", "label": "N", "type": "text", "required": "yes"}]}])",
         R"(sections could not be read: "required" must be a boolean when present)"},
        // Taken.
        {R"(null)", "(taken)"},
        {R"([])", "(taken)"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "p", "label": "Photo", "type": "photo"}]}])", "(taken)"},
        {R"([{"id": "a", "title": "A", "elements": [{"id": "accepted", "label": "OK?", "type": "dropdown", "optionsSourceId": null}]}])",
         "(taken)"},
        {R"([{"id": "a", "title": "  ", "elements": [{"id": "x", "label": " ", "type": "text"}]}])", "(taken)"},
    };
    for (const auto& c : cases) {
        // Each input is parsed on its own and gives a single sentence, so a case should hold one
        // mistake for its expectation to be clear.
        const QString message = refusal(json(c.sections));
        if (c.message.endsWith(QStringLiteral(": ")))
            EXPECT_TRUE(message.startsWith(c.message)) << c.sections << " gave " << message.toStdString();
        else
            EXPECT_EQ(message, c.message) << c.sections;
    }
    // Null is taken as no sections at all, not as an error.
    EXPECT_TRUE(parseFormSections(json("null")).isEmpty());
    const QList<FormSection> photo =
        parseFormSections(json(R"([{"id": "a", "title": "A", "elements": [{"id": "p", "label": "Photo", "type": "photo"}]}])"));
    // "photo" is a second spelling: it is stored as the image type, so code that reads the form
    // has only one type to handle.
    EXPECT_EQ(photo[0].elements[0].type, FieldType::image);
}

TEST(FormSectionChecks, DatesWordedAsFollowUpsBecomeRemindersUnlessTheJsonSaysOtherwise)
{
    // The wording may be in the id or the label, in either case, with a space, hyphen or
    // underscore: "Follow-Up" on a field called "when" is enough. The type must be date, so the
    // datetime case stays unmarked, and an explicit false beats the wording.
    const struct {
        const char* element;
        bool marked;
    } cases[] = {
        {R"({"id": "follow_up", "label": "Follow up on", "type": "date"})", true},
        {R"({"id": "when", "label": "Follow-Up", "type": "date"})", true},
        {R"({"id": "when", "label": "REMIND ME", "type": "date"})", true},
        {R"({"id": "recheck_date", "label": "Recheck by", "type": "date"})", true},
        {R"({"id": "expiry_date", "label": "Expiry", "type": "date"})", false},
        {R"({"id": "recheck_date", "label": "Recheck by", "type": "date", "isFollowUpDate": false})", false},
        {R"({"id": "follow_up", "label": "Follow up at", "type": "datetime"})", false},
    };
    for (const auto& c : cases) {
        // Each case is only the element, so the section and list are wrapped around it here. The
        // joined bytes are a temporary that lives until the whole expression ends, long enough for
        // the pointer passed to json().
        const QList<FormSection> sections = parseFormSections(
            json((QByteArray(R"([{"id": "a", "title": "A", "elements": [)") + c.element + "]}]").constData()));
        EXPECT_EQ(sections[0].elements[0].isFollowUpDate, c.marked) << c.element;
    }
    // Row elements are not looked at.
    const QList<FormSection> rows = parseFormSections(json(
        R"([{"id": "a", "title": "A", "elements": [{"id": "t", "label": "T", "type": "repeatableRow", "rowElements": [{"id": "follow_up", "label": "F", "type": "date"}]}]}])"));
    // The same id at the top level is marked in the first case above, so only its place inside a
    // row makes the difference.
    EXPECT_FALSE(rows[0].elements[0].rowElements->at(0).isFollowUpDate);
}

TEST(FormSectionChecks, ARewrittenFieldKeepsTheMeaningsOfTheOptionsItStillHas)
{
    // Only the sections matter for the carry-over; the form's other members keep their defaults.
    FoodSafetyForm old;
    old.sections = parseFormSections(json(
        R"([{"id": "a", "title": "A", "elements": [{"id": "product_category", "label": "Kind", "type": "dropdown", "options": ["Chilled", "Frozen"], "optionMeanings": {"Chilled": "chilled", "Frozen": "frozen"}}]}])"));
    // The rewrite comes first and the old form second. The section is now b instead of a, so a
    // field has to be matched by its own id and not by where it stood.
    const QList<FormSection> rewritten = carryOverOptionMeanings(
        parseFormSections(json(
            R"([{"id": "b", "title": "B", "elements": [{"id": "product_category", "label": "Kind", "type": "dropdown", "options": ["Chilled", "Ambient"]}, {"id": "t", "label": "T", "type": "repeatableRow", "rowElements": [{"id": "product_category", "label": "K", "type": "dropdown", "options": ["Frozen"]}]}]}])")),
        old);
    EXPECT_EQ(rewritten[0].id, "b");
    // Chilled is in both versions and keeps its meaning. Frozen is no longer offered here, so its
    // meaning must not linger, and Ambient has none to inherit.
    EXPECT_EQ(rewritten[0].elements[0].optionMeanings, (OptionMeanings{{"Chilled", "chilled"}}));
    // The field inside the row shares the id of the old top-level field, so it inherits too,
    // limited to its own single option.
    EXPECT_EQ(rewritten[0].elements[1].rowElements->at(0).optionMeanings, (OptionMeanings{{"Frozen", "frozen"}}));
    // Meanings the model gives win.
    const QList<FormSection> given = carryOverOptionMeanings(
        parseFormSections(json(
            R"([{"id": "b", "title": "B", "elements": [{"id": "product_category", "label": "Kind", "type": "dropdown", "options": ["Chilled"], "optionMeanings": {"Chilled": "dry"}}]}])")),
        old);
    // The old form says "chilled" for this option; the carry-over only fills in what the rewrite
    // leaves out.
    EXPECT_EQ(given[0].elements[0].optionMeanings, (OptionMeanings{{"Chilled", "dry"}}));
}

// Builds the element directly, without the section checks, so a test can use a shape those checks
// might refuse.
FormElement element(const char* text)
{
    return FormElement::fromJson(json(text).toObject());
}

TEST(FormToolSchema, EachFieldTypeBecomesItsProperty)
{
    FoodSafetyForm form;
    // Holds a hyphen and a space on purpose. Both become underscores in the tool's name: "fs-cold
    // room" gives fill_fs_cold_room.
    form.id = QStringLiteral("fs-cold room");
    form.name = QStringLiteral("Cold room");
    // The only shared list. The unit field refers to it by id, while the lost field refers to
    // "gone", which the form does not have.
    form.optionLists = {OptionList{"units", "Units", {"Fridge 1", "Fridge 2"}}};
    FormSection section;
    section.id = "s";
    section.title = "S";
    section.elements = {
        element(R"({"id": "note", "label": "Note", "type": "info"})"),
        element(R"({"id": "link", "label": "Link", "type": "entryRef"})"),
        element(R"({"id": "unit", "label": "Unit", "type": "dropdown", "optionsSourceId": "units", "options": ["Own"]})"),
        element(R"({"id": "lost", "label": "Lost", "type": "dropdown", "optionsSourceId": "gone", "options": ["Own"]})"),
        element(R"({"id": "bare", "label": "Bare", "type": "dropdown", "required": false})"),
        element(R"({"id": "temp", "label": "Temp", "type": "temperature", "minValue": 0, "helpText": "Core"})"),
        element(R"({"id": "rows", "label": "Rows", "type": "repeatableRow"})"),
    };
    form.sections = {section};
    const QJsonObject tool = formToToolSchema(form).tool;
    EXPECT_EQ(tool.value("name"), "fill_fs_cold_room");
    EXPECT_EQ(tool.value("description"), "Cold room");
    const QJsonObject parameters = tool.value("parameters").toObject();
    const QJsonObject properties = parameters.value("properties").toObject();
    // Info text and links to other entries take no value from the model, so neither becomes a
    // property, and neither may appear among the required names.
    EXPECT_FALSE(properties.contains("note"));
    EXPECT_FALSE(properties.contains("link"));
    // verified_by is not a field of the form: the schema adds it and puts it first. The bare field
    // is absent because it says it is not required.
    EXPECT_EQ(parameters.value("required"), (QJsonArray{"verified_by", "unit", "lost", "temp", "rows"}));
    // The shared list replaces the field's own options entirely, so "Own" is not offered.
    EXPECT_EQ(properties.value("unit").toObject().value("enum"), (QJsonArray{"Fridge 1", "Fridge 2"}));
    // With no list found under that id, the field falls back to its own options.
    EXPECT_EQ(properties.value("lost").toObject().value("enum"), (QJsonArray{"Own"}));
    // A dropdown without options gets no enum at all; an empty one would leave no valid answer.
    EXPECT_FALSE(properties.value("bare").toObject().contains("enum"));
    // The help text takes the place of the label, with the unit added. A minimum of 0 is a real
    // bound and must not be mistaken for an unset one.
    EXPECT_EQ(properties.value("temp"),
              (QJsonObject{{"type", "number"}, {"description", "Core (\u00B0C)"}, {"minimum", 0}}));
    // Without row elements there is nothing to describe inside a row, so its items are plain
    // objects.
    EXPECT_EQ(properties.value("rows"),
              (QJsonObject{{"type", "array"}, {"description", "Rows"}, {"items", QJsonObject{{"type", "object"}}}}));

    FoodSafetyForm empty;
    empty.id = "e";
    empty.name = "Empty";
    const QJsonObject bare = formToToolSchema(empty).tool.value("parameters").toObject();
    // A form without sections still asks who did the check, so the schema is not empty.
    EXPECT_EQ(bare.value("properties").toObject().keys(), QStringList{"verified_by"});
    EXPECT_EQ(bare.value("required"), QJsonArray{"verified_by"});
}

TEST(FormToolSchema, AStarterTemplateMatchesItsGoldenTool)
{
    // Covers the delivery form and the schema builder together: a change to either that alters the
    // tool must come with a new golden file.
    expectGolden(formToToolSchema(ExampleForms::delivery()).tool, QStringLiteral("fill_delivery_tool.json"));
}

TEST(FoodSafetyToolSchemas, TheTwelveToolsMatchTheirGoldenSchemas)
{
    // No overrides are needed, because the tools are only described here and none is called.
    ProviderContainer container;
    QJsonArray specs;
    // Tools are added in the order they are defined, and lists compare in order, so moving one
    // fails the test just as a changed schema does.
    for (const ToolDefinition& tool : foodSafetyTools(container))
        specs.push_back(ToolSpec::fromDefinition(tool).toJson());
    expectGolden(specs, QStringLiteral("food_safety_tools.json"));
}

TEST(FoodSafetyToolSchemas, RecordedForBackdatesOnlyToTodayOrEarlier)
{
    const QTimeZone auckland("Pacific/Auckland");
    // Chosen so that local and UTC dates differ: 10:00 on 12 March in Auckland, 13 hours ahead, is
    // 21:00 on the 11th in UTC. Taking today from UTC would wrongly refuse 2025-03-12.
    const QDateTime now(QDate(2025, 3, 12), QTime(10, 0), auckland);
    // An accepted value becomes midnight of that day in the zone of "now"; 15:30 on the 10th loses
    // its time. Surrounding spaces are ignored. Tomorrow, words, blanks, a number that merely
    // looks like a date, and null all give no day.
    const struct {
        QJsonValue value;
        std::optional<QDateTime> day;
    } cases[] = {
        {QJsonValue("2025-03-11"), QDateTime(QDate(2025, 3, 11), QTime(0, 0), auckland)},
        {QJsonValue(" 2025-03-12 "), QDateTime(QDate(2025, 3, 12), QTime(0, 0), auckland)},
        {QJsonValue("2025-03-10T15:30:00"), QDateTime(QDate(2025, 3, 10), QTime(0, 0), auckland)},
        {QJsonValue("2025-03-13"), std::nullopt},
        {QJsonValue("yesterday"), std::nullopt},
        {QJsonValue("  "), std::nullopt},
        {QJsonValue(20250311), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRecordedFor(c.value, now), c.day) << c.value.toString().toStdString();
}

}  // namespace
}  // namespace brelvo
