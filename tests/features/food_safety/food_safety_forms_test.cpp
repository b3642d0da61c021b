/*
 * Checks the built-in forms and how forms, categories and site rules are read from JSON, copied
 * and written back. The BuiltInForms tests hold the forms in code against a golden file, values
 * and key order separately, because QJsonObject sorts its keys and cannot show the order. The
 * other tests feed short JSON texts to fromJson and look at defaults, local and UTC times,
 * refusals and what copyWith keeps. Apart from the golden file everything happens in memory.
 */
#include "fake_clock.h"

#include "exceptions/format_exception.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/model/site_rules.h"
#include "utils/ordered_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Times written without a Z are read in this zone, so 07:30 in a text below means 07:30 in
// Auckland.
const QTimeZone formsZone("Pacific/Auckland");

// Text that does not parse gives an empty object and no error. The texts of the UnreadableForms
// table must therefore be valid JSON, or the throw would come from the missing keys and not from
// the fault named in the row.
QJsonObject parsedForm(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Where two key orders first differ, as a path; empty when they agree.
QString orderDifference(const JsonKeyOrder& want, const JsonKeyOrder& got, const QString& path = QStringLiteral("$"))
{
    // Keys are compared before going deeper, so each member looked up below exists on both sides.
    // Two swapped keys in the second section would read "$.sections[1]: id,title vs title,id".
    if (want.keys != got.keys)
        return path + QStringLiteral(": ") + want.keys.join(',') + QStringLiteral(" vs ") + got.keys.join(',');
    for (qsizetype i = 0; i < want.keys.size(); ++i) {
        const QString inner = orderDifference(want.member(want.keys[i]), got.member(want.keys[i]), path + '.' + want.keys[i]);
        if (!inner.isEmpty())
            return inner;
    }
    // Checked before the loop, which indexes both lists by the length of the first.
    if (want.elements.size() != got.elements.size())
        return path + QStringLiteral(": list lengths differ");
    for (std::size_t i = 0; i < want.elements.size(); ++i) {
        const QString inner = orderDifference(want.elements[i], got.elements[i], path + '[' + QString::number(i) + ']');
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// The thirteen built-in forms as written by hand from the catalogue, keys in the stored order.
class BuiltInForms : public testing::Test {
protected:
    static QByteArray golden()
    {
        QFile file(QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/features/food_safety/golden/example_forms.json"));
        // An ASSERT cannot be used in a function that returns a value. If the file does not open,
        // the text is empty and the size check in the test stops it instead.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // The manual temperature form is not part of all(), so it is added last. The golden file must
    // list the forms in this same order, as they are compared by index.
    static QList<FoodSafetyForm> thirteen()
    {
        QList<FoodSafetyForm> forms = ExampleForms::all();
        forms.append(ManualTemperatureForm::form());
        return forms;
    }
};

TEST_F(BuiltInForms, WriteExactlyTheCatalogueInTheStoredKeyOrder)
{
    const QByteArray text = golden();
    const QJsonArray expected = QJsonDocument::fromJson(text).array();
    // Taken from the raw text, because the parsed array above has already lost the order of the
    // keys.
    const JsonKeyOrder expectedOrder = jsonKeyOrder(text);
    const QList<FoodSafetyForm> forms = thirteen();
    // Has to be fatal: the loop uses the index of a form to reach into the expected list.
    ASSERT_EQ(expected.size(), forms.size());
    for (qsizetype i = 0; i < forms.size(); ++i) {
        const QByteArray written = forms[i].toOrderedJson().toJson();
        EXPECT_EQ(parsedForm(written), expected.at(i).toObject()) << forms[i].id.toStdString();
        EXPECT_EQ(orderDifference(expectedOrder.element(std::size_t(i)), jsonKeyOrder(written)), QString())
            << forms[i].id.toStdString();
        // And the stored text reads back as the same form (option meanings are a map once read).
        const FoodSafetyForm read = FoodSafetyForm::fromJson(expected.at(i).toObject(), formsZone);
        // Only values are compared after reading back, since a map does not keep the order in
        // which option meanings were written.
        EXPECT_EQ(parsedForm(read.toOrderedJson().toJson()), expected.at(i).toObject()) << forms[i].id.toStdString();
        EXPECT_EQ(read.allElements().size(), forms[i].allElements().size());
    }
}

TEST_F(BuiltInForms, KeepTheCatalogueOrderAndTheFirstRunAndReviewSets)
{
    QStringList ids;
    for (const FoodSafetyForm& form : ExampleForms::all())
        ids.append(form.id);
    EXPECT_EQ(ids, QStringList({"tpl_cooling_v1", "tpl_cold_storage_v1", "tpl_reheating_v1", "tpl_cleaning_v1",
                                "tpl_pest_v1", "tpl_delivery_v1", "tpl_staff_training_v1", "tpl_staff_accident_v1",
                                "tpl_corrective_action_v1", "tpl_walkthrough_v1", "tpl_sent_records_v1",
                                "tpl_checking_it_works_v1"}));
    EXPECT_EQ(&ExampleForms::cooling(), &ExampleForms::cooling()) << "built once";
    EXPECT_EQ(ExampleForms::all(), ExampleForms::all());

    QStringList firstRun;
    for (const FoodSafetyForm& form : ExampleForms::firstRunForms())
        firstRun.append(form.id);
    // The first-run set is derived from the full list, which also fixes its order: twelve forms
    // less these two leave ten.
    QStringList withoutTwo = ids;
    withoutTwo.removeAll("tpl_cold_storage_v1");
    withoutTwo.removeAll("tpl_checking_it_works_v1");
    EXPECT_EQ(firstRun, withoutTwo);
    EXPECT_EQ(firstRun.size(), 10);

    EXPECT_TRUE(ExampleForms::isReviewForm(QStringLiteral("tpl_walkthrough_v1")));
    EXPECT_TRUE(ExampleForms::isReviewForm(QStringLiteral("tpl_checking_it_works_v1")));
    EXPECT_FALSE(ExampleForms::isReviewForm(QStringLiteral("tpl_cooling_v1")));
    // A null text and an absent id are both accepted and are simply no review form.
    EXPECT_FALSE(ExampleForms::isReviewForm(QString()));
    EXPECT_FALSE(ExampleForms::isReviewForm(std::nullopt));
}

TEST_F(BuiltInForms, ShowConditionalFieldsOnlyForTheirAnswer)
{
    // Returns a copy, which lets the test change the condition further down without touching the
    // built-in form. An unknown id is reported as a failure and gives a default element, so the
    // test runs on.
    const auto field = [](const FoodSafetyForm& form, const QString& id) {
        for (const FormElement& element : form.allElements())
            if (element.id == id)
                return element;
        ADD_FAILURE() << id.toStdString();
        return FormElement{};
    };
    const FormElement issue = field(ExampleForms::cleaning(), "issue_description");
    // A conditional field stays hidden until its question has been answered.
    EXPECT_FALSE(issue.isVisibleGiven({}));
    EXPECT_FALSE(issue.isVisibleGiven({{"issues_found", false}}));
    EXPECT_TRUE(issue.isVisibleGiven({{"issues_found", true}}));
    EXPECT_TRUE(field(ExampleForms::cleaning(), "corrective_action").isVisibleGiven({{"issues_found", true}}));
    const FormElement fix = field(ExampleForms::cooling(), "corrective_action");
    // Only the answer that continues cooling asks for a corrective action; discarding the product,
    // though also a fail, does not.
    EXPECT_TRUE(fix.isVisibleGiven({{"outcome", QString::fromUtf8("Fail – Continue Cooling")}}));
    EXPECT_FALSE(fix.isVisibleGiven({{"outcome", QString::fromUtf8("Fail – Discard Product")}}));
    EXPECT_FALSE(fix.isVisibleGiven({{"outcome", QJsonValue()}}));

    FormElement titled = issue;
    // The condition is text even where the answer is a boolean: true satisfies the form's own
    // value but not "True".
    titled.conditionValue = QStringLiteral("True");
    EXPECT_FALSE(titled.isVisibleGiven({{"issues_found", true}})) << "conditions match case and all";
    // A condition left without a value is never met by this answer, so the field stays hidden; it
    // does not become unconditional.
    titled.conditionValue.reset();
    EXPECT_FALSE(titled.isVisibleGiven({{"issues_found", true}}));
}

TEST(FormDefinitions, ReadTheLegacyFlatListAsOneDefaultSection)
{
    // The older shape has its elements at the top level and no sections. It also uses the type
    // name "photo", which is read as image.
    const FoodSafetyForm flat = FoodSafetyForm::fromJson(
        parsedForm(R"({"id":"f1","name":"Old","createdAt":"2025-03-04T07:30:00.000","updatedAt":"2025-03-04T07:30:00.000",
                   "elements":[{"id":"a","label":"A","type":"photo"}]})"),
        formsZone);
    ASSERT_EQ(flat.sections.size(), 1);
    EXPECT_EQ(flat.sections[0].id, "default");
    EXPECT_EQ(flat.sections[0].title, "");
    EXPECT_FALSE(flat.sections[0].optional);
    ASSERT_EQ(flat.sections[0].elements.size(), 1);
    EXPECT_EQ(flat.sections[0].elements[0].type, FieldType::image);
    EXPECT_TRUE(flat.sections[0].elements[0].required) << "a field without the key is required";
    EXPECT_TRUE(flat.isActive);
    // No offset in the text, so the time is taken as local to the zone passed in.
    EXPECT_EQ(flat.createdAt, QDateTime(QDate(2025, 3, 4), QTime(7, 30), formsZone));

    const QJsonObject written = flat.toJson();
    // Writing uses only the newer shape: an old form that is read and saved loses its top-level
    // list and its "photo" type.
    EXPECT_FALSE(written.contains("elements"));
    const QJsonObject element = written["sections"].toArray()[0].toObject()["elements"].toArray()[0].toObject();
    EXPECT_EQ(element["type"], "image");
    EXPECT_EQ(element["required"], true);
    EXPECT_EQ(written["createdAt"], "2025-03-04T07:30:00.000") << "a local time keeps no zone";
    // Keys that have nothing to say are left out, not written as null or as empty lists.
    for (const char* key : {"triggerPhrases", "computedStatusDeclarations", "optionLists", "siteId"})
        EXPECT_FALSE(written.contains(key)) << key;

    const FoodSafetyForm empty = FoodSafetyForm::fromJson(
        parsedForm(R"({"id":"f2","name":"Empty","createdAt":"2025-03-04T07:30:00Z","updatedAt":"2025-03-04T07:30:00Z"})"),
        formsZone);
    // Even with neither sections nor elements there is one section, so callers can rely on the
    // first one being there.
    ASSERT_EQ(empty.sections.size(), 1);
    EXPECT_TRUE(empty.sections[0].elements.isEmpty());
    EXPECT_EQ(empty.toJson()["createdAt"], "2025-03-04T07:30:00.000Z") << "a UTC time stays UTC";
}

TEST(FormDefinitions, WriteFlagsAndWidthOnlyWhenTheyDiffer)
{
    FormElement element = FormElement::fromJson(parsedForm(R"({"id":"t","label":"T","type":"number","required":false,"minValue":5})"));
    ASSERT_TRUE(element.minValue);
    EXPECT_DOUBLE_EQ(*element.minValue, 5.0);
    QJsonObject written = element.toJson();
    // False has to be written, because a field without this key is read as required.
    EXPECT_EQ(written["required"], false);
    // These three are absent while they hold their defaults and appear once set, as the second
    // half shows.
    for (const char* key : {"widthHint", "isFollowUpDate", "isCorrectiveAction"})
        EXPECT_FALSE(written.contains(key)) << key;
    element.widthHint = ElementWidth::compact;
    element.isFollowUpDate = true;
    written = element.toJson();
    EXPECT_EQ(written["widthHint"], "compact");
    EXPECT_EQ(written["isFollowUpDate"], true);
}

// Each row spoils one key of an otherwise readable form, and `why` is printed when the form is
// accepted after all.
struct UnreadableForm {
    const char* why;
    const char* json;
};

class UnreadableForms : public testing::TestWithParam<UnreadableForm> {};

TEST_P(UnreadableForms, FailAsAWhole)
{
    // A fault in a single element or phrase refuses the entire form; nothing is skipped or
    // replaced by a default.
    EXPECT_THROW(FoodSafetyForm::fromJson(parsedForm(GetParam().json), formsZone), FormatException) << GetParam().why;
}

// Type names match by case, so "Text" is unknown although "text" is valid. A cap of 2.5 is refused
// here, whereas the version of site rules is cut to a whole number.
INSTANTIATE_TEST_SUITE_P(
    Keys, UnreadableForms,
    testing::Values(
        UnreadableForm{"no id", R"({"name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"})"},
        UnreadableForm{"a time that is no time",
                       R"({"id":"f","name":"n","createdAt":"soon","updatedAt":"2025-01-01T00:00:00Z"})"},
        UnreadableForm{"a trigger phrase that is no text",
                       R"({"id":"f","name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","triggerPhrases":[3]})"},
        UnreadableForm{"an unknown field type",
                       R"({"id":"f","name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","elements":[{"id":"a","label":"A","type":"Text"}]})"},
        UnreadableForm{"an unknown width",
                       R"({"id":"f","name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","elements":[{"id":"a","label":"A","type":"text","widthHint":"half"}]})"},
        UnreadableForm{"a photo cap that is no whole number",
                       R"({"id":"f","name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","elements":[{"id":"a","label":"A","type":"image","maxImages":2.5}]})"},
        UnreadableForm{"a section that is no map",
                       R"({"id":"f","name":"n","createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","sections":["s"]})"}));

TEST(FormDefinitions, CopyKeepsWhatIsNotGivenAndClearsOnlyOnRequest)
{
    // The built-in form gets a category first, so that clearing it later has something to remove.
    const FoodSafetyForm form = ExampleForms::cooling().copyWith({.categoryId = QStringLiteral("c1")});
    // An empty optional means "not given", so it keeps the old description. That is why clearing
    // needs a flag of its own.
    EXPECT_EQ(form.copyWith({.description = std::nullopt}).description, ExampleForms::cooling().description);
    // The clear flag wins over a value given in the same call: "new" is dropped and the
    // description ends up empty.
    const FoodSafetyForm cleared =
        form.copyWith({.description = QStringLiteral("new"), .clearDescription = true, .clearCategoryId = true});
    EXPECT_FALSE(cleared.description);
    EXPECT_FALSE(cleared.categoryId);
    EXPECT_EQ(cleared.computedStatusDeclarations, form.computedStatusDeclarations);
}

TEST(FormDefinitions, ClonesForASiteWithFreshIdsAndTheTemplateAsSource)
{
    // Both clones are made at the same fake time, so their ids must differ without the clock
    // moving on.
    test::FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(7, 30), formsZone));
    const FoodSafetyForm a = FoodSafetyFormClone::cloneForSite(ExampleForms::delivery(), "s1", clock);
    const FoodSafetyForm b = FoodSafetyFormClone::cloneForSite(ExampleForms::delivery(), "s1", clock);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 14);
    EXPECT_EQ(a.examplesSourceId, "tpl_delivery_v1");
    EXPECT_EQ(a.siteId, "s1");
    // Only the form gets a fresh id. Sections and elements are carried over as they are, including
    // their ids.
    EXPECT_EQ(a.sections, ExampleForms::delivery().sections);
    // The creation time is that of the clock, not that of the template.
    EXPECT_EQ(a.toJson()["createdAt"], "2025-03-04T07:30:00.000");
}

TEST(FormDefinitions, KeepDeclarationsOfUnknownRules)
{
    FoodSafetyForm form = ExampleForms::sentRecords();
    // An unknown rule name survives reading and writing, unlike an unknown field type, which makes
    // the form unreadable.
    form.computedStatusDeclarations = {{"s", "Something", "no_such_rule"}};
    EXPECT_EQ(FoodSafetyForm::fromJson(form.toJson(), formsZone), form);
}

TEST(FormDefinitions, StatusesShowTheirLabelsInTheirTones)
{
    // The label and the tone differ on purpose of display: a failed status reads "Incomplete" but
    // keeps the fail tone.
    EXPECT_EQ(FormStatusX::label(FormStatus::fail), "Incomplete");
    EXPECT_EQ(FormStatusX::tone(FormStatus::fail), StatusTone::fail);
    EXPECT_EQ(FormStatusX::label(FormStatus::actionRequired), "Action needed");
    EXPECT_EQ(FormStatusX::label(FormStatus::notStarted), "Not started");
    EXPECT_EQ(FormStatusX::tone(FormStatus::notStarted), StatusTone::neutral);
    EXPECT_EQ(FormStatusX::label(FormStatus::pass), "Pass");
}

TEST(FormDefinitions, CategoriesReadAndWriteInOrder)
{
    // The keys come in shuffled, so the expected text below shows that the order is set by the
    // writer and not by the input. The missing icon is left out.
    const FormCategory category = FormCategory::fromJson(
        parsedForm(R"({"updatedAt":"2025-03-04T07:30:00.000","id":"c","siteId":"s","name":"Fridges","createdAt":"2025-03-04T07:30:00.000"})"),
        formsZone);
    EXPECT_EQ(category.toOrderedJson().toJson(),
              R"({"id":"c","siteId":"s","name":"Fridges","createdAt":"2025-03-04T07:30:00.000","updatedAt":"2025-03-04T07:30:00.000"})");
    // The new update time is passed in by the caller, and the creation time stays.
    const FormCategory renamed = category.copyWith(category.updatedAt.addSecs(60), QStringLiteral("Cold"), QStringLiteral("fridge"));
    EXPECT_EQ(renamed.name, "Cold");
    EXPECT_EQ(renamed.icon, "fridge");
    EXPECT_EQ(renamed.createdAt, category.createdAt);
    EXPECT_EQ(renamed.toString(), "FormCategory(c, Cold, site=s)");
}

TEST(SiteRulesRecords, ReadDefaultsAndCutTheVersion)
{
    const SiteRules bare = SiteRules::fromJson(parsedForm(R"({"siteId":"s","updatedAt":"2025-03-04T07:30:00.000"})"), formsZone);
    // Content and version may be missing and then become empty text and 1.
    EXPECT_EQ(bare.content, "");
    EXPECT_EQ(bare.version, 1);
    EXPECT_EQ(SiteRules::fromJson(parsedForm(R"({"siteId":"s","version":3.0,"updatedAt":"2025-03-04T07:30:00.000"})"), formsZone).version, 3);
    // The fraction is cut and not rounded: 2.7 becomes 2, not 3.
    EXPECT_EQ(SiteRules::fromJson(parsedForm(R"({"siteId":"s","version":2.7,"updatedAt":"2025-03-04T07:30:00.000"})"), formsZone).version, 2);
    // The site id and the update time have no default. A key that is present with the wrong type
    // also throws, so a version of "2" is neither converted nor replaced by 1.
    for (const char* unreadable : {R"({"updatedAt":"2025-03-04T07:30:00.000"})", R"({"siteId":"s"})",
                                   R"({"siteId":"s","content":4,"updatedAt":"2025-03-04T07:30:00.000"})",
                                   R"({"siteId":"s","version":"2","updatedAt":"2025-03-04T07:30:00.000"})",
                                   R"({"siteId":"s","updatedAt":"later"})"})
        EXPECT_THROW(SiteRules::fromJson(parsedForm(unreadable), formsZone), FormatException) << unreadable;

    // An empty first argument keeps the content while the version changes.
    const SiteRules three = bare.copyWith(std::nullopt, 3);
    EXPECT_EQ(three.toString(), "SiteRules(s, v3)");
    EXPECT_EQ(three.toOrderedJson().toJson(), R"({"siteId":"s","content":"","version":3,"updatedAt":"2025-03-04T07:30:00.000"})");
    const SiteRules edited = three.copyWith(QStringLiteral("Gloves on"));
    // New content raises neither the version nor the update time; a caller that wants them changed
    // has to pass them.
    EXPECT_EQ(edited.version, 3);
    EXPECT_EQ(edited.updatedAt, three.updatedAt);
    // Empty old content is still written, so both sides of the change are in the text.
    EXPECT_EQ((SiteRulesUpdateProposal{"s", "", "Gloves on"}.toOrderedJson().toJson()),
              R"({"siteId":"s","oldContent":"","newContent":"Gloves on"})");
}

}  // namespace
}  // namespace brelvo
