#pragma once

// Where a new site stands in setting up its food-safety diary: which of the four setup steps its
// data already shows done, whether its Walkthrough form is on a recurring reminder, and three
// flags this device keeps per site (the checklist finished or retired, the checklist folded, the
// Walkthrough suggestion answered). The flags belong to the device: another device of the same
// site shows the checklist again.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QString>

#include <optional>

namespace brelvo {

class ProviderContainer;

inline const QString kWalkthroughTemplateId = QStringLiteral("tpl_walkthrough_v1");

// The device's keys of a site's flags.
QString setupDoneKey(const QString& siteId);
QString setupFoldedKey(const QString& siteId);
QString suggestionDismissedKey(const QString& siteId);

struct SetupSteps {
    bool placeKnown = false;    // the site rules say something
    bool formsReady = false;    // the site has a form
    bool remindersSet = false;  // a pending reminder repeats
    bool fridgesAdded = false;  // a unit, or a sensor, is there

    bool complete() const { return placeKnown && formsReady && remindersSet && fridgesAdded; }
    int doneCount() const { return int(placeKnown) + int(formsReady) + int(remindersSet) + int(fridgesAdded); }
    bool operator==(const SetupSteps&) const = default;
};

// Each reads true only for a stored value of exactly true. Without a site: done and dismissed,
// not folded, so nothing is offered.
extern const FutureProvider<bool> setupCardDoneProvider;
extern const FutureProvider<bool> setupCardFoldedProvider;
extern const FutureProvider<bool> walkthroughSuggestionDismissedProvider;
// The site rules' text, trimmed; empty without a site or rules. A failed read fails it.
extern const FutureProvider<QString> siteRulesDocProvider;
// The site's form made from the Walkthrough template; none while the forms load.
extern const Provider<std::optional<FoodSafetyForm>> walkthroughFormProvider;
// Whether a pending repeating reminder lists the Walkthrough form.
extern const Provider<bool> walkthroughScheduledProvider;
// None while any of the site's forms, pending reminders, units, sensor data or rules has no value.
extern const Provider<std::optional<SetupSteps>> setupStepsProvider;

// The writers of the flags; without a site each does nothing. A failed store is raised.
void markSetupCardDone(ProviderContainer& container);
void setSetupCardFolded(ProviderContainer& container, bool folded);
void dismissWalkthroughSuggestion(ProviderContainer& container);

}  // namespace brelvo
