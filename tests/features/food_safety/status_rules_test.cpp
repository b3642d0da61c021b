/*
 * Hands sets of form answers, written as JSON text, to two evaluators and compares the verdicts
 * with expected ones. The first half runs a table of rows against ComputedStatusRules: a row picks
 * a template form, one status declaration and the answers. The second half builds small sections
 * by hand for SectionStatusEvaluator, which judges single sections and then rolls several up into
 * one form status. No state passes between tests, so rows and tests can be added or moved freely.
 */
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/status_rules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Malformed text gives a null document whose object() is empty, so a slip in a case's JSON is
// judged as if nothing had been answered, the same as {}.
QJsonObject answers(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// One row of the table. The form is held as a function and called in the test body, so listing the
// rows builds no form.
struct RuleCase {
    const char* name;
    const FoodSafetyForm& (*form)();
    const char* declaration;
    const char* values;
    ComputedStatusValue expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase; without it a failing row would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class StatusRulesOfTheTemplates : public testing::TestWithParam<RuleCase> {};

TEST_P(StatusRulesOfTheTemplates, JudgeTheAnswers)
{
    const RuleCase& c = GetParam();
    const ComputedStatuses results = ComputedStatusRules::evaluate(c.form(), answers(c.values));
    ASSERT_TRUE(results.contains(c.declaration));
    EXPECT_EQ(results.value(c.declaration), c.expected);
}

using V = ComputedStatusValue;

// The rows pin where a verdict turns. The 2-hour cooling rule goes by the last row holding a
// temperature: 60, 30, a note, 20 passes on the 20, while 20 then 25 fails on the 25. Reheating
// passes at 75 and fails at 74.9. Frozen goods pass at -15 and fail at -10, also when the category
// merely contains the word in another letter case. The row names become test names, so they must
// be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRulesOfTheTemplates,
    testing::Values(
        RuleCase{"cooling_last_number_decides", &ExampleForms::cooling, "status_2h",
                 R"({"readings":[{"temp":60},{"temp":30},{"note":"stirred"},{"temp":20}]})", V::pass},
        RuleCase{"cooling_rising_fails", &ExampleForms::cooling, "status_2h", R"({"readings":[{"temp":20},{"temp":25}]})", V::fail},
        RuleCase{"cooling_six_hours_text_number", &ExampleForms::cooling, "status_6h", R"({"readings":[{"temp":"4.5"}]})", V::pass},
        RuleCase{"cooling_no_rows", &ExampleForms::cooling, "status_2h", R"({})", V::na},
        RuleCase{"reheating_reached", &ExampleForms::reheating, "status_reheat", R"({"final_temp":75})", V::pass},
        RuleCase{"reheating_short", &ExampleForms::reheating, "status_reheat", R"({"final_temp":74.9})", V::fail},
        RuleCase{"delivery_frozen_cold_enough", &ExampleForms::delivery, "status_temp",
                 R"({"product_category":"Frozen","arrival_temp":-15})", V::pass},
        RuleCase{"delivery_frozen_too_warm", &ExampleForms::delivery, "status_temp",
                 R"({"product_category":"Frozen","arrival_temp":-10})", V::fail},
        RuleCase{"delivery_dry_any_temperature", &ExampleForms::delivery, "status_temp",
                 R"({"product_category":"Dry","arrival_temp":40})", V::na},
        RuleCase{"delivery_unlisted_frozen_option", &ExampleForms::delivery, "status_temp",
                 R"({"product_category":"Deep FROZEN fish","arrival_temp":-10})", V::fail},
        RuleCase{"delivery_chilled", &ExampleForms::delivery, "status_temp",
                 R"({"product_category":"Chilled","arrival_temp":5})", V::pass},
        RuleCase{"delivery_accepted", &ExampleForms::delivery, "status_acceptance", R"({"accepted":"Yes"})", V::pass},
        RuleCase{"delivery_refused", &ExampleForms::delivery, "status_acceptance", R"({"accepted":"No"})", V::fail},
        // A flag where the text belongs is no answer.
        RuleCase{"delivery_accepted_as_a_flag", &ExampleForms::delivery, "status_acceptance", R"({"accepted":true})", V::na},
        RuleCase{"cleaning_lower_case_true_only", &ExampleForms::cleaning, "status_completion",
                 R"({"completed":"true","issues_found":"TRUE"})", V::pass},
        RuleCase{"cleaning_issue_without_action", &ExampleForms::cleaning, "status_completion",
                 R"({"completed":true,"issues_found":true,"corrective_action":"  "})", V::fail},
        RuleCase{"cleaning_action_as_a_number", &ExampleForms::cleaning, "status_completion",
                 R"({"completed":true,"issues_found":true,"corrective_action":5})", V::fail},
        RuleCase{"cleaning_not_done", &ExampleForms::cleaning, "status_completion", R"({"completed":false})", V::fail},
        RuleCase{"pests_seen_and_dealt_with", &ExampleForms::pest, "status_pests",
                 R"({"pests_observed":true,"action_taken":"Called the contractor"})", V::pass},
        RuleCase{"pests_none", &ExampleForms::pest, "status_pests", R"({"pests_observed":false})", V::pass},
        RuleCase{"cold_storage_one_warm_unit", &ExampleForms::coldStorage, "status_temps", R"({"unit_3":6})", V::fail},
        RuleCase{"cold_storage_sixteenth_unit_is_not_read", &ExampleForms::coldStorage, "status_temps", R"({"unit_16":9})", V::na},
        RuleCase{"training_verified", &ExampleForms::staffTraining, "status_competency", R"({"competency_verified":"Yes"})", V::pass},
        RuleCase{"accident_clearance_number", &ExampleForms::staffAccident, "status_clearance", R"({"return_clearance":1})", V::na},
        RuleCase{"corrective_verified", &ExampleForms::correctiveAction, "status_verification",
                 R"({"verification":"Checked by manager"})", V::pass},
        RuleCase{"walkthrough_one_finding", &ExampleForms::walkthrough, "status_findings",
                 R"({"findings":[{"issue":"Door seal"}]})", V::fail},
        RuleCase{"review_nothing_found", &ExampleForms::checkingItWorks, "status_findings", R"({"pests_signs":false})", V::pass},
        RuleCase{"manual_checks_absent_counts_in_range", &ManualTemperatureForm::form, "status_in_range",
                 R"({"units":[{"unit":"Walk-in"},{"unit":"Freezer","in_range":true}]})", V::pass},
        RuleCase{"manual_checks_one_out", &ManualTemperatureForm::form, "status_in_range",
                 R"({"units":[{"in_range":true},{"in_range":false}]})", V::fail}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(StatusRules, DeclaredRulesOutsideTheTableAndTheAutoUnitsRule)
{
    FoodSafetyForm form = ExampleForms::cooling();
    // The declarations are replaced on a copy of the template, so the results hold just these two
    // ids. A rule name with no rule behind it still gets an entry, with na, instead of being
    // dropped.
    form.computedStatusDeclarations = {{"a", "Sensors working", "auto_units_working"}, {"b", "Later", "not_a_rule"}};
    const ComputedStatuses working =
        ComputedStatusRules::evaluate(form, answers(R"({"units":[{"working":true},{"working":"true"}]})"));
    EXPECT_EQ(working.keys(), QStringList({"a", "b"}));
    EXPECT_EQ(working.value("a"), V::fail) << "only the flag true counts as working";
    EXPECT_EQ(working.value("b"), V::na);
    EXPECT_EQ(ComputedStatusRules::evaluate(form, answers(R"({"units":[{"working":true}]})")).value("a"), V::pass);
    form.computedStatusDeclarations.clear();
    EXPECT_TRUE(ComputedStatusRules::evaluate(form, {}).isEmpty());
}

// Elements are required unless the last argument says otherwise, and the id doubles as the label.
FormElement field(const char* id, FieldType type, bool required = true)
{
    FormElement element;
    element.id = id;
    element.label = id;
    element.type = type;
    element.required = required;
    return element;
}

// The verdicts depend on the mix of fields: temp and ok are required outright, why is wanted only
// while ok is answered with no, extra is never wanted, and the info element asks for nothing.
TEST(SectionStatuses, BoundsRequiredAnswersAndConditions)
{
    FormElement temp = field("temp", FieldType::temperature);
    temp.maxValue = 5;
    FormElement why = field("why", FieldType::text);
    // The condition value is text while the answer is a flag; the flag false has to match "false"
    // for this field to show.
    why.conditionFieldId = QString("ok");
    why.conditionValue = QString("false");
    FormSection section{.id = "s", .title = "S",
                        .elements = {field("note", FieldType::info), temp, field("ok", FieldType::yesNo), why,
                                     field("extra", FieldType::text, false)}};

    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, {}), FormStatus::notStarted);
    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, answers(R"({"temp":5,"ok":true})")), FormStatus::pass);
    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, answers(R"({"temp":5.01,"ok":true})")), FormStatus::fail);
    // The text "4.5" is compared as 4.5 and passes. "warm" gives no number to hold against the
    // bound, yet it counts as an answer, so that section passes as well.
    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, answers(R"({"temp":"4.5","ok":true})")), FormStatus::pass);
    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, answers(R"({"temp":"warm","ok":true})")), FormStatus::pass);
    // Answered "no", the reason shows and is wanted.
    const QJsonObject saidNo = answers(R"({"temp":3,"ok":false})");
    EXPECT_EQ(SectionStatusEvaluator::evaluate(section, saidNo), FormStatus::actionRequired);
    ASSERT_EQ(SectionStatusEvaluator::missingRequired(section, saidNo).size(), 1);
    EXPECT_EQ(SectionStatusEvaluator::missingRequired(section, saidNo)[0].id, "why");
    EXPECT_TRUE(SectionStatusEvaluator::missingRequired(section, answers(R"({"temp":3,"ok":true})")).isEmpty());

    // An info element cannot be answered, so a section made of nothing else stays notStarted,
    // whereas a section with one optional question and no answers already passes.
    const FormSection onlyInfo{.id = "i", .title = "I", .elements = {field("note", FieldType::info)}};
    EXPECT_EQ(SectionStatusEvaluator::evaluate(onlyInfo, {}), FormStatus::notStarted);
    const FormSection nothingRequired{.id = "n", .title = "N", .elements = {field("extra", FieldType::text, false)}};
    EXPECT_EQ(SectionStatusEvaluator::evaluate(nothingRequired, {}), FormStatus::pass);
}

