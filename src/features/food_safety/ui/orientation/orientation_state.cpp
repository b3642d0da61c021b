/*
 * Works out how far a site's setup has come from the live data, and keeps three flags per site in
 * the local settings. A flag is read through flagOf() and written through store(); both use the
 * same key function, and the write invalidates the provider so that its watchers read the new
 * value. The flags and the rules text watch the current site id, so a change of site runs them
 * again. The steps and the Walkthrough checks are computed from other providers and must cope with
 * data that has no value yet.
 */
#include "features/food_safety/ui/orientation/orientation_state.h"

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/settings/data/local_settings_repository.h"

namespace brelvo {

namespace {

// A missing key and a value of another type both read as false: a stored string "true" does not
// count.
bool storedTrue(LocalSettingsRepository& settings, const QString& key)
{
    const std::optional<QJsonValue> stored = settings.fetchByKey(key);
    return stored && stored->isBool() && stored->toBool();
}

// A flag of the current site; `noSite` without one.
FutureProvider<bool>::Builder flagOf(QString (*key)(const QString&), bool noSite)
{
    return [key, noSite](Ref& ref) -> QCoro::Task<bool> {
        // Watched, so that a change of site runs this again with the new site's key.
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return noSite;
        // The repository is read, not watched: a later write does not rerun this by itself, which
        // is why store() has to invalidate the provider.
        co_return storedTrue(ref.read(localSettingsRepositoryProvider), key(*siteId));
    };
}

void store(ProviderContainer& container, QString (*key)(const QString&), bool value, const FutureProvider<bool>& flag)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        return;
    // The write comes before the invalidation, or the provider could run again over the old value.
    // If the write throws, the invalidation is skipped and the provider keeps what it had.
    container.read(localSettingsRepositoryProvider).setByKey(key(*siteId), value);
    container.invalidate(flag);
}

}  // namespace

// The site id follows the prefix directly: site "s1" gives "fs_orientation.setup_done.s1".
// Changing a prefix would orphan the flags already stored on devices.
QString setupDoneKey(const QString& siteId)
{
    return QStringLiteral("fs_orientation.setup_done.") + siteId;
}

QString setupFoldedKey(const QString& siteId)
{
    return QStringLiteral("fs_orientation.setup_folded.") + siteId;
}

QString suggestionDismissedKey(const QString& siteId)
{
    return QStringLiteral("fs_orientation.walkthrough_suggestion_dismissed.") + siteId;
}

const FutureProvider<bool> setupCardDoneProvider{AutoDispose, flagOf(&setupDoneKey, true)};
const FutureProvider<bool> setupCardFoldedProvider{AutoDispose, flagOf(&setupFoldedKey, false)};
const FutureProvider<bool> walkthroughSuggestionDismissedProvider{AutoDispose, flagOf(&suggestionDismissedKey, true)};

// The service is read once per run, so new rules show up here only after an invalidation, as the
// place dialog does when it has saved.
const FutureProvider<QString> siteRulesDocProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QString> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return QString();
        const std::optional<SiteRules> rules = co_await ref.read(siteRulesServiceProvider).getSiteRules(*siteId);
        // Missing rules and rules of nothing but whitespace both give an empty text, so the place
        // step stays open in either case.
        co_return rules ? rules->content.trimmed() : QString();
    }};

const Provider<std::optional<FoodSafetyForm>> walkthroughFormProvider{
    AutoDispose, [](Ref& ref) -> std::optional<FoodSafetyForm> {
        const QList<FoodSafetyForm>* forms = ref.watch(formsProvider).latestValue();
        if (!forms)
            return std::nullopt;
        // Matches on the template the form came from, not on its title, so renaming the form does
        // not lose it. With several, the first in the list is taken.
        for (const FoodSafetyForm& form : *forms)
            if (form.examplesSourceId == kWalkthroughTemplateId)
                return form;
        return std::nullopt;
    }};

// False also covers forms or reminders without a value yet; a caller cannot tell that from a
// Walkthrough that is not scheduled.
const Provider<bool> walkthroughScheduledProvider{AutoDispose, [](Ref& ref) {
                                                      const std::optional<FoodSafetyForm> walkthrough =
                                                          ref.watch(walkthroughFormProvider);
                                                      if (!walkthrough)
                                                          return false;
                                                      const QList<ScheduledTask>* tasks =
                                                          ref.watch(pendingScheduledTasksProvider).latestValue();
                                                      if (!tasks)
                                                          return false;
                                                      for (const ScheduledTask& task : *tasks) {
                                                          // A one-off reminder does not count even when it
                                                          // lists the Walkthrough. A task can target several
                                                          // forms, and one match by id is enough.
                                                          if (!task.recurrence)
                                                              continue;
                                                          for (const TaskForm& form : task.targetForms())
                                                              if (form.id == walkthrough->id)
                                                                  return true;
                                                      }
                                                      return false;
                                                  }};

const Provider<std::optional<SetupSteps>> setupStepsProvider{
    AutoDispose, [](Ref& ref) -> std::optional<SetupSteps> {
        const QList<FoodSafetyForm>* forms = ref.watch(formsProvider).latestValue();
        const QList<ScheduledTask>* tasks = ref.watch(pendingScheduledTasksProvider).latestValue();
        const QList<FoodSafetyUnit>* units = ref.watch(activeUnitsProvider).latestValue();
        const TempMonitoringData* monitoring = ref.watch(latestSensorReadingsProvider).latestValue();
        const QString* rules = ref.watch(siteRulesDocProvider).latestValue();
        // No value and an empty list are different things: forms still loading give no steps at
        // all, while a loaded list of no forms gives steps with formsReady false. Otherwise the
        // checklist would show steps as open only because their data was late.
        if (!forms || !tasks || !units || !monitoring || !rules)
            return std::nullopt;
        SetupSteps steps;
        steps.placeKnown = !rules->isEmpty();
        steps.formsReady = !forms->isEmpty();
        // Any repeating reminder ticks this, whichever form it is for.
        steps.remindersSet = std::any_of(tasks->begin(), tasks->end(),
                                         [](const ScheduledTask& task) { return task.recurrence.has_value(); });
        // Either source is enough, so a site with sensors and no units has this step done.
        steps.fridgesAdded = !units->isEmpty() || !monitoring->sensors.isEmpty();
        return steps;
    }};

void markSetupCardDone(ProviderContainer& container)
{
    store(container, &setupDoneKey, true, setupCardDoneProvider);
}

// The only one of the three flags that is also written back to false; the other two writers only
// ever store true.
void setSetupCardFolded(ProviderContainer& container, bool folded)
{
    store(container, &setupFoldedKey, folded, setupCardFoldedProvider);
}

void dismissWalkthroughSuggestion(ProviderContainer& container)
{
    store(container, &suggestionDismissedKey, true, walkthroughSuggestionDismissedProvider);
}

}  // namespace brelvo
