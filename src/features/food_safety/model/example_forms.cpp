/*
 * Builds the ready-made food safety forms from constants in the code: twelve templates behind
 * ExampleForms and a separate form for temperatures taken by hand. Field collects the settings of
 * one element, section() groups elements, and templateForm() joins the sections with trigger
 * phrases and status declarations. Each accessor builds its form on the first call and then
 * returns the same const object. Ids and option texts are quoted elsewhere in this code, in
 * conditions, option meanings and the filters by form id, so a changed text has to be changed at
 * every place that quotes it.
 */
#include "features/food_safety/model/example_forms.h"

#include <initializer_list>
#include <utility>

namespace brelvo {

namespace exampleforms {

// The labels contain characters such as ≤, ° and dashes that take several bytes in UTF-8. Read as
// Latin-1, "°C" would come out with an extra character in front. The bytes are copied into the
// QString, so the caller's text may be short-lived.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Keeps the order and any repeats. Option lists and trigger phrases both pass through here, so the
// order written in a template is the order the form carries.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list.append(u8(item));
    return list;
}

// One template field: not required, full width and plain unless told otherwise.
class Field {
public:
    // Sets the four values that templates state for each field; the rest keep the defaults of
    // FormElement until a setter changes them. Both texts are copied, which lets the cold storage
    // loop pass pointers into temporary buffers.
    Field(const char* id, const char* label, FieldType type, bool required = false)
    {
        m_element.id = u8(id);
        m_element.label = u8(label);
        m_element.type = type;
        m_element.required = required;
    }
    // Like the other setters it returns the same object, so calls chain on one temporary. Each
    // setter writes members of its own, so their order in a chain does not matter, and repeating a
    // setter replaces the earlier value.
    Field& compact()
    {
        m_element.widthHint = ElementWidth::compact;
        return *this;
    }
    Field& hint(const char* text)
    {
        m_element.hint = u8(text);
        return *this;
    }
    Field& help(const char* text)
    {
        m_element.helpText = u8(text);
        return *this;
    }
    // Replaces the whole list. Conditions and meanings quote an option by its full text, so
    // rewording an option here means rewording the shownWhen() and meanings() calls that name it.
    Field& options(std::initializer_list<const char*> items)
    {
        m_element.options = texts(items);
        return *this;
    }
    // Sets the unit text only. The field type and the bounds are stated separately, so a
    // temperature field without this call has no unit of its own.
    Field& celsius()
    {
        m_element.unit = u8("°C");
        return *this;
    }
    // The range for the reading, not the food safety limit. Reheating's final temperature has 0 to
    // 150 here, while the 75°C it must reach appears in its help text and its status declaration.
    // The order of low and high is not checked.
    Field& bounds(double low, double high)
    {
        m_element.minValue = low;
        m_element.maxValue = high;
        return *this;
    }
    // Holds one condition: another field's id and the text its answer must have. Answers are
    // compared in their text form, so a yes/no field is matched with "true" and a dropdown with
    // the option's own text. Each field that uses this here is left without the required mark, so
    // a hidden field does not carry one.
    Field& shownWhen(const char* fieldId, const char* value)
    {
        m_element.conditionFieldId = u8(fieldId);
        m_element.conditionValue = u8(value);
        return *this;
    }
    Field& maxImages(int cap)
    {
        m_element.maxImages = cap;
        return *this;
    }
    // The columns are ordinary elements, already converted from their Field chains when the list
    // was built. They are copied here because an initializer list does not own its contents beyond
    // the call. The parameter hides the method of the same name inside the body.
    Field& columns(std::initializer_list<FormElement> columns)
    {
        m_element.rowElements = QList<FormElement>(columns);
        return *this;
    }
    // Names a source for the choices in place of a list written into the template. The delivery
    // form's supplier field uses it and so has no options() call.
    Field& source(const char* id)
    {
        m_element.optionsSourceId = u8(id);
        return *this;
    }
    // Marks the date's role by a flag, so the role does not hang on the field's id. The pest check
    // and remindMeBy() set it, both together with the shared recheck help.
    Field& followUpDate()
    {
        m_element.isFollowUpDate = true;
        return *this;
    }
    // Pairs an option's text with a fixed word, so the meaning can stay the same when the wording
    // changes. Several options may share a word: in the delivery form "Fresh" and "Chilled" both
    // mean "chilled". The left side must equal the option text exactly. A second call replaces the
    // pairs of the first.
    Field& meanings(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        OptionMeanings meanings;
        for (const auto& [option, meaning] : pairs)
            meanings.append({u8(option), u8(meaning)});
        m_element.optionMeanings = meanings;
        return *this;
    }
    // Marks the field that tells what was done about a problem. The flag is needed because the id
    // varies: it sits on "corrective_action" in the cooling form, "action_taken" in the pest and
    // delivery forms, and "immediate_action" in the accident log.
    Field& correctiveAction()
    {
        m_element.isCorrectiveAction = true;
        return *this;
    }
    // The conversion is implicit so that a chain of setters can stand directly in a list of
    // FormElement; made explicit, the section lists below would no longer compile. It returns a
    // copy, so the temporary Field may end with the expression.
    operator FormElement() const { return m_element; }

private:
    FormElement m_element;
};

// The optional mark comes after the help text, so a section that is optional but has no help must
// pass nullptr first, as the "Notes" sections do. Without help the member keeps its default. The
// elements are copied out of the initializer list.
FormSection section(const char* id, const char* title, std::initializer_list<FormElement> elements,
                    const char* help = nullptr, bool optional = false)
{
    FormSection made{u8(id), u8(title)};
    if (help)
        made.helpText = u8(help);
    made.optional = optional;
    made.elements = QList<FormElement>(elements);
    return made;
}

// The rule is only a name here; nothing in this code evaluates it or checks that it exists. Two
// forms may declare the same rule, as the walkthrough and the longer check do with
// "walkthrough_findings".
ComputedStatusDeclaration declaration(const char* id, const char* label, const char* rule)
{
    return {u8(id), u8(label), u8(rule)};
}

// Every template's creation and change time.
QDateTime seededAt()
{
    // A fixed moment in UTC instead of the current time, so the built templates are equal on each
    // run and in each time zone.
    return QDateTime(QDate(2026, 2, 2), QTime(0, 0), Qt::UTC);
}

// Takes the triggers, then the declarations, then the sections. Any list may be empty: the sent
// records form has no declarations and the manual temperatures form no triggers. Everything is
// copied into the form, so nothing points back at the temporaries of the call. Both times are set
// to the shared moment, and a form that needs other times must overwrite them afterwards.
FoodSafetyForm templateForm(const char* id, const char* name, const char* description,
                            std::initializer_list<const char*> triggers,
                            std::initializer_list<ComputedStatusDeclaration> declarations,
                            std::initializer_list<FormSection> sections)
{
    FoodSafetyForm form;
    form.id = u8(id);
    form.name = u8(name);
    form.description = u8(description);
    form.sections = QList<FormSection>(sections);
    form.createdAt = seededAt();
    form.updatedAt = seededAt();
    form.triggerPhrases = texts(triggers);
    form.computedStatusDeclarations = QList<ComputedStatusDeclaration>(declarations);
    return form;
}

// Kept in one place so that the pest check and remindMeBy() show the same words.
const char* const kRecheckHelp = "When to recheck — surfaces an in-app reminder on this date.";

// A repeatable list of things to fix, used by the walkthrough and the longer check. Only the label
// differs; the ids "findings", "what" and "plan" are the same in both, and both forms declare the
// "walkthrough_findings" rule. The list itself is not marked required but "what" is, so a form may
// have no rows, while a row needs its text.
FormElement findingsRow(const char* label)
{
    return Field("findings", label, FieldType::repeatableRow)
        .columns({Field("what", "What needs attention", FieldType::text, true),
                  Field("plan", "What will you do?", FieldType::text)});
}

// The reminder date that follows the findings in both review forms. It uses the id
// "follow_up_date", as the pest check does, but has no condition, so it is offered whatever was
// answered.
FormElement remindMeBy()
{
    return Field("follow_up_date", "Remind me by", FieldType::date).compact().help(kRecheckHelp).followUpDate();
}

// Both cooling stages are recorded as rows of one repeatable field, each with its own time and
// temperature, in place of fixed fields for each stage. With cooking finished at 12:00, the food
// must be at 21°C or below by 14:00 and at 5°C or below by 18:00. The two declarations cover one
// stage each.
FoodSafetyForm makeCooling()
{
    // The condition on the corrective action repeats the outcome option character for character,
    // including the en dash. With a plain hyphen in one of the two places they would no longer be
    // equal.
    return templateForm(
        "tpl_cooling_v1", "Cooling Cooked Food",
        "Records the two-stage cooling process for cooked food. Critical Control Point — food must reach ≤21°C "
        "within 2 hours and ≤5°C within 6 hours of finishing cooking.",
        {"Cooling log", "cooked food cooling", "cooling log for today"},
        {declaration("status_2h", "≤21°C in 2h", "cooling_2h"), declaration("status_6h", "≤5°C in 6h", "cooling_6h")},
        {section("basic_info", "Product & Method",
                 {Field("product_name", "Product Name", FieldType::text, true).hint("e.g. Chicken soup, Beef stew"),
                  Field("batch_quantity", "Batch / Quantity", FieldType::text).hint("e.g. 5 L, 20 portions"),
                  Field("cooling_method", "Cooling Method", FieldType::dropdown, true)
                      .help("How the food was cooled — worth recording every time.")
                      .options({"Bench", "Ice Bath", "Blast Chiller", "Fridge Uncovered", "Other"})}),
         section("readings", "Temperature Readings",
                 {Field("readings", "Readings", FieldType::repeatableRow, true)
                      .help("Each row is one temperature reading. Time + temperature are required per row; note is "
                            "optional.")
                      .columns({Field("time", "Time", FieldType::datetime, true).compact(),
                                Field("temp", "Temperature", FieldType::temperature, true).compact().celsius().bounds(-10, 150),
                                Field("note", "Note", FieldType::text).hint("e.g. \"Moved to blast chiller\"")})},
                 "Add a row for each reading. The first row is the start, straight after cooking (should be ≥60°C). "
                 "Then the 2-hour mark (must be ≤21°C), and final (must reach ≤5°C within 6h)."),
         section("outcome", "Outcome",
                 {Field("outcome", "Outcome", FieldType::dropdown, true)
                      .options({"Pass", "Fail – Continue Cooling", "Fail – Discard Product"}),
                  Field("corrective_action", "Corrective Action Taken", FieldType::text)
                      .hint("Describe action taken if cooling failed")
                      .shownWhen("outcome", "Fail – Continue Cooling")
                      .correctiveAction(),
                  Field("notes", "Notes", FieldType::text).hint("Any additional observations")})});
}

// The unit fields differ only by number, so they are made in a loop and placed between the date
// section and the optional notes. None of them is required, which lets a site with four fridges
// leave the other eleven slots blank.
FoodSafetyForm makeColdStorage()
{
    QList<FormElement> units;
    // Runs from 1 to 15 inclusive. The same 15 is written into the form's description below, so
    // the two must change together.
    for (int n = 1; n <= 15; ++n) {
        // Named variables, not temporaries, because constData() points into them; they live until
        // the end of the pass, after Field has copied the text. For n = 3 the id is "unit_3" and
        // the label "Unit 3".
        const QByteArray id = "unit_" + QByteArray::number(n);
        const QByteArray label = "Unit " + QByteArray::number(n);
        units.append(Field(id.constData(), label.constData(), FieldType::temperature).compact().celsius().bounds(-40, 30));
    }
    FormSection readings = section("readings", "Unit Readings", {},
                                   "Record the temperature for each unit present. Leave unused unit slots blank. Target: "
                                   "≤5°C for fridges, ≤-15°C for freezers (both pass ≤5°C check).");
    // section() takes an initializer list, which a loop cannot fill, so the section is made empty
    // and its elements are set afterwards. Leaving this line out would give a form without unit
    // fields.
    readings.elements = units;
    return templateForm(
        "tpl_cold_storage_v1", "Cold Storage Temperature Log",
        "Manual daily spot-check temperature log for cold storage units. Distinct from automatic sensor monitoring — "
        "these are compliance records for up to 15 named units per site.",
        {"Fridge temps", "cold storage temps", "fridge temperatures for today", "Fridge temps for today"},
        {declaration("status_temps", "All units ≤5°C", "cold_storage_all_temps")},
        {section("date_info", "Log Date", {Field("log_date", "Date & Time", FieldType::datetime, true).compact()}),
         readings,
         section("notes_section", "Notes",
                 {Field("notes", "Notes", FieldType::text).hint("Faults, servicing, unit replacements, \"Unit 10 off\", etc.")},
                 nullptr, true)});
}

// The start time is required but the start temperature is not; the final time and temperature both
// are. A final reading of 74°C misses the stated limit and 75°C meets it. Unlike in the cooling
// form, the corrective action has no condition here, so it is offered for each outcome.
FoodSafetyForm makeReheating()
{
    return templateForm(
        "tpl_reheating_v1", "Reheating Cooked Food",
        "Verifies food is reheated to a safe core temperature. Critical Control Point — food must reach ≥75°C.",
        {"Reheating log", "reheat", "reheating log for today"},
        {declaration("status_reheat", "≥75°C reached", "reheating_final")},
        {section("basic_info", "Product & Method",
                 {Field("product_name", "Product Name", FieldType::text, true).hint("e.g. Chicken curry, leftover pasta"),
                  Field("reheating_method", "Reheating Method", FieldType::dropdown, true)
                      .options({"Microwave", "Stove", "Oven", "Bain-marie", "Other"}),
                  Field("start_time", "Start Time", FieldType::datetime, true).compact(),
                  Field("start_temp", "Start Temperature", FieldType::temperature)
                      .compact()
                      .hint("Optional but useful")
                      .celsius()
                      .bounds(0, 100)}),
         section("final_reading", "Final Temperature",
                 {Field("final_time", "Final Time", FieldType::datetime, true).compact(),
                  Field("final_temp", "Final Temperature", FieldType::temperature, true)
                      .compact()
                      .help("Must reach ≥75°C.")
                      .celsius()
                      .bounds(0, 150),
                  Field("holding_vessel", "Served In", FieldType::dropdown)
                      .options({"Pot", "Bain-marie", "Plate", "Bowl", "Other"})}),
         section("outcome", "Outcome",
                 {Field("outcome", "Outcome", FieldType::dropdown, true)
                      .options({"Pass (≥75°C)", "Fail – Continue Heating", "Fail – Discard"}),
                  Field("corrective_action", "Corrective Action Taken", FieldType::text)
                      .hint("Describe action taken on failure")
                      .correctiveAction(),
                  Field("notes", "Notes", FieldType::text)})});
}

// One form serves cleaning and maintenance, told apart by the task type. The two fields about an
// issue depend on the same answer, "issues_found": one says what was wrong, the other what was
// done, and only the second carries the corrective action mark.
FoodSafetyForm makeCleaning()
{
    // The conditions compare with "true" because that is the text answerText() gives a JSON true.
    // "Yes", as in the delivery form's dropdown, would not match it.
    return templateForm(
        "tpl_cleaning_v1", "Cleaning & Maintenance Record",
        "One flexible form for daily cleans, weekly deep cleans, and maintenance faults. Records intent, method, and "
        "completion with issue escalation.",
        {"Cleaning log", "cleaning and sanitation completed", "maintenance", "Cleaning and sanitation"},
        {declaration("status_completion", "Task completed", "cleaning_completion")},
        {section("task", "Task Details",
                 {Field("area_equipment", "Area / Equipment", FieldType::text, true)
                      .hint("e.g. Oven, Fridge 3, Prep Bench, Grill"),
                  Field("task_type", "Task Type", FieldType::dropdown, true)
                      .compact()
                      .options({"Daily Clean", "Weekly Clean", "Deep Clean", "Maintenance"}),
                  Field("task_description", "Task Description", FieldType::text, true).hint("What was cleaned or maintained"),
                  Field("cleaning_method", "Cleaning Method", FieldType::dropdown, true)
                      .compact()
                      .options({"Detergent", "Sanitiser", "Heat", "Other"}),
                  Field("date_completed", "Date Completed", FieldType::datetime, true).compact()}),
         section("completion", "Completion & Issues",
                 {Field("completed", "Task Completed?", FieldType::checkbox, true),
                  Field("issues_found", "Issues Found?", FieldType::yesNo, true),
                  Field("issue_description", "Describe the Issue", FieldType::text)
                      .hint("What exactly was found?")
                      .help("Describe what was wrong — the corrective action field records what was done about it.")
                      .shownWhen("issues_found", "true"),
                  Field("corrective_action", "Corrective Action Taken", FieldType::text)
                      .hint("What was done to resolve the issue")
                      .shownWhen("issues_found", "true")
                      .correctiveAction()}),
         section("notes_section", "Notes", {Field("notes", "Notes", FieldType::text)}, nullptr, true)});
}

// Two separate questions steer the hidden fields. "pests_observed" shows the type of pest, while
// "action_required" shows the action and the follow-up date. They are independent: missing hygiene
// supplies can need an action with no pests seen, and then the action fields appear without the
// pest type.
FoodSafetyForm makePest()
{
    return templateForm(
        "tpl_pest_v1", "Pest & Hygiene Check",
        "Simple, consistent pest and hygiene inspection. Auditors want vigilance, not obsession — record what you find "
        "and what you did.",
        {"Pest check", "pest and hygiene check", "Pest check for today"},
        {declaration("status_pests", "No unresolved pest activity", "pest_activity")},
        {section("check", "Check Details",
                 {Field("area_checked", "Area Checked", FieldType::dropdown, true)
                      .compact()
                      .options({"Kitchen", "Store", "Storage", "All Areas"}),
                  Field("check_datetime", "Date & Time", FieldType::datetime, true).compact(),
                  Field("traps_checked", "Traps Checked?", FieldType::checkbox, true)}),
         section("findings", "Findings",
                 {Field("pests_observed", "Signs of Pests Observed?", FieldType::yesNo, true),
                  Field("pest_type", "Type of Pest", FieldType::dropdown)
                      .compact()
                      .options({"Rodents", "Flies", "Moths", "Cockroaches", "Other"})
                      .shownWhen("pests_observed", "true"),
                  Field("hygiene_supplies_stocked", "Hygiene Supplies Stocked?", FieldType::yesNo, true)}),
         section("action", "Action & Follow-up",
                 {Field("action_required", "Action Required?", FieldType::yesNo, true),
                  Field("action_taken", "Action Taken", FieldType::text)
                      .hint("What was done or who was called")
                      .shownWhen("action_required", "true")
                      .correctiveAction(),
                  Field("follow_up_date", "Follow-up Date", FieldType::date)
                      .compact()
                      .help(kRecheckHelp)
                      .shownWhen("action_required", "true")
                      .followUpDate(),
                  Field("notes", "Notes", FieldType::text)})});
}

// The temperature that counts as good depends on the product category, which is why the categories
// carry meanings. By the limits in the help text, chilled goods at 4°C are in range and frozen
// goods at -10°C are not, since they need -12°C or colder. The arrival temperature is not required
// because dry goods have none.
FoodSafetyForm makeDelivery()
{
    // "accepted" is a dropdown with the options "Yes" and "No", not a yes/no field, so the
    // condition on the rejection reason quotes "No" and not "false".
    return templateForm(
        "tpl_delivery_v1", "Receiving / Delivery Inspection",
        "Verifies incoming goods arrive at safe temperature and in good condition. Provides legal and operational "
        "protection against unsafe deliveries.",
        {"Receiving log", "delivery log", "receiving and deliveries", "Receiving log for today"},
        {declaration("status_acceptance", "Goods accepted", "delivery_acceptance"),
         declaration("status_temp", "Arrival temp in range", "delivery_temp")},
        {section("delivery_info", "Delivery Details",
                 {Field("supplier_name", "Supplier", FieldType::dropdown, true).source("suppliers"),
                  Field("delivery_ref", "Invoice / Delivery Ref", FieldType::text).hint("Invoice or delivery number"),
                  Field("delivery_datetime", "Delivery Date & Time", FieldType::datetime, true).compact(),
                  Field("product_category", "Product Category", FieldType::dropdown, true)
                      .compact()
                      .options({"Fresh", "Chilled", "Frozen", "Dry"})
                      .meanings({{"Fresh", "chilled"}, {"Chilled", "chilled"}, {"Frozen", "frozen"}, {"Dry", "dry"}})}),
         section("condition", "Condition Check",
                 {Field("arrival_temp", "Temperature on Arrival", FieldType::temperature)
                      .compact()
                      .hint("Leave blank for dry goods")
                      .help("Chilled and fresh goods must arrive at ≤5°C, frozen goods at ≤-12°C (-18°C is the ideal). "
                            "Dry goods need no temperature.")
                      .celsius()
                      .bounds(-30, 50),
                  Field("packaging_condition", "Packaging Condition", FieldType::dropdown, true)
                      .compact()
                      .options({"Good", "Damaged", "Compromised"}),
                  Field("accepted", "Goods Accepted?", FieldType::dropdown, true)
                      .compact()
                      .options({"Yes", "No"})
                      .meanings({{"Yes", "yes"}, {"No", "no"}}),
                  Field("rejection_reason", "Rejection Reason", FieldType::text)
                      .hint("Why the goods were rejected")
                      .shownWhen("accepted", "No")}),
         section("resolution", "Action Taken",
                 {Field("action_taken", "Action Taken", FieldType::dropdown)
                      .compact()
                      .help("Select \"Accepted\" for normal deliveries; a resolution action for rejected goods.")
                      .options({"Accepted", "Returned to Supplier", "Discarded", "Accepted with Monitoring"})
                      .correctiveAction(),
                  Field("notes", "Notes", FieldType::text).hint("e.g. \"Frozen solid\" for frozen goods")})});
}

// Competency is a dropdown with meanings, like the delivery form's acceptance, so its answer is
// the option text "Yes" or "No" and the meaning is a separate lowercase word. The next review date
// is a plain date: it carries neither the follow-up mark nor the reminder help.
FoodSafetyForm makeStaffTraining()
{
    return templateForm(
        "tpl_staff_training_v1", "Staff Training Log",
        "Records staff training sessions, skill assessments, and competency verifications. Required for Food Act "
        "compliance.",
        {"Staff training", "Staff training log"},
        {declaration("status_competency", "Competency verified", "training_competency")},
        {section("training", "Training Record",
                 {Field("training_date", "Training Date", FieldType::datetime, true).compact(),
                  Field("staff_member", "Staff Member", FieldType::text, true).hint("Full name of trainee"),
                  Field("training_topic", "Training Topic / Skill Covered", FieldType::text, true),
                  Field("trainer", "Trainer", FieldType::text, true),
                  Field("method", "Training Method", FieldType::dropdown, true)
                      .compact()
                      .options({"Verbal", "Demonstration", "Supervised Practice", "Written"}),
                  Field("competency_verified", "Competency Verified", FieldType::dropdown, true)
                      .compact()
                      .help("Did the trainee demonstrate the skill to the required standard?")
                      .options({"Yes", "No"})
                      .meanings({{"Yes", "yes"}, {"No", "no"}}),
                  Field("next_review_date", "Next Review Date", FieldType::date).compact(),
                  Field("notes", "Notes", FieldType::text)})});
}

// The immediate action is required and carries the corrective action mark, so each record has to
// say what was done. The clearance is not required, although the status is about it, so an
// accident can be recorded before the person is cleared to return.
FoodSafetyForm makeStaffAccident()
{
    return templateForm(
        "tpl_staff_accident_v1", "Staff Accident & Illness Log",
        "Records workplace accidents and staff illness events, including immediate actions taken and return-to-work "
        "clearance.",
        {"Accident log", "Illness log", "staff accident", "staff illness"},
        {declaration("status_clearance", "Return clearance recorded", "accident_clearance")},
        {section("incident", "Incident Details",
                 {Field("incident_date", "Date & Time", FieldType::datetime, true).compact(),
                  Field("staff_member", "Staff Member", FieldType::text, true),
                  Field("incident_type", "Type", FieldType::dropdown, true)
                      .compact()
                      .options({"Accident", "Illness", "Near Miss"}),
                  Field("incident_description", "Description", FieldType::text, true)
                      .hint("What happened? Include location and circumstances."),
                  Field("immediate_action", "Immediate Action Taken", FieldType::text, true).correctiveAction(),
                  Field("return_clearance", "Return-to-Work / Clearance", FieldType::text)
                      .hint("Medical clearance or date cleared to return"),
                  Field("notes", "Notes", FieldType::text)})});
}

// The link to the failed check is an entry reference, not typed text, so it can point at the
// record itself. It lies in an optional section and is not required, which leaves room for actions
// that no record led to. None of this form's fields carries the corrective action mark.
FoodSafetyForm makeCorrectiveAction()
{
    return templateForm(
        "tpl_corrective_action_v1", "Corrective Action Log",
        "Records issues observed and corrective actions taken. Cross-references other forms — any red-status entry "
        "should prompt a corrective action record. Links cause and fix so the story reads back later.",
        {"Corrective action", "Corrective action log"},
        {declaration("status_verification", "Verification recorded", "corrective_verification")},
        {section("issue", "Issue & Actions",
                 {Field("issue_date", "Date & Time", FieldType::datetime, true).compact(),
                  Field("issue_observed", "Issue Observed", FieldType::text, true).hint("What was the problem?"),
                  Field("immediate_action", "Immediate Action", FieldType::text, true),
                  Field("long_term_action", "Long-Term Action", FieldType::text).hint("What will prevent recurrence?"),
                  Field("verification", "Verification / Follow-up", FieldType::text)
                      .hint("How was the fix confirmed effective?")}),
         section("linkage", "Related Entry",
                 {Field("triggered_by_form", "Related Form / Entry", FieldType::entryRef)
                      .hint("Pick the check that failed")
                      .help("Links this corrective action to the record that triggered it, however long ago it was "
                            "filed."),
                  Field("notes", "Notes", FieldType::text)},
                 "Link this corrective action to the entry that triggered it. Auditors can then trace cause and fix "
                 "together.",
                 true)});
}

// The shorter of the two review forms; isReviewForm() knows it by its id. The yes/no questions do
// not all point the same way: yes is good news for "clean_tidy" and bad news for "pests_signs".
// Code reading the answers cannot treat yes as a pass throughout.
FoodSafetyForm makeWalkthrough()
{
    return templateForm(
        "tpl_walkthrough_v1", "Walkthrough",
        "A five-minute look at your place and your paperwork — walk the kitchen, glance at the book, note anything to "
        "fix. Your own check, on your own schedule.",
        {"walkthrough", "walk through", "weekly check", "monthly check"},
        {declaration("status_findings", "Nothing needing a fix", "walkthrough_findings")},
        {section("walk", "Walk the kitchen",
                 {Field("clean_tidy", "Place clean and tidy?", FieldType::yesNo, true),
                  Field("pests_signs", "Any signs of pests?", FieldType::yesNo, true),
                  Field("wear_damage", "Anything broken, worn, or hard to clean?", FieldType::text),
                  Field("photos", "Photos", FieldType::image).hint("Snap anything worth remembering").maxImages(4)}),
         section("book", "Look at the book",
                 {Field("records_filled", "Records getting filled the way you expect?", FieldType::yesNo, true),
                  Field("gaps_repeats", "Any gaps or repeat problems?", FieldType::text)}),
         section("people", "Your people",
                 {Field("everyone_knows", "Does everyone know what to do?", FieldType::yesNo, true),
                  Field("new_people", "Anyone new to show around?", FieldType::text)}),
         section("setup", "Your setup",
                 {Field("reminders_right", "Reminders still right for how you work?", FieldType::yesNo, true),
                  Field("forms_match", "Forms still match what you actually do?", FieldType::yesNo, true)}),
         section("fix", "Anything to fix?",
                 {findingsRow("Things needing attention"), remindMeBy(), Field("notes", "Notes", FieldType::text)})});
}

// The empty braces after the triggers are the declarations, so this form has no computed status.
// All fields but the notes are required, so a record made automatically has to supply the period,
// the count, the forms and the way of sending, just as one filled in by hand does.
FoodSafetyForm makeSentRecords()
{
    return templateForm(
        "tpl_sent_records_v1", "Sent records",
        "Written automatically when records are sent from Reports — what was sent, when, by whom. Fill it by hand if "
        "you hand records over another way.",
        {"sent records", "records sent"}, {},
        {section("sent", "Sent",
                 {Field("period", "Period covered", FieldType::text, true),
                  Field("record_count", "Records", FieldType::number, true).compact(),
                  Field("forms_included", "Forms included", FieldType::text, true),
                  Field("sent_via", "Sent via", FieldType::text, true).hint("e.g. shared from this device, posted, handed over"),
                  Field("notes", "Notes", FieldType::text)})});
}

// Eight sections in which the yes/no questions are required and the open text questions are not,
// so a review with nothing to report needs few typed words. It shares the findings row, the
// reminder date and the status declaration with the walkthrough, so a change to those helpers or
// to the rule's name affects both forms. The signature is optional.
FoodSafetyForm makeCheckingItWorks()
{
    return templateForm(
        "tpl_checking_it_works_v1", "Checking It Works",
        "The deeper check, every month or two: read back over the period, look at how the whole setup is holding up, "
        "and write down what you found. Longer than a Walkthrough — this is the one worth keeping.",
        {"checking it works", "check it works", "periodic review"},
        {declaration("status_findings", "Nothing needing a fix", "walkthrough_findings")},
        {section("period", "The period",
                 {Field("period_covered", "What period are you looking at?", FieldType::dropdown, true)
                      .options({"This month", "Last 3 months", "Last 6 months", "Since the last one"})}),
         section("records", "Your records",
                 {Field("records_complete", "Records filled the way you expect, right through?", FieldType::yesNo, true),
                  Field("records_on_the_day", "Getting written up on the day, not days later?", FieldType::yesNo, true),
                  Field("gaps", "Where were the gaps?", FieldType::text).hint("Which form, roughly when, and why")}),
         section("temperatures", "Fridges and temperatures",
                 {Field("temps_in_range", "Fridge and freezer temps sitting where they should?", FieldType::yesNo, true),
                  Field("temp_problems", "Any temperature problems, and what happened?", FieldType::text),
                  Field("thermometer_checked", "Thermometer checked against iced water?", FieldType::yesNo, true)
                      .help("Ice and water should read 0°C, give or take a degree."),
                  Field("thermometer_date", "Last checked", FieldType::date).compact()}),
         section("problems", "When something went wrong",
                 {Field("problems_written_down", "Were the problems that came up written down?", FieldType::yesNo, true),
                  Field("problems_closed", "Were they all sorted and closed off?", FieldType::yesNo, true),
                  Field("still_open", "Anything still open?", FieldType::text)}),
         section("food", "Food in, food out",
                 {Field("deliveries_checked", "Deliveries checked and recorded as they arrive?", FieldType::yesNo, true),
                  Field("can_trace", "Could you show where a batch of food came from?", FieldType::yesNo, true)
                      .help("Invoices, labels, supplier names — enough to follow it back."),
                  Field("pull_from_sale", "Would you know what to do if something had to be pulled from sale?",
                        FieldType::yesNo, true),
                  Field("allergens_answerable", "Can anyone on shift tell a customer what is in a dish?", FieldType::yesNo,
                        true)}),
         section("place", "The place itself",
                 {Field("cleaning_on_schedule", "Cleaning happening the way the schedule says?", FieldType::yesNo, true),
                  Field("repairs_needed", "Anything needing repair or replacing?", FieldType::text),
                  Field("photos", "Photos", FieldType::image).hint("Anything worth showing").maxImages(4)}),
         section("people", "Your people",
                 {Field("people_trained", "Everyone trained for the job they actually do?", FieldType::yesNo, true),
                  Field("new_starters", "Anyone new since last time, and were they shown around?", FieldType::text),
                  Field("sickness_rules", "Does everyone know to stay home when they are sick?", FieldType::yesNo, true)}),
         section("how_it_went", "How it went",
                 {Field("overall", "Overall, how is it going?", FieldType::dropdown, true)
                      .options({"All good", "A few small things", "Some real work to do"}),
                  Field("what_changes", "Anything you will change?", FieldType::text), findingsRow("Things to fix"),
                  remindMeBy(),
                  Field("signed_off", "Sign it off", FieldType::signature)
                      .help("Optional — your mark that you did this check.")})});
}

// One row stands for one fridge or freezer, so a single record covers any number of them. Each row
// stores its safe range as text beside the reading and the verdict, so it shows what the reading
// was held against. The time is a text column, unlike the cooling form's date and time, and the
// temperature has no bounds.
FoodSafetyForm makeManualTemperatures()
{
    FoodSafetyForm form = templateForm(
        "fs_manual_temperatures_v1", "Fridge temperatures (by hand)",
        "Filled in from Quick Checks: each fridge and freezer, its temperature and what was done if it was out of "
        "range.",
        {}, {declaration("status_in_range", "Every reading in range", "manual_units_in_range")},
        {section("units", "Fridges and freezers",
                 {Field("units", "Readings", FieldType::repeatableRow, true)
                      .columns({Field("unit", "Fridge", FieldType::text, true),
                                Field("time", "Time", FieldType::text, true).compact(),
                                Field("temperature", "Temperature", FieldType::temperature, true).compact().celsius(),
                                Field("range", "Safe range", FieldType::text, true).compact(),
                                Field("in_range", "In range", FieldType::yesNo, true).compact(),
                                Field("action", "What was done", FieldType::text),
                                Field("notes", "Notes", FieldType::text)})})});
    // templateForm() has already set the shared times, so these lines must come after it. This
    // form gets times of its own, with the change eight hours after the creation.
    form.createdAt = QDateTime(QDate(2026, 10, 31), QTime(0, 0), Qt::UTC);
    form.updatedAt = QDateTime(QDate(2026, 10, 31), QTime(8, 0), Qt::UTC);
    return form;
}

}  // namespace exampleforms

