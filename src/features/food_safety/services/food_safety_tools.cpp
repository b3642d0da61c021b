/*
 * Turns JSON tool calls from the AI agent loop into reads and writes of forms, site rules, starter
 * sets and entries. Building the registrar provider at the end runs foodSafetyTools, which pairs a
 * tool name and input schema with a handler, and hands the results to the tool registry. A handler
 * checks its input, fetches the service it needs from the container, awaits it and answers in
 * JSON. Handlers given a siteId first compare it with the session's current site, while those that
 * change a form load it by id and save a modified copy. Expected refusals come back as an object
 * with an "error" key, and input of the wrong kind is thrown as ToolInputException. Nothing is
 * kept between calls except the container reference, so the container must outlive the tools.
 */
#include "features/food_safety/services/food_safety_tools.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/ai/services/tool_registry.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/form_section_input.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/form_to_tool_schema.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/services/status_rules.h"
#include "utils/id_gen.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace brelvo {

namespace {

// A required input of the wrong kind: the agent loop hands the model this text.
class ToolInputException : public AppException {
public:
    explicit ToolInputException(const QString& message) : AppException(message) {}
};

// The answer for a refusal the model can act on, such as an unknown form or another site. It is an
// ordinary return value, so the tool call itself completes; only input of the wrong kind goes out
// as an exception.
QJsonObject error(const QString& text)
{
    return {{"error", text}};
}

QJsonObject formNotFound(const QString& formId)
{
    return error(QStringLiteral("form not found: ") + formId);
}

// Reads a key that has to be there as text. A missing key reads as undefined, which is not a
// string, so it throws just as a number does: formId 12 and no formId both give "formId must be
// text". Empty text passes, so a caller that needs content has to test for it.
QString requiredText(const QJsonObject& input, const char* key)
{
    const QJsonValue value = input.value(QLatin1String(key));
    if (!value.isString())
        throw ToolInputException(QString::fromLatin1(key) + QStringLiteral(" must be text"));
    return value.toString();
}

// Treats an empty site id as no site at all. Without this, a call with an empty siteId would equal
// an empty session value in refusedSite and pass as a match.
std::optional<QString> currentSiteIdIn(ProviderContainer& container)
{
    std::optional<QString> site = container.read(currentSiteIdProvider);
    if (site && site->isEmpty())
        return std::nullopt;
    return site;
}

// The model names the site it means; only the one the user works in may be read or written.
std::optional<QJsonObject> refusedSite(ProviderContainer& container, const QString& siteId)
{
    const std::optional<QString> site = currentSiteIdIn(container);
    // Having no current site refuses whatever id was sent, so the tools that take a siteId do
    // nothing until a site is chosen.
    if (!site || *site != siteId)
        return error(kSiteMustBeActive);
    return std::nullopt;
}

// One property of a JSON Schema. The description key is left out when there is none. Descriptions
// are decoded as UTF-8 because some hold a long dash, which Latin-1 decoding would turn into
// several wrong characters; type names are plain ASCII.
QJsonObject typed(const char* type, const char* description = nullptr)
{
    QJsonObject property{{"type", QString::fromLatin1(type)}};
    if (description)
        property.insert("description", QString::fromUtf8(description));
    return property;
}

QJsonObject stringList(const char* description = nullptr)
{
    QJsonObject property{{"type", "array"}, {"items", typed("string")}};
    if (description)
        property.insert("description", QString::fromUtf8(description));
    return property;
}

// The object wrapper around a set of properties. The required list only tells the model what to
// send; nothing here enforces it, so a handler still has to check its own input.
QJsonObject schema(QJsonObject properties, QJsonArray required)
{
    return {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
}

QJsonObject changed(const QString& formId)
{
    return {{"formId", formId}, {"ok", true}};
}

// Fetched from the container at the time of use, not when the tools are registered. The reference
// belongs to the container, and callers must not keep it beyond the call.
FormService& forms(ProviderContainer& container)
{
    return container.read(formServiceProvider);
}

SiteRulesService& rules(ProviderContainer& container)
{
    return container.read(siteRulesServiceProvider);
}

// Keeps the text items in order and drops the rest without an error: ["fridge", 3, "freezer"]
// gives fridge and freezer. A value that is not an array gives an empty list, so callers that must
// tell "wrong kind" from "empty list" check isArray first.
QStringList textsIn(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        if (item.isString())
            texts.push_back(item.toString());
    return texts;
}

// ---- forms ----

QCoro::Task<QJsonValue> listForms(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    const QList<FoodSafetyForm> all = co_await forms(container).getFormsForSite(siteId);
    QJsonArray listed;
    for (const FoodSafetyForm& form : all) {
        // Deactivated forms are left out of the list, though the tools that take a formId can
        // still load one, which is how forms.update can switch a form back on.
        if (!form.isActive)
            continue;
        QJsonObject item{{"id", form.id}, {"name", form.name}};
        // The key is absent for an uncategorised form, not null or empty.
        if (form.categoryId)
            item.insert("categoryId", *form.categoryId);
        listed.push_back(item);
    }
    co_return listed;
}

QCoro::Task<QJsonValue> formSchema(ProviderContainer& container, QJsonObject input)
{
    const QString formId = requiredText(input, "formId");
    const std::optional<FoodSafetyForm> form = co_await forms(container).getForm(formId);
    if (!form)
        co_return formNotFound(formId);
    co_return formToToolSchema(*form).tool;
}

QCoro::Task<QJsonValue> createForm(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    const QString name = requiredText(input, "name");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    const QDateTime now = container.read(clockProvider).now();
    // The sections are parsed before the form is built, so a malformed section ends the call with
    // the parser's message and nothing has been saved.
    QList<FormSection> sections;
    try {
        sections = parseFormSections(input.value("sections"));
    } catch (const FormSectionParseException& refused) {
        co_return error(refused.userMessage());
    }
    FoodSafetyForm form;
    form.id = idGen14();
    form.siteId = siteId;
    form.name = name;
    if (input.value("description").isString())
        form.description = input.value("description").toString();
    if (input.value("categoryId").isString())
        form.categoryId = input.value("categoryId").toString();
    form.sections = sections;
    form.isActive = true;
    // Both stamps come from the same clock reading, so a new form starts with equal created and
    // updated times.
    form.createdAt = now;
    form.updatedAt = now;
    co_await forms(container).saveForm(form);
    co_return QJsonObject{{"formId", form.id}};
}

// Applies a partial patch to a stored form. The fields present with the right type are collected
// in FormChanges, and copyWith makes the copy that is saved. A field of another type is passed
// over without an error: isActive sent as the text "false" leaves the flag as it was.
QCoro::Task<QJsonValue> updateForm(ProviderContainer& container, QJsonObject input)
{
    const QString formId = requiredText(input, "formId");
    const std::optional<FoodSafetyForm> form = co_await forms(container).getForm(formId);
    if (!form)
        co_return formNotFound(formId);
    const QJsonValue patchValue = input.value("patch");
    // A missing or null patch counts as an empty one, and toObject then yields no keys. Other
    // non-objects are thrown back, since toObject would quietly turn them into an empty patch and
    // the model would be told its change had succeeded.
    if (!patchValue.isUndefined() && !patchValue.isNull() && !patchValue.isObject())
        throw ToolInputException(QStringLiteral("patch must be a map"));
    const QJsonObject patch = patchValue.toObject();
    FormChanges changes;
    const QJsonValue sections = patch.value("sections");
    // Null sections mean the same as none sent: the stored sections stay. This differs from
    // description and categoryId, where null clears the field.
    if (!sections.isUndefined() && !sections.isNull()) {
        try {
            // The new list takes the place of the stored sections as a whole, so the model has to
            // send the sections it wants to keep too. The stored form is passed along because the
            // freshly parsed sections alone know nothing of what it held.
            changes.sections = carryOverOptionMeanings(parseFormSections(sections), *form);
        } catch (const FormSectionParseException& refused) {
            co_return error(refused.userMessage());
        }
    }
    if (patch.value("name").isString())
        changes.name = patch.value("name").toString();
    if (patch.value("description").isString())
        changes.description = patch.value("description").toString();
    if (patch.value("isActive").isBool())
        changes.isActive = patch.value("isActive").toBool();
    if (patch.value("categoryId").isString())
        changes.categoryId = patch.value("categoryId").toString();
    // An empty array is still an array, so [] sets an empty phrase list, whereas leaving the key
    // out keeps the current phrases.
    if (patch.value("triggerPhrases").isArray())
        changes.triggerPhrases = textsIn(patch.value("triggerPhrases"));
    // Clearing needs its own flags because an unset optional in FormChanges already means "leave
    // alone". With {"description": null} the flag is true and the optional stays unset; with {}
    // both are off; with {"description": "x"} only the optional is set.
    changes.clearDescription = patch.contains("description") && patch.value("description").isNull();
    changes.clearCategoryId = patch.contains("categoryId") && patch.value("categoryId").isNull();
    co_await forms(container).saveForm(form->copyWith(changes));
    co_return changed(formId);
}

QCoro::Task<QJsonValue> setTriggerPhrases(ProviderContainer& container, QJsonObject input)
{
    const QString formId = requiredText(input, "formId");
    const std::optional<FoodSafetyForm> form = co_await forms(container).getForm(formId);
    if (!form)
        co_return formNotFound(formId);
    const QJsonValue phrases = input.value("phrases");
    // Checked here because textsIn would read a non-array as an empty list, and a mistyped call
    // would then wipe the phrases. The list sent replaces the old one; it is not merged with it.
    if (!phrases.isArray())
        throw ToolInputException(QStringLiteral("phrases must be a list"));
    co_await forms(container).saveForm(form->copyWith({.triggerPhrases = textsIn(phrases)}));
    co_return changed(formId);
}

// Sets or clears the category in one call. Only non-empty text sets it; null, empty text, a number
// or a missing key all clear it, so there is no input that leaves the category untouched.
QCoro::Task<QJsonValue> setCategory(ProviderContainer& container, QJsonObject input)
{
    const QString formId = requiredText(input, "formId");
    const std::optional<FoodSafetyForm> form = co_await forms(container).getForm(formId);
    if (!form)
        co_return formNotFound(formId);
    const QJsonValue category = input.value("categoryId");
    FormChanges changes;
    if (category.isString() && !category.toString().isEmpty())
        changes.categoryId = category.toString();
    else
        changes.clearCategoryId = true;
    co_await forms(container).saveForm(form->copyWith(changes));
    co_return changed(formId);
}

// ---- site rules ----

QCoro::Task<QJsonValue> getRules(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    // A site with no stored rules is not an error: it answers with empty content and version 0.
    const std::optional<SiteRules> stored = co_await rules(container).getSiteRules(siteId);
    co_return QJsonObject{{"siteId", siteId},
                          {"content", stored ? stored->content : QString()},
                          {"version", stored ? stored->version : 0}};
}

// Only reads. It returns the stored text next to the proposed one so that the two can be compared,
// with empty text standing for the old side when the site has no rules yet. Saving is left to
// commitRules, which takes the content again and does not look at an earlier proposal.
QCoro::Task<QJsonValue> proposeRules(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    const QString content = requiredText(input, "content");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    const std::optional<SiteRules> stored = co_await rules(container).getSiteRules(siteId);
    co_return SiteRulesUpdateProposal{siteId, stored ? stored->content : QString(), content}.toJson();
}

QCoro::Task<QJsonValue> commitRules(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    const QString content = requiredText(input, "content");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    SiteRulesService& service = rules(container);
    const std::optional<SiteRules> stored = co_await service.getSiteRules(siteId);
    // A first save needs a base too, so an unsaved document for the site stands in when nothing is
    // stored. Either way copyWith changes the content only, and the base carries the version that
    // the save is checked against.
    const SiteRules base = stored ? *stored : SiteRules::unsaved(siteId, container.read(clockProvider).now());
    // Saved only over the version just read: a refusal reaches the model as its error.
    co_await service.saveSiteRules(base.copyWith(content));
    // Read again so that the version in the answer is the one now stored, not one worked out here.
    // The fallback of 1 is used only if this second read finds nothing.
    const std::optional<SiteRules> after = co_await service.getSiteRules(siteId);
    co_return QJsonObject{{"siteId", siteId}, {"version", after ? after->version : 1}, {"ok", true}};
}

// ---- starter set ----

QList<QHash<QString, QString>> proposalEntries(const QJsonValue& value)
{
    QList<QHash<QString, QString>> entries;
    // A value that is not an array gives no entries, so leaving out "add" or "hide" simply skips
    // that loop. Items that are not objects are dropped, and within an object only text members
    // are kept: {"formId": 7} becomes an empty map, which the caller then has to recognise as
    // having no id.
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            continue;
        QHash<QString, QString> entry;
        const QJsonObject map = item.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().isString())
                entry.insert(it.key(), it.value().toString());
        entries.push_back(entry);
    }
    return entries;
}

