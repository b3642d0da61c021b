/*
 * Works out which supplier a record names and groups the typed names that match no listed
 * supplier. supplierNameIn() is the common entry point: unlistedNames() counts what it returns,
 * and the provider at the end uses it to filter the records. Grouping compares squashed forms of
 * the names but keeps the typed spellings for display. withSupplierNames() stands apart and fills
 * the dropdowns of a form's sections.
 */
#include "features/food_safety/services/supplier_checks.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"

#include <QHash>

namespace brelvo {

namespace {

const QString kSuppliersSource = QStringLiteral("suppliers");

// Recognised by its label alone, in any letter case, so a text field labelled "Main Supplier"
// matches.
bool isOldSupplierBox(const FormElement& element)
{
    return element.type == FieldType::text && element.label.contains(QStringLiteral("supplier"), Qt::CaseInsensitive);
}

}  // namespace

bool SupplierChecks::isSupplierField(const FormElement& element)
{
    return element.type == FieldType::dropdown && element.optionsSourceId == kSuppliersSource;
}

std::optional<FormElement> SupplierChecks::supplierField(const FoodSafetyForm& form)
{
    for (const FormElement& element : form.allElements())
        if (isSupplierField(element))
            return element;
    return std::nullopt;
}

std::optional<QString> SupplierChecks::supplierNameIn(const FormEntry& entry)
{
    const std::optional<FoodSafetyForm> form = ReportBuilder::snapshotForm(entry);
    if (!form)
        return std::nullopt;
    const QList<FormElement> elements = form->allElements();
    QList<FormElement> candidates;
    for (const FormElement& element : elements)
        if (isSupplierField(element))
            candidates.append(element);
    // A second pass, so that every dropdown ranks ahead of every text box wherever they stand on
    // the form.
    for (const FormElement& element : elements)
        if (isOldSupplierBox(element))
            candidates.append(element);
    for (const FormElement& element : candidates) {
        const QJsonValue value = entry.fieldValues.value(element.id);
        // Blank answers are passed over, so a filled text box still counts when the dropdown was
        // left empty.
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return std::nullopt;
}

// Keeps only a to z and 0 to 9 in lower case, then drops one final "s", so "Green Farm" and
// "green-farms" both become "greenfarm". Accented letters are removed, not converted.
QString SupplierChecks::squash(const QString& name)
{
    QString squashed;
    for (const QChar c : name.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            squashed.append(c);
    if (squashed.endsWith(u's'))
        squashed.chop(1);
    return squashed;
}

// Allows one differing character between names of equal length, so "greenfarm" and "greenfarn"
// match. Names under six characters must be identical, since one letter in a short name often
// makes another name. An added or missing letter is not tolerated.
bool SupplierChecks::near(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (a.size() < 6 || b.size() < 6 || a.size() != b.size())
        return false;
    int differences = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differences += a[i] != b[i];
    return differences <= 1;
}

QList<NameGroup> SupplierChecks::unlistedNames(const QList<FormEntry>& records,
                                               const std::function<bool(const QString&)>& isListed)
{
    // Remembers the order of first appearance, which the hash does not keep; without it the groups
    // could come out differently from run to run.
    QStringList order;
    QHash<QString, int> counts;
    for (const FormEntry& record : records) {
        const std::optional<QString> name = supplierNameIn(record);
        if (!name || isListed(*name))
            continue;
        if (!counts.contains(*name))
            order.append(*name);
        ++counts[*name];
    }
    QList<QStringList> members;
    QStringList leaders;
    for (const QString& name : order) {
        const QString squashed = squash(name);
        qsizetype group = 0;
        // A name is compared only with the first squashed form of each group and joins the first
        // group that is near. Members need not be near each other, and the order of the records
        // can affect the grouping.
        while (group < leaders.size() && !near(leaders[group], squashed))
            ++group;
        if (group == leaders.size()) {
            leaders.append(squashed);
            members.append(QStringList{});
        }
        members[group].append(name);
    }
    QList<NameGroup> groups;
    for (QStringList& names : members) {
        // Must run before the group is built, because the first name becomes the group's name.
        // "Green Farm" typed three times and "Greenfarms" twice give a group named "Green Farm"
        // with a total of 5. Ties keep the order of first appearance.
        std::stable_sort(names.begin(), names.end(),
                         [&counts](const QString& a, const QString& b) { return counts.value(a) > counts.value(b); });
        NameGroup group{.name = names.first(), .names = names};
        for (const QString& name : names)
            group.total += counts.value(name);
        groups.append(group);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const NameGroup& a, const NameGroup& b) { return a.total > b.total; });
    return groups;
}

QList<FormSection> SupplierChecks::withSupplierNames(const QList<FormSection>& sections, const QStringList& names)
{
    if (names.isEmpty())
        return sections;
    QList<FormSection> filled;
    for (const FormSection& section : sections) {
        QList<FormElement> elements;
        for (const FormElement& element : section.elements) {
            if (!isSupplierField(element)) {
                elements.append(element);
                continue;
            }
            FormElement withNames = element;
            // Replaces whatever options the field had; the change is made on a copy, so the
            // caller's sections stay as they were.
            withNames.options = names;
            elements.append(withNames);
        }
        filled.append(section.copyWith(elements));
    }
    return filled;
}

const FutureProvider<QList<FormEntry>> supplierRecordsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FormEntry>> {
        const std::optional<QString> site = ref.watch(currentSiteIdProvider);
        if (!site)
            co_return QList<FormEntry>{};
        // Watched so that the list is loaded again when the entries revision changes. The clock
        // below is only read, so passing time alone does not trigger a reload.
        ref.watch(entriesRevisionProvider);
        const QDateTime since = ref.read(clockProvider).nowUtc().addSecs(-SupplierChecks::recordsLookbackSeconds);
        QList<FormEntry> records = co_await ref.read(formServiceProvider).entriesSince(*site, since);
        // Incomplete records are dropped, as are those in which no supplier name can be found.
        records.removeIf([](const FormEntry& entry) {
            return !entry.isComplete || !SupplierChecks::supplierNameIn(entry);
        });
        std::stable_sort(records.begin(), records.end(),
                         [](const FormEntry& a, const FormEntry& b) { return a.submittedAt > b.submittedAt; });
        co_return records;
    }};

}  // namespace brelvo