// This and the accessors below build their form on the first call, and the language guarantees
// that this happens once even when threads meet there. The reference stays valid until the program
// ends. It is const and shared by all callers, so one who wants to adapt a template has to copy it
// first.
const FoodSafetyForm& ExampleForms::cooling()
{
    static const FoodSafetyForm form = exampleforms::makeCooling();
    return form;
}

const FoodSafetyForm& ExampleForms::coldStorage()
{
    static const FoodSafetyForm form = exampleforms::makeColdStorage();
    return form;
}

const FoodSafetyForm& ExampleForms::reheating()
{
    static const FoodSafetyForm form = exampleforms::makeReheating();
    return form;
}

const FoodSafetyForm& ExampleForms::cleaning()
{
    static const FoodSafetyForm form = exampleforms::makeCleaning();
    return form;
}

const FoodSafetyForm& ExampleForms::pest()
{
    static const FoodSafetyForm form = exampleforms::makePest();
    return form;
}

const FoodSafetyForm& ExampleForms::delivery()
{
    static const FoodSafetyForm form = exampleforms::makeDelivery();
    return form;
}

const FoodSafetyForm& ExampleForms::staffTraining()
{
    static const FoodSafetyForm form = exampleforms::makeStaffTraining();
    return form;
}

const FoodSafetyForm& ExampleForms::staffAccident()
{
    static const FoodSafetyForm form = exampleforms::makeStaffAccident();
    return form;
}