QCoro::Task<QJsonValue> proposeStarterSet(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    const QList<FoodSafetyForm> templates = ExampleForms::all();
    int added = 0;
    for (const QHash<QString, QString>& entry : proposalEntries(input.value("add"))) {
        const auto found = std::find_if(templates.begin(), templates.end(), [&](const FoodSafetyForm& form) {
            return form.id == entry.value(QStringLiteral("templateId"));
        });
        // An id that matches no template is skipped without an error. It shows only in the count:
        // three entries with one unknown id give at most 2 added.
        if (found == templates.end())
            continue;
        // Counted only when the service answers true, so "added" can be lower than the number of
        // templates found.
        if (co_await container.read(foodSafetyFirstRunServiceProvider).addStarterForm(siteId, *found))
            ++added;
    }
    int hidden = 0;
    for (const QHash<QString, QString>& entry : proposalEntries(input.value("hide"))) {
        // Tested with contains because value() would return an empty id for a missing key, and
        // that would be passed on as a form to deactivate.
        if (!entry.contains(QStringLiteral("formId")))
            continue;
        co_await forms(container).deactivateForm(entry.value(QStringLiteral("formId")));
        ++hidden;
    }
    co_return QJsonObject{{"added", added}, {"hidden", hidden}, {"ok", true}};
}

