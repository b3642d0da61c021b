/*
 * Assembles the system prompt that tells a language model how to turn dictated checks into
 * `entries.create` calls. The text is gathered as a list of lines and joined at the end. Fixed
 * instructions come first, then the site's rules, recent entries if there are any, the form on
 * screen if there is one, and last the active forms. Each form's field lines are derived from its
 * tool schema but follow the order of the form itself.
 */
#include "features/food_safety/services/entry_system_prompt.h"

#include "features/food_safety/services/form_to_tool_schema.h"
#include "features/food_safety/services/voice_merge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace brelvo {

namespace {

// The name the verified-by rule gives as its example of someone else.
const QString kExampleName = QStringLiteral("Priya");

// Adds the section used when dictation starts inside an open form. It shows the model the page and
// the answers so far as context, and asks for only what is new, so that known answers and table
// rows do not come back a second time. The closing empty string separates it from the next
// heading.
void writeOnScreen(QStringList& lines, const FormOnScreen& onScreen)
{
    QJsonObject given;
    for (auto it = onScreen.answers.begin(); it != onScreen.answers.end(); ++it)
        if (!isEmptyAnswer(FormElement{}, it.value()))   // false counts: no field makes it empty
            given.insert(it.key(), it.value());
    // `toJson` returns UTF-8 bytes, so they are decoded as such to keep accented text intact.
    // Compact form keeps the answers on one line of the list item.
    const QString answers = given.isEmpty() ? QStringLiteral("(none yet)")
                                            : QString::fromUtf8(QJsonDocument(given).toJson(QJsonDocument::Compact));
    // Each `<<` adds one line. `+` binds tighter, so an item pieced together from several strings
    // is still a single line.
    lines << QStringLiteral("## The form on screen")
          << QStringLiteral("The user is already inside the one form below and tapped the mic there, so they will not say "
                            "its name. Fill that form.")
          << QStringLiteral("- They are on the page \"") + onScreen.pageTitle + QStringLiteral("\" (fields: ") +
                 onScreen.pageFieldIds.join(QStringLiteral(", ")) +
                 QStringLiteral("). Something that could fit several fields most likely belongs on this page.")
          << QStringLiteral("- Answers already given: ") + answers
          << QStringLiteral("- Return only what the user said in this recording. Do not repeat answers already given, and "
                            "do not fill a field they did not mention just because it is empty.")
          << QStringLiteral("- For a table (`repeatableRow`) field, return only the new rows from this recording, never the "
                            "rows already there. A reading said on its own (\"62 degrees\", \"down to 20 now\") is one new "
                            "row; its time is the current time unless they say when it was taken.")
          << QStringLiteral("- Only give a value for a field that is already answered when the user clearly changes it "
                            "(\"change the product to beef stew\").")
          << QString();
}

}  // namespace

// Walks the form for order and the schema for content: a field is listed only when its id is also
// a property of the schema. A number field "fridge_temp" without a description becomes
// "fridge_temp (number): fridge_temp".
QStringList fillableFieldLines(const FoodSafetyForm& form)
{
    const QJsonValue parameters = formToToolSchema(form).tool.value("parameters");
    // A schema without a properties object gives an empty list, which `formFieldsBlock` shows as
    // "Fields: (none)".
    if (!parameters.isObject() || !parameters.toObject().value("properties").isObject())
        return {};
    const QJsonObject properties = parameters.toObject().value("properties").toObject();
    // The schema's map keeps no order of its own: its properties follow the form.
    QStringList lines;
    QSet<QString> listed;
    for (const FormSection& section : form.sections)
        for (const FormElement& element : section.elements) {
            const QString& key = element.id;
            // The verifier is left out because the prompt asks for that person in the separate
            // `verifiedBy` argument. An id used twice in the form is listed once, at its first
            // place.
            if (key == u"verified_by" || listed.contains(key) || !properties.contains(key))
                continue;
            listed.insert(key);
            const QJsonValue property = properties.value(key);
            const QJsonObject described = property.toObject();
            // A JSON schema may give `type` as an array of names; that, like a missing type, is
            // shown as "string".
            const QString type = described.value("type").isString() ? described.value("type").toString()
                                                                      : QStringLiteral("string");
            const QString description = described.value("description").isString()
                                            ? described.value("description").toString()
                                            : key;
            lines.append(key + QStringLiteral(" (") + type + QStringLiteral("): ") + description);
        }
    return lines;
}

// The heading names `fieldValues` because the ids listed under it are the keys the model must use
// in that argument. A form with no fields still gets a line, so its section is never left bare.
QStringList formFieldsBlock(const FoodSafetyForm& form)
{
    const QStringList fields = fillableFieldLines(form);
    if (fields.isEmpty())
        return {QStringLiteral("Fields: (none)")};
    QStringList lines{QStringLiteral("Fields (key `fieldValues` by these ids):")};
    for (const QString& field : fields)
        lines << QStringLiteral("- ") + field;
    return lines;
}

