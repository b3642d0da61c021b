#pragma once

// The rules that tie receiving records to the stock side's supplier list: which form field names
// the supplier, which supplier a filed record names, and which typed names match no listed
// supplier, gathered into groups of like names. Stateless.

#include "base/di/future_provider.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

namespace brelvo {

// Typed names that stand for one supplier.
struct NameGroup {
    QString name;        // the form typed most often
    QStringList names;   // every typed form, most frequent first
    int total = 0;       // records the group covers

    // "No delivery today" is a note, not a supplier.
    bool looksLikeANote() const { return name.trimmed().toLower().startsWith(QStringLiteral("no ")); }

    bool operator==(const NameGroup&) const = default;
};

struct SupplierChecks {
    static constexpr qint64 recordsLookbackSeconds = 31536000;   // 365 days

    // A dropdown whose options are the site's suppliers.
    static bool isSupplierField(const FormElement& element);
    static std::optional<FormElement> supplierField(const FoodSafetyForm& form);
    // The supplier the record names, trimmed: from the form it was filed on, its supplier
    // dropdowns first, then an older free-text supplier box.
    static std::optional<QString> supplierNameIn(const FormEntry& entry);
    // Names typed on the records that `isListed` does not answer to, largest group first.
    static QList<NameGroup> unlistedNames(const QList<FormEntry>& records,
                                          const std::function<bool(const QString&)>& isListed);
    // The same over the stock side's suppliers (anything with `answersTo(name)`).
    template <typename Suppliers>
    static QList<NameGroup> unlistedNames(const QList<FormEntry>& records, const Suppliers& suppliers)
    {
        const std::function<bool(const QString&)> isListed = [&suppliers](const QString& name) {
            return std::any_of(std::begin(suppliers), std::end(suppliers),
                               [&name](const auto& supplier) { return supplier.answersTo(name); });
        };
        return unlistedNames(records, isListed);
    }
    // The supplier dropdowns offer `names`; no names leave the sections as they are.
    static QList<FormSection> withSupplierNames(const QList<FormSection>& sections, const QStringList& names);

    // The compared form of a name, and whether two compared forms count as the same name.
    static QString squash(const QString& name);
    static bool near(const QString& a, const QString& b);
};

// The current site's filed records of the last year that name a supplier, newest first.
extern const FutureProvider<QList<FormEntry>> supplierRecordsProvider;

}  // namespace brelvo