// ---- entries ----

bool namesAFile(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject map = value.toObject();
        if (map.contains("localPath") || map.contains("s3Key"))
            return true;
        for (const QJsonValue& inner : map)
            if (namesAFile(inner))
                return true;
        return false;
    }
    if (value.isArray()) {
        for (const QJsonValue& inner : value.toArray())
            if (namesAFile(inner))
                return true;
    }
    return false;
}

// Maps the stored name of an origin back to its enum value. A missing or null value means
// chatAgent; anything else must match a name exactly, including case, or the call is thrown back.
// A new enum value has to be added both to this loop and to the message below.
EntryCreatedVia createdViaFrom(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return EntryCreatedVia::chatAgent;
    const QString name = value.toString();
    for (EntryCreatedVia via : {EntryCreatedVia::manual, EntryCreatedVia::voiceKeyword, EntryCreatedVia::voiceAgent,
                                EntryCreatedVia::voiceAssisted, EntryCreatedVia::chatAgent, EntryCreatedVia::aiAssisted,
                                EntryCreatedVia::sensors})
        if (value.isString() && storedName(via) == name)
            return via;
    throw ToolInputException(QStringLiteral("createdVia is not one of manual, voiceKeyword, voiceAgent, voiceAssisted, "
                                            "chatAgent, aiAssisted, sensors"));
}