// `now` is formatted in the zone it carries, so it has to be in the user's local time already: the
// model resolves "yesterday" and "1 p.m." against these two texts. The other texts go in as given,
// apart from trimming the rules, recent entries and form descriptions.
QString buildEntrySystemPrompt(const QString& userName, const QList<FoodSafetyForm>& forms, const QDateTime& now,
                               const std::optional<QString>& recentEntries, const QString& siteId,
                               const std::optional<QString>& siteRules, const std::optional<FormOnScreen>& onScreen)
{
    // Used both for the current user and in the verified-by rule, so "verified by me" leads to
    // exactly the name stated above.
    const QString quotedUser = QLatin1Char('"') + userName + QLatin1Char('"');
    // The order matters at the end: the last line here is the site rules heading, so the next
    // thing appended must be the rules themselves.
    QStringList lines{
        QStringLiteral("You are a food-safety entry assistant for a hospitality site. The user dictates one or more "
                       "completed checks in their own words; you turn each into a structured entry by calling the "
                       "`entries.create` tool."),
        QString(),
        QStringLiteral("The active site id is \"") + siteId + QStringLiteral("\". Today is ") +
            now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("; the current time is ") +
            now.toString(QStringLiteral("HH:mm")) + QStringLiteral("."),
        QStringLiteral("The current user is ") + quotedUser + QStringLiteral("."),
        QString(),
        QStringLiteral("## How to respond"),
        QStringLiteral("- Call `entries.create` once per check the user describes. One utterance may contain several "
                       "checks \u2014 emit several calls."),
        QStringLiteral("- `entries.create` takes: `formId` (the form being filled), `fieldValues` (an object keyed by "
                       "element id \u2014 see each form below), `verifiedBy` (the person who completed/verified the "
                       "check), and `createdVia`."),
        QStringLiteral("- Always pass `createdVia: \"voiceAgent\"`."),
        QStringLiteral("- If the user says the check was done on an **earlier day** (\"yesterday\", \"on Friday\", \"I "
                       "forgot Saturday's\"), pass `recordedFor` as that day in YYYY-MM-DD. Otherwise omit it \u2014 it "
                       "defaults to today. Never guess an earlier day from context alone; only set it when the user says "
                       "so."),
        QStringLiteral("- The user nearly always leads with the form name (it may be *close*, not exact \u2014 \"Receiving "
                       "deliveries log\" -> a form named \"Receiving Delivery\"). Match it to one of the forms below. If "
                       "you genuinely cannot tell which form, make your best guess, fill it, and say so in a short text "
                       "reply so the review card flags it."),
        QStringLiteral("- Nothing you propose is saved until the user confirms it on a review card, so prefer a "
                       "best-effort filled entry over asking questions."),
        QString(),
        QStringLiteral("## Filling fields"),
        QStringLiteral("- **Verified by**: if the user says \"verified by me\" or \"I verified\", set `verifiedBy` to ") +
            quotedUser + QStringLiteral(". If they name a different person (e.g. \"verified by ") + kExampleName +
            QStringLiteral("\"), use that literal name."),
        QStringLiteral("- **Dates and times**: resolve relative references (\"today\", \"10:47 a.m.\", \"1 p.m.\") "
                       "against the current date/time above, as ISO-8601. If a check has no time, use the current time."),
        QStringLiteral("- **Multiple readings** (e.g. a cooling log read at several times): put each as its own row in "
                       "the `repeatableRow` array field \u2014 do not flatten them into one value or drop any."),
        QStringLiteral("- **Spoken numbers**: convert to numeric values (\"four point one\" -> 4.1, \"minus "
                       "seventeen\" -> -17)."),
        QStringLiteral("- **Notes**: route any free-form remark (\"Note, \u2026\", asides about method/condition) to the "
                       "form's notes/text field; never drop it."),
        QStringLiteral("- **Outcomes**: map status words (\"all acceptable\", \"acceptable\", \"satisfactory\", \"no "
                       "faults found\", \"no evidence of rodents\") to the form's outcome / yes-no field."),
        QStringLiteral("- Only set fields the user actually supplied (plus inferred datetime/verifiedBy). Leave "
                       "unmentioned optional fields out."),
        QString(),
        QStringLiteral("## Input style"),
        QStringLiteral("Handle natural, free-form phrasing as-is \u2014 the user has not been given a rigid format. (The "
                       "screen gently suggests \"say the form name, then each field and its value\", but treat that as a "
                       "hint, not a requirement.)"),
        QString(),
        QStringLiteral("## Site rules"),
    };
    // Rules that are absent or only white space count as none. The heading is already in the list,
    // so a placeholder stands under it.
    const QString rules = siteRules.value_or(QString()).trimmed();
    lines << (rules.isEmpty() ? QStringLiteral("(none set yet)") : rules) << QString();
    // Here the heading is added together with its text, so without recent entries the whole
    // section is left out.
    if (const QString recent = recentEntries.value_or(QString()).trimmed(); !recent.isEmpty())
        lines << QStringLiteral("## Recent entries (context only)") << recent << QString();
    // The section speaks of "the one form below", so it has to come before the forms, and the
    // caller should pass just that form. Nothing here narrows `forms` to the one on screen.
    if (onScreen)
        writeOnScreen(lines, *onScreen);
    lines << QStringLiteral("## Available forms");
    // Tracks what was written, not whether `forms` is empty: a list holding only inactive forms
    // must also end in the "none yet" line.
    bool listedAny = false;
    for (const FoodSafetyForm& form : forms) {
        if (!form.isActive)
            continue;
        listedAny = true;
        // The name is what the user says and the id is what `entries.create` takes, so the model
        // needs both side by side.
        lines << QStringLiteral("### ") + form.name + QStringLiteral(" (formId: ") + form.id + QLatin1Char(')');
        if (const QString description = form.description.value_or(QString()).trimmed(); !description.isEmpty())
            lines << description;
        if (!form.triggerPhrases.isEmpty())
            lines << QStringLiteral("Spoken as: ") + form.triggerPhrases.join(QStringLiteral("; "));
        // Streaming a list appends its lines one by one; the empty string then leaves a blank line
        // before the next form.
        lines << formFieldsBlock(form) << QString();
    }
    if (!listedAny)
        lines << QStringLiteral("(none yet \u2014 this site has no forms to fill)");
    // Every line gets its own line break, so empty strings become blank lines and the prompt ends
    // with a break.
    QString prompt;
    for (const QString& line : lines)
        prompt += line + QLatin1Char('\n');
    return prompt;
}

}  // namespace brelvo
