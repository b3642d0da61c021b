#pragma once

// Tailors a new site's starter set to the place the operator described: the model proposes
// templates to add and forms to hide in one held call that never runs; what it names is checked
// against what the site really has, and only the suggestions the operator ticks are applied.

#include "base/di/provider.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

enum class TailoringAction { add, hide };

struct TailoringSuggestion {
    TailoringAction action = TailoringAction::add;
    QString targetId;   // the template's id to add, the site form's id to hide
    QString name;       // as the operator reads it
    QString reason;     // the model's, trimmed; "from what you told us" when it gave none

    bool operator==(const TailoringSuggestion&) const = default;
};

struct TailoringProposal {
    QList<TailoringSuggestion> suggestions;   // every add, then every hide, each in the model's order

    bool isEmpty() const { return suggestions.isEmpty(); }
    bool operator==(const TailoringProposal&) const = default;
};

struct TailoringApplied {
    int added = 0;
    int hidden = 0;

    bool operator==(const TailoringApplied&) const = default;
};

class StarterSetTailoringService {
public:
    static inline const QString noSiteText = QStringLiteral("No active site \u2014 select a site before tailoring.");
    static inline const QString defaultReason = QStringLiteral("from what you told us");
    // Forms cloned from these are never offered for hiding.
    static const QSet<QString>& neverHiddenTemplateIds();

    explicit StarterSetTailoringService(ProviderContainer& container) : m_container(container) {}

    // For the current site, from its rules text; fails with `noSiteText` without a site. Changes
    // nothing.
    QCoro::Task<TailoringProposal> propose();
    // Adds and hides one suggestion at a time; a template the site already has is not added
    // again, so applying twice adds nothing twice. (0, 0) without a site.
    QCoro::Task<TailoringApplied> apply(QList<TailoringSuggestion> suggestions);

    // The model's "add" and "hide" lists as suggestions: only offered templates, only active site
    // forms that are neither in use nor protected, each once.
    static QList<TailoringSuggestion> resolveSuggestions(const QList<FoodSafetyForm>& templates, const QJsonObject& input,
                                                         const QList<FoodSafetyForm>& forms,
                                                         const QSet<QString>& inUseFormIds);

private:
    ProviderContainer& m_container;
};

inline const Provider<StarterSetTailoringService> starterSetTailoringServiceProvider{
    [](Ref& ref) { return std::make_unique<StarterSetTailoringService>(ref.container()); }};

}  // namespace brelvo