// Files a completed entry for a form. Everything that can be refused is checked before the entry
// is built, so a refused call saves nothing and can be repeated in full.
QCoro::Task<QJsonValue> createEntry(ProviderContainer& container, QJsonObject input)
{
    const QString formId = requiredText(input, "formId");
    FormService& service = forms(container);
    const std::optional<FoodSafetyForm> form = co_await service.getForm(formId);
    if (!form)
        co_return formNotFound(formId);
    // The session's site comes first, then the site the form belongs to, and empty text only when
    // neither is known.
    const QString siteId = currentSiteIdIn(container).value_or(form->siteId.value_or(QString()));
    // File references are taken out before the required check, so a value dropped here cannot
    // count as an answer. A fieldValues that is not an object becomes an empty one, and the
    // required fields are then reported as missing.
    const QJsonObject fieldValues = withoutFileReferences(input.value("fieldValues").toObject(), *form);
    const QString verifiedBy = input.value("verifiedBy").toString();
    QJsonArray missing;
    // Blank text such as "  " counts as missing, as does a value that is not text. The gap is put
    // in the same list as the form's own fields, so the model can ask for everything in one go
    // instead of being refused once per field.
    if (verifiedBy.trimmed().isEmpty())
        missing.push_back(QJsonObject{{"id", "verifiedBy"}, {"label", "Completed by"}});
    for (const FormSection& section : form->sections)
        for (const FormElement& element : SectionStatusEvaluator::missingRequired(section, fieldValues))
            missing.push_back(QJsonObject{{"id", element.id}, {"label", element.label}});
    if (!missing.isEmpty())
        co_return QJsonObject{{"error", "required fields missing: ask for these, then call again"}, {"missing", missing}};
    // Read after the missing check, so a call with both a gap and a bad createdVia hears about the
    // gap first.
    const EntryCreatedVia via = createdViaFrom(input.value("createdVia"));
    const QDateTime now = container.read(clockProvider).now();

    FormEntry entry;
    // The id is fixed before the save, so its queued send is one key and a resend files it once.
    entry.id = idGen14();
    entry.siteId = siteId;
    entry.formId = formId;
    entry.formName = form->name;
    entry.submittedByUserId = service.currentActorId();
    entry.submittedByName = service.currentActorName();
    entry.verifiedBy = verifiedBy;
    entry.submittedAt = now;
    // Stays unset when no usable day was sent. An unreadable or future day does not refuse the
    // entry, and submittedAt holds the real time of filing in either case.
    entry.recordedFor = parseRecordedFor(input.value("recordedFor"), now);
    entry.fieldValues = fieldValues;
    entry.isComplete = true;
    entry.syncStatus = SyncStatus::pending;
    entry.createdVia = via;
    entry.computedStatuses = ComputedStatusRules::evaluate(*form, fieldValues);
    // Keeps the form as it was when filled in, so later edits to the form do not change what this
    // entry was answered against. The statuses, the snapshot and the save all use the one form
    // loaded above.
    entry.formSnapshot = form->toJson();
    co_await service.saveEntry(entry, *form);
    co_return QJsonObject{{"entryId", entry.id}, {"ok", true}};
}

