/*
 * Prepares a site's food-safety forms, categories and fridges, and upgrades forms stored under an
 * earlier seed version. The stored seed version decides the path: the current one ends the run,
 * none means full seeding, and another one means a few added templates plus the form upgrades.
 * Categories come first because copied forms need their ids, and the name-to-id map from that step
 * is handed to the later ones. The upgrades are functions that return changed sections or nothing,
 * so unchanged forms are not saved. Cached forms and categories are invalidated once the writes
 * are done.
 */
#include "features/food_safety/services/food_safety_first_run_service.h"

#include "base/clock_provider.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "utils/id_gen.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace brelvo {

namespace {

// Shared by the template map, the default categories and ensureFridgeForm, which find each other
// by this exact text.
const QString kTemperatureCategory = QStringLiteral("Temperature & Cooling");

// Maps template ids to category names. Each name must equal one in defaultCategories(), otherwise
// defaultCategoryFor finds nothing and the copied form gets no category from here.
const QHash<QString, QString>& templateCategories()
{
    static const QHash<QString, QString> categories{
        {"tpl_cooling_v1", kTemperatureCategory},
        {"tpl_reheating_v1", kTemperatureCategory},
        {"tpl_cold_storage_v1", kTemperatureCategory},
        {"tpl_cleaning_v1", "Cleaning & Hygiene"},
        {"tpl_pest_v1", "Cleaning & Hygiene"},
        {"tpl_delivery_v1", "Receiving"},
        {"tpl_staff_training_v1", "Staff"},
        {"tpl_staff_accident_v1", "Staff"},
        {"tpl_corrective_action_v1", "Ad-hoc"},
        {"tpl_walkthrough_v1", "Reviews"},
        {"tpl_sent_records_v1", "Reviews"},
        {"tpl_checking_it_works_v1", "Reviews"},
    };
    return categories;
}

// Matches anywhere in a label and in any letter case, so "Corrective steps" and "What action
// taken?" both count.
const QRegularExpression& correctiveLabel()
{
    static const QRegularExpression pattern(QStringLiteral("corrective|action taken"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// An upgrade of one form's section fields: the form changed, or none when nothing changed.
using FormUpgrade = std::function<std::optional<QList<FormSection>>(const FoodSafetyForm&)>;

// Runs `change` over each element and rebuilds the sections around the results. An element for
// which it returns none is kept as it is; when that holds for all of them the whole result is
// none, which tells upgradeForms not to save.
std::optional<QList<FormSection>> withElements(const FoodSafetyForm& form,
                                               const std::function<std::optional<FormElement>(const FormElement&)>& change)
{
    bool changed = false;
    QList<FormSection> sections;
    for (const FormSection& section : form.sections) {
        QList<FormElement> elements;
        for (const FormElement& element : section.elements) {
            const std::optional<FormElement> next = change(element);
            changed = changed || next.has_value();
            elements.append(next.value_or(element));
        }
        sections.append(section.copyWith(elements));
    }
    return changed ? std::optional(sections) : std::nullopt;
}

// The corrective action log's "triggered by" field links to the record it follows up.
std::optional<QList<FormSection>> upgradeCorrectiveActionLink(const FoodSafetyForm& form)
{
    // Only copies of this one template are touched; another form may use the same field id for
    // something else.
    if (form.examplesSourceId != QStringLiteral("tpl_corrective_action_v1"))
        return std::nullopt;
    return withElements(form, [](const FormElement& element) -> std::optional<FormElement> {
        // The type check also makes a repeated run harmless: once the field is an entryRef, it no
        // longer matches.
        if (element.id != QStringLiteral("triggered_by_form") || element.type != FieldType::text)
            return std::nullopt;
        return element.copyWith({.type = FieldType::entryRef});
    });
}

// Adds meanings to known choice fields that have none yet, in whatever form they occur. Meanings
// already present are never replaced.
std::optional<QList<FormSection>> upgradeOptionMeanings(const FoodSafetyForm& form)
{
    static const QSet<QString> ids{"product_category", "accepted", "competency_verified"};
    return withElements(form, [](const FormElement& element) -> std::optional<FormElement> {
        if (!element.options || element.optionMeanings || !ids.contains(element.id))
            return std::nullopt;
        const OptionMeanings meanings = inferOptionMeanings(element.id, *element.options);
        // An "accepted" field with the choices "OK" and "Rejected" yields no meanings. Returning
        // none keeps such a form from being saved again without a real change.
        if (meanings.isEmpty())
            return std::nullopt;
        return element.copyWith({.optionMeanings = meanings});
    });
}

// A single flagged element is enough to leave the form alone, which keeps an existing choice and
// makes a second run do nothing. Otherwise every text or dropdown field with a matching label is
// flagged, which can be more than one.
std::optional<QList<FormSection>> upgradeCorrectiveActionFlag(const FoodSafetyForm& form)
{
    const QList<FormElement> elements = form.allElements();
    if (std::any_of(elements.begin(), elements.end(), [](const FormElement& e) { return e.isCorrectiveAction; }))
        return std::nullopt;
    return withElements(form, [](const FormElement& element) -> std::optional<FormElement> {
        if ((element.type != FieldType::text && element.type != FieldType::dropdown)
            || !correctiveLabel().match(element.label).hasMatch())
            return std::nullopt;
        return element.copyWith({.isCorrectiveAction = true});
    });
}

}  // namespace

// For "product_category" every choice gets a meaning: "Dry goods" gives dry, "Frozen fish" gives
// frozen and anything else, such as "Dairy", gives chilled. "dry" is tested first, so "Frozen dry
// mix" counts as dry. For other fields only the exact texts "Yes" and "No" are taken; "yes" or
// "N/A" is left out of the result.
OptionMeanings inferOptionMeanings(const QString& elementId, const QStringList& options)
{
    OptionMeanings meanings;
    for (const QString& option : options) {
        if (elementId == QStringLiteral("product_category")) {
            const QString lower = option.toLower();
            meanings.append({option, lower.contains("dry")      ? QStringLiteral("dry")
                                     : lower.contains("frozen") ? QStringLiteral("frozen")
                                                                : QStringLiteral("chilled")});
        } else if (option == QStringLiteral("Yes")) {
            meanings.append({option, QStringLiteral("yes")});
        } else if (option == QStringLiteral("No")) {
            meanings.append({option, QStringLiteral("no")});
        }
    }
    return meanings;
}

// The name is the key by which ensureCategories recognises an existing category. Renaming one here
// would give sites that have the old name a second category beside it.
const QList<DefaultFormCategory>& FoodSafetyFirstRunService::defaultCategories()
{
    static const QList<DefaultFormCategory> categories{
        {"blue", "thermostat", kTemperatureCategory}, {"green", "cleaning", "Cleaning & Hygiene"},
        {"teal", "delivery", "Receiving"},           {"purple", "people", "Staff"},
        {"grey", "event", "Ad-hoc"},                 {"indigo", "review", "Reviews"},
    };
    return categories;
}

// Goes from template id to category name and from there to the full category, so colour and icon
// are kept in one place only.
std::optional<DefaultFormCategory> FoodSafetyFirstRunService::defaultCategoryFor(const QString& templateId)
{
    const auto name = templateCategories().constFind(templateId);
    if (name == templateCategories().constEnd())
        return std::nullopt;
    for (const DefaultFormCategory& category : defaultCategories())
        if (category.name == *name)
            return category;
    return std::nullopt;
}

QCoro::Task<void> FoodSafetyFirstRunService::seedSiteIfNeeded(QString siteId)
{
    FormRemoteRepository& forms = m_container.read(formRemoteRepositoryProvider);
    // A failed read is passed on: taken for a new site it would bring hidden starter forms back
    // and skip the upgrades.
    const std::optional<QString> version = co_await forms.fetchSeedVersion(siteId);
    // An absent marker never equals the current version, so a new site always goes on.
    if (version == FormRemoteRepository::seedVersion)
        co_return;
    const CategoryIds categories = co_await ensureCategories(siteId);
    if (!version) {
        co_await addMissingTemplates(siteId, ExampleForms::firstRunForms(), categories);
        co_await seedFridges(siteId);
    } else {
        // A site seeded before is offered only these two templates. Other starter forms it lacks
        // are not brought in by an upgrade.
        co_await addMissingTemplates(siteId, {ExampleForms::walkthrough(), ExampleForms::sentRecords()}, categories);
        co_await upgradeForms(siteId);
    }
    // Runs on both paths and after the upgrades, so the fridge form saved here is not passed
    // through them in this run.
    co_await ensureFridgeForm(siteId, categories);
    co_await forms.pushSeedVersion(siteId);
    invalidateForms();
}

// Checks the active forms only. A copy that was switched off does not block a new one here, unlike
// in addMissingTemplates, because this call is an explicit request.
QCoro::Task<bool> FoodSafetyFirstRunService::addStarterForm(QString siteId, FoodSafetyForm templateForm)
{
    const QList<FoodSafetyForm> active = co_await m_container.read(formRemoteRepositoryProvider).getFormsForSite(siteId);
    for (const FoodSafetyForm& form : active)
        if (form.examplesSourceId == templateForm.id)
            co_return false;
    const CategoryIds categories = co_await ensureCategories(siteId);
    co_await cloneInto(siteId, templateForm, categories);
    invalidateForms();
    co_return true;
}

// Returns the ids of all the site's categories by name, its own ones included, after creating the
// missing defaults. Names are compared exactly; if two stored categories share a name, the one
// fetched last wins.
QCoro::Task<FoodSafetyFirstRunService::CategoryIds> FoodSafetyFirstRunService::ensureCategories(QString siteId)
{
    FormRemoteRepository& forms = m_container.read(formRemoteRepositoryProvider);
    CategoryIds ids;
    for (const FormCategory& category : co_await forms.fetchCategories(siteId))
        ids.insert(category.name, category.id);
    const QDateTime now = m_container.read(clockProvider).now();
    for (const DefaultFormCategory& wanted : defaultCategories()) {
        if (ids.contains(wanted.name))
            continue;
        const FormCategory category{.id = idGen14(m_random), .siteId = siteId, .name = wanted.name, .color = wanted.color,
                                    .icon = wanted.icon, .createdAt = now, .updatedAt = now};
        co_await forms.pushCategory(siteId, category);
        ids.insert(category.name, category.id);
    }
    co_return ids;
}

// Saves a site copy of the template. The category is looked up by the template's id, since that is
// what templateCategories() knows. Cached forms are not invalidated here; the calling public
// method does that once at its end.
QCoro::Task<void> FoodSafetyFirstRunService::cloneInto(QString siteId, FoodSafetyForm templateForm, CategoryIds categories)
{
    FoodSafetyForm copy = FoodSafetyFormClone::cloneForSite(templateForm, siteId, m_container.read(clockProvider), m_random);
    if (const std::optional<DefaultFormCategory> category = defaultCategoryFor(templateForm.id))
        if (const auto id = categories.constFind(category->name); id != categories.constEnd())
            copy = copy.copyWith({.categoryId = *id});
    co_await m_container.read(formRemoteRepositoryProvider).saveForm(copy);
}

// The stored sources are read once before the loop, so the templates passed in must not repeat an
// id: one listed twice would be copied twice.
QCoro::Task<void> FoodSafetyFirstRunService::addMissingTemplates(QString siteId, QList<FoodSafetyForm> templates,
                                                                 CategoryIds categories)
{
    // A form the site switched off still stands for its template: it is never copied again.
    QSet<QString> sources;
    for (const FoodSafetyForm& form :
         co_await m_container.read(formRemoteRepositoryProvider).getEveryFormForSite(siteId))
        if (form.examplesSourceId)
            sources.insert(*form.examplesSourceId);
    for (const FoodSafetyForm& templateForm : templates)
        if (!sources.contains(templateForm.id))
            co_await cloneInto(siteId, templateForm, categories);
}

QCoro::Task<void> FoodSafetyFirstRunService::seedFridges(QString siteId)
{
    FoodSafetyRemoteRepository& units = m_container.read(foodSafetyRemoteRepositoryProvider);
    // One fetched unit of whatever type is enough to skip this step, so a site that set up its own
    // equipment gets no extra fridges.
    if (!(co_await units.fetchUnits(siteId)).isEmpty())
        co_return;
    const QDateTime now = m_container.read(clockProvider).now();
    for (const QString& name : {QStringLiteral("Fridge 1"), QStringLiteral("Fridge 2")}) {
        const FoodSafetyUnit fridge{.id = idGen14(m_random), .siteId = siteId, .name = name, .type = UnitType::fridge,
                                    .minTemp = 0, .maxTemp = 4, .isActive = true, .createdAt = now, .updatedAt = now};
        co_await units.saveUnit(siteId, fridge);
    }
}

// Each upgrade reads the forms anew because a save replaces all sections of a form. With one list
// read up front, a form needing both option meanings and the corrective flag would lose the first
// change when the second is saved. The link upgrade runs before the flag one, so a field turned
// into an entryRef is no longer text and cannot be flagged by its label.
QCoro::Task<void> FoodSafetyFirstRunService::upgradeForms(QString siteId)
{
    FormRemoteRepository& forms = m_container.read(formRemoteRepositoryProvider);
    // One after another, each over the forms as the one before left them.
    for (const FormUpgrade& upgrade :
         {FormUpgrade(&upgradeCorrectiveActionLink), FormUpgrade(&upgradeOptionMeanings), FormUpgrade(&upgradeCorrectiveActionFlag)}) {
        for (const FoodSafetyForm& form : co_await forms.getFormsForSite(siteId)) {
            // Only a changed form is saved and gets a new updatedAt; the rest keep theirs.
            const std::optional<QList<FormSection>> sections = upgrade(form);
            if (sections)
                co_await forms.saveForm(
                    form.copyWith({.sections = *sections, .updatedAt = m_container.read(clockProvider).now()}));
        }
    }
}

// This form has a fixed id instead of a template source, so it is looked up by that id. A missing
// one is created with the temperature category when the map has it.
QCoro::Task<void> FoodSafetyFirstRunService::ensureFridgeForm(QString siteId, CategoryIds categories)
{
    FormRemoteRepository& forms = m_container.read(formRemoteRepositoryProvider);
    const std::optional<QString> category =
        categories.contains(kTemperatureCategory) ? std::optional(categories.value(kTemperatureCategory)) : std::nullopt;
    const std::optional<FoodSafetyForm> stored = co_await forms.getFormForSite(siteId, ManualTemperatureForm::id);
    if (!stored) {
        FoodSafetyForm form = ManualTemperatureForm::form().copyWith({.siteId = siteId});
        if (category)
            form = form.copyWith({.categoryId = *category});
        co_await forms.saveForm(form);
    } else if (stored->isActive && !stored->categoryId && category) {
        co_await forms.saveForm(stored->copyWith({.categoryId = *category}));
    }
}

// Categories are dropped along with the forms because ensureCategories may have added some in the
// same run.
void FoodSafetyFirstRunService::invalidateForms()
{
    m_container.invalidate(formsProvider);
    m_container.invalidate(formCategoriesProvider);
}

// Uses the default random source for new ids. The service keeps a reference to the container,
// which must therefore outlive it.
std::unique_ptr<FoodSafetyFirstRunService> makeFoodSafetyFirstRunService(Ref& ref)
{
    return std::make_unique<FoodSafetyFirstRunService>(ref.container());
}

}  // namespace brelvo