TEST(SectionStatuses, OptionalSectionsAndTheRollUp)
{
    const FormSection required{.id = "r", .title = "R", .elements = {field("a", FieldType::text)}};
    const FormSection optional{.id = "o", .title = "O", .optional = true,
                               .elements = {field("b", FieldType::text), field("c", FieldType::text)}};
    // An optional section wants nothing until one of its fields is answered; from then on its
    // required fields count. Answering b alone leaves c missing.
    EXPECT_TRUE(SectionStatusEvaluator::missingRequired(optional, {}).isEmpty());
    ASSERT_EQ(SectionStatusEvaluator::missingRequired(optional, answers(R"({"b":"x"})")).size(), 1);

    // A form without sections is notStarted. With both sections and no answers, the required one
    // lacks a, which gives actionRequired. Answering a passes the form, because the untouched
    // optional section does not hold it back; adding b wakes that section, c is then missing, and
    // the form drops back to actionRequired.
    EXPECT_EQ(SectionStatusEvaluator::rollUpForm({}, {}), FormStatus::notStarted);
    EXPECT_EQ(SectionStatusEvaluator::rollUpForm({required, optional}, {}), FormStatus::actionRequired);
    EXPECT_EQ(SectionStatusEvaluator::rollUpForm({optional}, {}), FormStatus::pass);
    EXPECT_EQ(SectionStatusEvaluator::rollUpForm({required, optional}, answers(R"({"a":"y"})")), FormStatus::pass);
    EXPECT_EQ(SectionStatusEvaluator::rollUpForm({required, optional}, answers(R"({"a":"y","b":"x"})")),
              FormStatus::actionRequired);
}

}  // namespace
}  // namespace brelvo