QCoro::Task<QJsonValue> recentEntries(ProviderContainer& container, QJsonObject input)
{
    const QString siteId = requiredText(input, "siteId");
    if (const auto refused = refusedSite(container, siteId))
        co_return *refused;
    const QJsonValue nValue = input.value("n");
    // Used when n is missing or is not a number; the text "7" also gives 5.
    int n = 5;
    if (nValue.isDouble())
        n = static_cast<int>(std::clamp(nValue.toDouble(), -1.0e9, 1.0e9));
    n = std::clamp(n, 1, 20);
    const QJsonValue formId = input.value("formId");
    // Asks for 20 site entries, the largest n, whatever n is, because incomplete ones are dropped
    // below. With n at 5 and three incomplete entries in front, five complete ones can still be
    // listed.
    const QList<FormEntry> entries = formId.isString() ? co_await forms(container).recentForForm(formId.toString())
                                                       : co_await forms(container).recentEntries(siteId, 20);
    QJsonArray listed;
    for (const FormEntry& entry : entries) {
        // Skipped before the count is looked at, so an incomplete entry uses up none of the n
        // places.
        if (!entry.isComplete)
            continue;
        if (listed.size() >= n)
            break;
        listed.push_back(QJsonObject{{"id", entry.id},
                                     {"formId", entry.formId},
                                     {"formName", entry.formName},
                                     {"submittedAt", entry.submittedAt.toString(Qt::ISODateWithMs)},
                                     {"verifiedBy", entry.verifiedBy},
                                     {"fieldValues", entry.fieldValues}});
    }
    co_return listed;
}

using Run = QCoro::Task<QJsonValue> (*)(ProviderContainer&, QJsonObject);

// Binds a handler to the container. The lambda only calls run and returns its task, so the
// coroutine holds its own input and container reference and does not depend on the lambda's
// captures while it is suspended. Handlers take the input by value for the same reason: a
// reference could dangle after the first co_await.
ToolDefinition tool(ProviderContainer& container, const char* name, const char* description, QJsonObject inputSchema,
                    Run run)
{
    return {QString::fromLatin1(name), QString::fromUtf8(description), std::move(inputSchema),
            [&container, run](QJsonObject input) { return run(container, std::move(input)); }};
}

}  // namespace

