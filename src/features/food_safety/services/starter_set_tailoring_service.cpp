/*
 * Asks the model once for adjustments to a site's forms, turns the answer into checked
 * suggestions, and carries out the suggestions handed back. propose() gathers the rules text, the
 * forms and the ids of recently used forms, then puts the call's input through
 * resolveSuggestions(), which keeps only ids found in the same lists the prompt was built from.
 * apply() is a separate step that takes its suggestions as an argument, so nothing is remembered
 * between the two calls. Both depend on the current site and reach other services through the
 * container.
 */
#include "features/food_safety/services/starter_set_tailoring_service.h"

#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/reviewed_turn.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/services/starter_set_tailoring_prompt.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

namespace {

const QString kProposeTool = QStringLiteral("starterSet.propose");

QList<QJsonObject> mapsIn(const QJsonValue& value)
{
    QList<QJsonObject> maps;
    for (const QJsonValue& item : value.toArray())
        if (item.isObject())
            maps.append(item.toObject());
    return maps;
}

// A reason that is missing, blank or not a string falls back to the default text, so a suggestion
// always has something to show.
QString reasonOf(const QJsonObject& entry)
{
    const QJsonValue reason = entry.value("reason");
    const QString trimmed = reason.isString() ? reason.toString().trimmed() : QString();
    return trimmed.isEmpty() ? StarterSetTailoringService::defaultReason : trimmed;
}

// An empty site id counts as no site, which spares both callers a second test.
std::optional<QString> workingSite(ProviderContainer& container)
{
    const std::optional<QString> site = container.read(currentSiteIdProvider);
    if (!site || site->isEmpty())
        return std::nullopt;
    return site;
}

}  // namespace

const QSet<QString>& StarterSetTailoringService::neverHiddenTemplateIds()
{
    static const QSet<QString> ids{QStringLiteral("tpl_walkthrough_v1"), QStringLiteral("tpl_checking_it_works_v1"),
                                   QStringLiteral("tpl_sent_records_v1")};
    return ids;
}

QCoro::Task<TailoringProposal> StarterSetTailoringService::propose()
{
    ProviderContainer& container = m_container;
    // Read for its effect alone, ahead of the held call that names a tool; the result is dropped.
    container.read(foodSafetyToolsRegistrarProvider);
    const std::optional<QString> siteId = workingSite(container);
    if (!siteId)
        throw AppException(noSiteText);
    const std::optional<SiteRules> rules = co_await container.read(siteRulesServiceProvider).getSiteRules(*siteId);
    const QList<FoodSafetyForm> forms = co_await settledValue(container, formsProvider);
    QSet<QString> inUse;
    for (const FormEntry& entry : co_await container.read(formServiceProvider).recentEntries(*siteId, 200))
        inUse.insert(entry.formId);
    QList<FoodSafetyForm> offered;
    for (const FoodSafetyForm& candidate : ExampleForms::all()) {
        // A template counts as held when a form records it as its source, so a renamed copy still
        // matches. Whether that form is active is not tested here, so a hidden copy also keeps its
        // template off the offer.
        const bool held = std::any_of(forms.begin(), forms.end(),
                                      [&](const FoodSafetyForm& form) { return form.examplesSourceId == candidate.id; });
        if (!held)
            offered.append(candidate);
    }
    const HeldCall held = co_await firstHeldCall(
        container, QStringLiteral("starterSetTailoring"), kProposeTool,
        buildStarterSetTailoringPrompt(offered, forms, rules ? rules->content : QString(), *siteId, inUse),
        QStringLiteral("Propose the adjustments that would make this book match this place."));
    // No held call means no proposal, which is an empty result and not an error.
    if (!held.input)
        co_return TailoringProposal{};
    co_return TailoringProposal{resolveSuggestions(offered, *held.input, forms, inUse)};
}

QList<TailoringSuggestion> StarterSetTailoringService::resolveSuggestions(const QList<FoodSafetyForm>& templates,
                                                                          const QJsonObject& input,
                                                                          const QList<FoodSafetyForm>& forms,
                                                                          const QSet<QString>& inUseFormIds)
{
    // Both maps point into the caller's lists, which must stay alive and unchanged until this
    // method returns. They hold no copies.
    QHash<QString, const FoodSafetyForm*> templatesById;
    for (const FoodSafetyForm& offered : templates)
        templatesById.insert(offered.id, &offered);
    QHash<QString, const FoodSafetyForm*> formsById;
    for (const FoodSafetyForm& form : forms)
        formsById.insert(form.id, &form);
    // Keys carry the action as a prefix, so the add and hide lists are checked for repeats
    // separately. If "add" names the same template twice, the first entry and its reason win.
    QSet<QString> suggested;
    QList<TailoringSuggestion> suggestions;
    for (const QJsonObject& entry : mapsIn(input.value("add"))) {
        const QString id = entry.value("templateId").toString();
        const FoodSafetyForm* offered = templatesById.value(id);
        if (!offered || suggested.contains(QStringLiteral("add:") + id))
            continue;
        suggested.insert(QStringLiteral("add:") + id);
        // The shown name comes from the template itself, so the model supplies only the id and the
        // reason.
        suggestions.append({TailoringAction::add, id, offered->name, reasonOf(entry)});
    }
    for (const QJsonObject& entry : mapsIn(input.value("hide"))) {
        const QString id = entry.value("formId").toString();
        const FoodSafetyForm* form = formsById.value(id);
        if (!form || !form->isActive || inUseFormIds.contains(id) ||
            neverHiddenTemplateIds().contains(form->examplesSourceId.value_or(QString())) ||
            suggested.contains(QStringLiteral("hide:") + id))
            continue;
        suggested.insert(QStringLiteral("hide:") + id);
        suggestions.append({TailoringAction::hide, id, form->name, reasonOf(entry)});
    }
    return suggestions;
}

// The list is taken by value so that the coroutine owns it while it is suspended between steps.
QCoro::Task<TailoringApplied> StarterSetTailoringService::apply(QList<TailoringSuggestion> suggestions)
{
    ProviderContainer& container = m_container;
    const std::optional<QString> siteId = workingSite(container);
    TailoringApplied applied;
    if (!siteId)
        co_return applied;
    // Kept in a local because the iterator found below must stay valid across the awaited call.
    const QList<FoodSafetyForm> catalogue = ExampleForms::all();
    for (const TailoringSuggestion& suggestion : suggestions) {
        if (suggestion.action == TailoringAction::hide) {
            co_await container.read(formServiceProvider).deactivateForm(suggestion.targetId);
            ++applied.hidden;
            continue;
        }
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const FoodSafetyForm& form) { return form.id == suggestion.targetId; });
        // An id that is no longer in the catalogue is skipped, and a template counts as added only
        // when the service reports that it was. Three adds with one already present therefore give
        // added = 2.
        if (found != catalogue.end() &&
            co_await container.read(foodSafetyFirstRunServiceProvider).addStarterForm(*siteId, *found))
            ++applied.added;
    }
    // The cached form list is dropped once, after the whole batch, and only if something changed.
    if (applied.added > 0 || applied.hidden > 0)
        container.invalidate(formsProvider);
    co_return applied;
}

}  // namespace brelvo