const FoodSafetyForm& ExampleForms::correctiveAction()
{
    static const FoodSafetyForm form = exampleforms::makeCorrectiveAction();
    return form;
}

const FoodSafetyForm& ExampleForms::walkthrough()
{
    static const FoodSafetyForm form = exampleforms::makeWalkthrough();
    return form;
}

const FoodSafetyForm& ExampleForms::sentRecords()
{
    static const FoodSafetyForm form = exampleforms::makeSentRecords();
    return form;
}

const FoodSafetyForm& ExampleForms::checkingItWorks()
{
    static const FoodSafetyForm form = exampleforms::makeCheckingItWorks();
    return form;
}

// Returns copies in a fixed order. A new template has to be added here by hand; otherwise only its
// own accessor reaches it. The manual temperatures form is not in the list.
QList<FoodSafetyForm> ExampleForms::all()
{
    return {cooling(),       coldStorage(),   reheating(),        cleaning(),    pest(),        delivery(),
            staffTraining(), staffAccident(), correctiveAction(), walkthrough(), sentRecords(), checkingItWorks()};
}

QList<FoodSafetyForm> ExampleForms::firstRunForms()
{
    // Works on its own copy, so all() is not affected. Two of the twelve templates are taken out
    // by id, which leaves ten in their old order. The ids are repeated here as text: if one
    // changes in its make function alone, that form comes back into this list without any error.
    QList<FoodSafetyForm> forms = all();
    forms.removeIf([](const FoodSafetyForm& form) {
        return form.id == QLatin1String("tpl_checking_it_works_v1") || form.id == QLatin1String("tpl_cold_storage_v1");
    });
    return forms;
}

// A form without a template id compares unequal to both texts and so is not a review form. The two
// ids repeat those in makeWalkthrough() and makeCheckingItWorks() and must be changed along with
// them.
bool ExampleForms::isReviewForm(const std::optional<QString>& templateId)
{
    return templateId == QStringLiteral("tpl_walkthrough_v1") || templateId == QStringLiteral("tpl_checking_it_works_v1");
}

// Built once like the templates above but kept apart from them, so neither all() nor
// firstRunForms() includes it and callers have to ask for it here.
const FoodSafetyForm& ManualTemperatureForm::form()
{
    static const FoodSafetyForm form = exampleforms::makeManualTemperatures();
    return form;
}

}  // namespace brelvo