// Turns the day given by the model into local midnight of that day in now's time zone, or nothing.
// A full timestamp and a bare date are both accepted, and a time of day is discarded. If now is
// the 10th, text for the 8th gives midnight on the 8th, today gives midnight on the 10th, and the
// 12th gives nothing.
std::optional<QDateTime> parseRecordedFor(const QJsonValue& value, const QDateTime& now)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDate day;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The date is taken as written in the text, with no conversion from the text's offset to now's
    // zone.
    if (parsed.isValid())
        day = parsed.date();
    else
        day = QDate::fromString(text, Qt::ISODate);
    // Compares whole days, so today is accepted whatever the hour.
    if (!day.isValid() || day > now.date())
        return std::nullopt;
    return localMidnight(day, now.timeZone());
}

// Copies the values, leaving out a key on either of two grounds: its field is an image, signature
// or attachment, whatever the value looks like, or the value itself holds a file key at some
// depth, whatever the field's type. Keys that match no element of the form are kept if their value
// passes the second test.
QJsonObject withoutFileReferences(const QJsonObject& values, const FoodSafetyForm& form)
{
    QSet<QString> fileFields;
    for (const FormElement& element : form.allElements())
        if (element.type == FieldType::image || element.type == FieldType::signature ||
            element.type == FieldType::attachment)
            fileFields.insert(element.id);
    QJsonObject kept;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!fileFields.contains(it.key()) && !namesAFile(it.value()))
            kept.insert(it.key(), it.value());
    return kept;
}

