#pragma once

// Seeds a new site's food-safety diary (default categories, the starter forms, two fridges
// and the by-hand fridge form) and brings a site seeded by an earlier release up to the current
// seed version; also adds single starter forms on request.

#include "base/di/provider.h"
#include "base/random_source.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

struct DefaultFormCategory {
    QString color;
    QString icon;
    QString name;

    bool operator==(const DefaultFormCategory&) const = default;
};

class FoodSafetyFirstRunService {
public:
    explicit FoodSafetyFirstRunService(ProviderContainer& container, RandomSource& random = RandomSource::secure())
        : m_container(container), m_random(random)
    {
    }

    // In the order they are created.
    static const QList<DefaultFormCategory>& defaultCategories();
    // None for an id that is no starter template.
    static std::optional<DefaultFormCategory> defaultCategoryFor(const QString& templateId);

    // Runs once per site and seed version; every step skips what exists, so a repeated or
    // interrupted run adds nothing twice. The marker is written last. A marker that cannot be
    // read ends the run with that failure before anything is written.
    QCoro::Task<void> seedSiteIfNeeded(QString siteId);
    // False when the site has an active form made from the template.
    QCoro::Task<bool> addStarterForm(QString siteId, FoodSafetyForm templateForm);

private:
    using CategoryIds = QHash<QString, QString>;   // name to id

    QCoro::Task<CategoryIds> ensureCategories(QString siteId);
    QCoro::Task<void> cloneInto(QString siteId, FoodSafetyForm templateForm, CategoryIds categories);
    QCoro::Task<void> addMissingTemplates(QString siteId, QList<FoodSafetyForm> templates, CategoryIds categories);
    QCoro::Task<void> seedFridges(QString siteId);
    QCoro::Task<void> upgradeForms(QString siteId);
    QCoro::Task<void> ensureFridgeForm(QString siteId, CategoryIds categories);
    void invalidateForms();

    ProviderContainer& m_container;
    RandomSource& m_random;
};

// Choice texts to the meanings the pass/fail rules read, for the fields that have them.
OptionMeanings inferOptionMeanings(const QString& elementId, const QStringList& options);

std::unique_ptr<FoodSafetyFirstRunService> makeFoodSafetyFirstRunService(Ref& ref);
inline const Provider<FoodSafetyFirstRunService> foodSafetyFirstRunServiceProvider{&makeFoodSafetyFirstRunService};

}  // namespace brelvo