// Builds the full tool list anew on each call. The handlers capture the container by reference, so
// the definitions must not be used after it is gone.
QList<ToolDefinition> foodSafetyTools(ProviderContainer& container)
{
    // A separate copy for forms.create, because the added description speaks of leaving sections
    // out of a new form. forms.update uses the plain schema.
    QJsonObject createSections = formSectionsInputSchema();
    createSections.insert("description", "Form sections (omit to create an empty form; add sections via forms.update).");
    // Each schema must be kept in step with its handler by hand. A key that a handler reads
    // through requiredText belongs in the required list here, or the model may leave it out and
    // have its call thrown back.
    return {
        tool(container, "forms.list", "List active food-safety forms for a site.",
             schema({{"siteId", typed("string", "Site ID")}}, {"siteId"}), &listForms),
        tool(container, "forms.get_schema",
             "Return the JSON-Schema tool definition for a form. Use this before filling out a form via the agentic path.",
             schema({{"formId", typed("string", "Form ID")}}, {"formId"}), &formSchema),
        tool(container, "forms.create", "Create a new food-safety form for a site.",
             schema({{"siteId", typed("string")},
                     {"name", typed("string")},
                     {"categoryId", typed("string", "Optional category ID to file the form under (omit to leave uncategorised).")},
                     {"description", typed("string", "Used as the LLM tool description \u2014 required for agentic forms.")},
                     {"sections", createSections}},
                    {"siteId", "name"}),
             &createForm),
        tool(container, "forms.update",
             "Partially update a food-safety form. Only supply the fields you want to change in patch.",
             schema({{"formId", typed("string")},
                     {"patch", QJsonObject{{"type", "object"},
                                           {"properties", QJsonObject{{"name", typed("string")},
                                                                      {"description", typed("string")},
                                                                      {"isActive", typed("boolean")},
                                                                      {"triggerPhrases", stringList()},
                                                                      {"categoryId", typed("string")},
                                                                      {"sections", formSectionsInputSchema()}}}}}},
                    {"formId", "patch"}),
             &updateForm),
        tool(container, "forms.set_trigger_phrases",
             "Set the lexical trigger phrases used by the voice/agentic routing layer (D-ROUTING).",
             schema({{"formId", typed("string")}, {"phrases", stringList("Phrases that should route to this form.")}},
                    {"formId", "phrases"}),
             &setTriggerPhrases),
        tool(container, "forms.set_category", "File a form under a category, or null to leave it uncategorised.",
             schema({{"formId", typed("string")}, {"categoryId", typed("string", "Category ID, or null to uncategorise.")}},
                    {"formId", "categoryId"}),
             &setCategory),
        tool(container, "siteRules.get", "Return the current site rules document.",
             schema({{"siteId", typed("string")}}, {"siteId"}), &getRules),
        tool(container, "siteRules.propose_update",
             "Propose a site-rules update. Does NOT persist \u2014 the review-card surface shows a diff and the user must "
             "Accept before calling siteRules.commit_update.",
             schema({{"siteId", typed("string")}, {"content", typed("string", "Full proposed rules content.")}},
                    {"siteId", "content"}),
             &proposeRules),
        tool(container, "siteRules.commit_update",
             "Commit a previously proposed site-rules update. Increments the version and persists.",
             schema({{"siteId", typed("string")}, {"content", typed("string", "Full rules content to persist.")}},
                    {"siteId", "content"}),
             &commitRules),
        tool(container, "starterSet.propose",
             "Propose adjustments to a site's starter set of forms: templates to add, and existing forms to hide because "
             "the site does not do that kind of work. Each entry carries a short reason in the site's own terms. The user "
             "reviews and applies these; the call itself changes nothing until they do.",
             schema({{"siteId", typed("string")},
                     {"add", QJsonObject{{"type", "array"},
                                         {"description", "Catalogue templates to clone into the site."},
                                         {"items", schema({{"templateId", typed("string")},
                                                           {"reason", typed("string",
                                                                            "A few plain words naming the site's own reality, "
                                                                            "e.g. \"you bake daily\". Never a rule or "
                                                                            "requirement.")}},
                                                          {"templateId", "reason"})}}},
                     {"hide", QJsonObject{{"type", "array"},
                                          {"description", "Existing site forms to deactivate (reversible, deletes nothing)."},
                                          {"items", schema({{"formId", typed("string")}, {"reason", typed("string")}},
                                                           {"formId", "reason"})}}}},
                    {"siteId"}),
             &proposeStarterSet),
        tool(container, "entries.create",
             "Create a food-safety entry for a form. Supply fieldValues keyed by element ID. Every required field must be "
             "supplied: a call missing any is refused with the list of what is missing, to ask the person for. verifiedBy "
             "is the name of the person completing the check. recordedFor backdates the entry to the day the check was "
             "done.",
             schema({{"formId", typed("string", "ID of the form to fill.")},
                     {"fieldValues", typed("object", "Field values keyed by element ID.")},
                     {"verifiedBy", typed("string", "Name of the person completing or verifying this check.")},
                     {"createdVia", QJsonObject{{"type", "string"},
                                                {"enum", QJsonArray{"manual", "voiceKeyword", "voiceAgent", "chatAgent"}},
                                                {"description", "How this entry was created."}}},
                     {"recordedFor",
                      typed("string", "The day this check applies to, as YYYY-MM-DD. Omit for today. Set it only when the "
                                      "speaker says the check was done on an earlier day (\"yesterday\", \"on Friday\"). "
                                      "The entry is then marked as filed late wherever it is shown.")}},
                    {"formId", "fieldValues", "verifiedBy"}),
             &createEntry),
        tool(container, "entries.recent",
             "Return recent entries for a site, optionally filtered by formId. Useful for providing context to the LLM "
             "about previous checks.",
             schema({{"siteId", typed("string")},
                     {"formId", typed("string", "Optional. Filter to a specific form.")},
                     {"n", typed("integer", "Maximum number of entries to return (default 5, max 20).")}},
                    {"siteId"}),
             &recentEntries),
    };
}

void registerFoodSafetyTools(ToolRegistry& registry, ProviderContainer& container)
{
    // The temporary list lives until the loop ends, so its definitions can be taken by non-const
    // reference and moved into the registry without copying their schemas.
    for (ToolDefinition& definition : foodSafetyTools(container))
        registry.registerTool(std::move(definition));
}

// The value true carries no information; registering is a side effect of building this provider,
// so the tools appear in the registry only once something has read it.
const Provider<bool> foodSafetyToolsRegistrarProvider{[](Ref& ref) {
    registerFoodSafetyTools(ref.read(toolRegistryProvider), ref.container());
    return true;
}};

}  // namespace brelvo
