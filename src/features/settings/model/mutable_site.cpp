/*
 * Makes each edit to a site on a copy and returns that copy, so an exception on the way leaves the
 * caller's site untouched. Small templates take a pointer to one of the site's lists and share the
 * append, replace and remove steps. Lookups come in two kinds: `requiredIndex` throws for a
 * missing record, while `indexWhere` and the register loops let the edit pass without effect. The
 * functions at the end work on plain lists and tables and need no site.
 */
#include "features/settings/model/mutable_site.h"
#include "features/settings/model/register_exceptions.h"
#include "utils/id_gen.h"

#include <algorithm>
#include <stdexcept>

namespace brelvo::MutableSite {

namespace {

// Returns a position instead of an iterator, because the first write to a shared `QList` detaches
// it and would leave an iterator pointing into the old data. An empty list gives -1.
template <typename T, typename Match>
qsizetype indexWhere(const QList<T>& records, Match match)
{
    const auto found = std::find_if(records.begin(), records.end(), match);
    return found == records.end() ? -1 : found - records.begin();
}

// The position of the first record that matches; std::out_of_range when none does.
template <typename T, typename Match>
qsizetype requiredIndex(const QList<T>& records, Match match, const char* what)
{
    const qsizetype index = indexWhere(records, match);
    if (index < 0)
        throw std::out_of_range(std::string("No such ") + what);
    return index;
}

// Holds its own copy of the id, so the predicate stays valid after the argument is gone, and fits
// any record type with an `id`.
auto withId(const QString& id)
{
    return [id](const auto& record) { return record.id == id; };
}

std::optional<QString> hexFor(const std::optional<QString>& swatch)
{
    if (!swatch)
        return std::nullopt;
    return canonicalHex(swatchFor(*swatch));
}

// Moves the record at `from` so it ends at `to`, then numbers every record by its position.
template <typename T>
QList<T> moved(QList<T> records, int from, int to)
{
    // Both positions must be existing ones: in a list of four, `to` may be 3 but not 4. An empty
    // list therefore throws for any move.
    if (from < 0 || from >= records.size() || to < 0 || to >= records.size())
        throw std::out_of_range("Position outside the list");
    // Taking the record out first makes `to` its final position: moving 0 to 2 in A, B, C, D
    // leaves B, C, D, and inserting at 2 gives B, C, A, D.
    T record = records.takeAt(from);
    records.insert(to, record);
    // Renumbers the whole list from 0, which also replaces missing, repeated or gapped `sort`
    // values.
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].sort = i;
    return records;
}

// The site with a record appended to, replaced in or removed from one of its lists.
template <typename T>
Site appended(const Site& site, QList<T> Site::*list, const T& record)
{
    Site changed = site;
    (changed.*list).append(record);
    return changed;
}

// Swaps in the whole record, so fields the caller left unset in `record` are lost from the stored
// one. It keeps its place in the list.
template <typename T>
Site replacedById(const Site& site, QList<T> Site::*list, const T& record, const char* what)
{
    Site changed = site;
    (changed.*list)[requiredIndex(changed.*list, withId(record.id), what)] = record;
    return changed;
}

template <typename T>
Site removedById(const Site& site, QList<T> Site::*list, const QString& id, const char* what)
{
    Site changed = site;
    (changed.*list).removeAt(requiredIndex(changed.*list, withId(id), what));
    return changed;
}

// Runs `change` on each register with that id; an unknown id gives an equal copy.
template <typename F>
Site withRegisters(const Site& site, const QString& id, F change)
{
    Site changed = site;
    for (Register& till : changed.registers)
        if (till.id == id)
            change(till);
    return changed;
}

}  // namespace

Site addCategory(const Site& site, const QString& name, const std::optional<QString>& swatch,
                 std::optional<SwatchTone> tone, std::optional<double> taxRate)
{
    Site changed = site;
    // `sort` stays unset and counts as 0 for display. With A, B, C at 0, 1, 2 the new category is
    // listed right after A until the next reorder numbers it.
    Category category{.id = idGen8(), .name = name, .taxRate = taxRate};
    // The hex and the swatch name are set together so they agree; `Category::resolvedSwatch` reads
    // the hex only when no swatch is named.
    category.color = hexFor(swatch);
    category.swatch = swatch;
    category.tone = tone;
    changed.categories.append(category);
    return changed;
}

Site updateCategory(const Site& site, const QString& id, const QString& name, const std::optional<QString>& swatch,
                    std::optional<double> taxRate, std::optional<SwatchTone> tone)
{
    Site changed = site;
    Category& category = changed.categories[requiredIndex(changed.categories, withId(id), "category")];
    category.name = name;
    // No swatch means keep the present colour, including one stored as hex alone. Tax rate and
    // tone differ: none clears them, so callers must pass the current values to keep them.
    if (swatch) {
        category.color = hexFor(swatch);
        category.swatch = swatch;
    }
    category.taxRate = taxRate;   // none: the site's default rate applies
    category.tone = tone;
    return changed;
}

Site removeCategory(const Site& site, const QString& id)
{
    return removedById(site, &Site::categories, id, "category");
}

Site updateCategorySort(const Site& site, int from, int to)
{
    // The positions are those of the list as shown, so the list is put in that order first: a
    // category added since the last reorder has no sort, is stored last and shown among the first.
    Site changed = site;
    // Stored A (0), B (1), C (unset) is shown as A, C, B, so moving 2 to 0 moves B. The result B,
    // A, C is numbered 0 to 2 and also becomes the stored order.
    changed.categories = moved(categoriesInDisplayOrder(site.categories), from, to);
    return changed;
}

QList<Category> categoriesInDisplayOrder(QList<Category> categories)
{
    // An unstable sort could swap categories with equal `sort`, and the positions given to
    // `updateCategorySort` might then point at another category than the one shown.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const Category& a, const Category& b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    return categories;
}

Site setCategorySortWeb(const Site& site, const QList<Category>& webOrder)
{
    QHash<QString, qint64> positions;
    for (qsizetype i = 0; i < webOrder.size(); ++i)
        positions.insert(webOrder[i].id, i);   // the last position of a repeated id counts
    Site changed = site;
    // Categories absent from `webOrder` keep their earlier `sortWeb`. The ids a, b, a give b
    // position 1 and a position 2.
    for (Category& category : changed.categories)
        if (positions.contains(category.id))
            category.sortWeb = positions.value(category.id);
    return changed;
}

Site setCategorySchedules(const Site& site, const QMap<QString, std::optional<QString>>& schedules)
{
    Site changed = site;
    for (Category& category : changed.categories)
        if (schedules.contains(category.id))
            category.sched = schedules.value(category.id);
    return changed;
}

Site updateCategorySchedule(const Site& site, const QString& id, const std::optional<QString>& schedule)
{
    return setCategorySchedules(site, {{id, schedule}});
}

Site updateCategoryImage(const Site& site, const QString& id, const std::optional<QString>& imageKey)
{
    Site changed = site;
    // An unknown id gives an equal copy here, where `updateCategory` would throw.
    const qsizetype index = indexWhere(changed.categories, withId(id));
    if (index >= 0)
        changed.categories[index].imgKey = imageKey;
    return changed;
}

Site addFilter(const Site& site, const SiteFilter& filter) { return appended(site, &Site::filters, filter); }

Site updateFilter(const Site& site, const QString& oldName, const SiteFilter& filter)
{
    Site changed = site;
    // Searches by the old name because `filter` may already carry a new one.
    changed.filters[requiredIndex(changed.filters, [&oldName](const SiteFilter& f) { return f.name == oldName; },
                                  "filter")] = filter;
    return changed;
}

Site removeFilter(const Site& site, const QString& name)
{
    Site changed = site;
    changed.filters.removeAt(
        requiredIndex(changed.filters, [&name](const SiteFilter& f) { return f.name == name; }, "filter"));
    return changed;
}

Site updateFilterSort(const Site& site, int from, int to)
{
    Site changed = site;
    // Positions count in stored order here; filters have no separate display order as categories
    // do.
    changed.filters = moved(site.filters, from, to);
    return changed;
}

Site updateSiteName(const Site& site, const QString& name)
{
    Site changed = site;
    changed.name = name;
    return changed;
}

Site addAdjustment(const Site& site, const Adjustment& adjustment)
{
    return appended(site, &Site::adjustments, adjustment);
}

Site updateAdjustment(const Site& site, const Adjustment& adjustment)
{
    return replacedById(site, &Site::adjustments, adjustment, "adjustment");
}

Site removeAdjustment(const Site& site, const QString& id)
{
    return removedById(site, &Site::adjustments, id, "adjustment");
}

Site addPrinter(const Site& site, const Printer& printer) { return appended(site, &Site::printers, printer); }

Site updatePrinter(const Site& site, const Printer& printer)
{
    return replacedById(site, &Site::printers, printer, "printer");
}

Site removePrinter(const Site& site, const QString& id) { return removedById(site, &Site::printers, id, "printer"); }

Site addRegister(const Site& site, const QString& name)
{
    Site changed = site;
    changed.registers.append(Register{.id = idGen8(), .name = name});
    return changed;
}

Site removeRegister(const Site& site, const QString& id)
{
    // Checked before anything is copied or removed, so a refusal has no partial result.
    for (const Register& till : site.registers)
        if (till.id == id && till.isOpen())
            throw RegisterStillOpenException(till.name);
    Site changed = site;
    changed.registers.removeIf([&id](const Register& till) { return till.id == id; });
    // `all_of` is true for an empty list, so the test below must also rule that out before calling
    // `first()`.
    const bool allOff = std::all_of(changed.registers.begin(), changed.registers.end(),
                                    [](const Register& till) { return till.switchedOff; });
    // Keeps at least one remaining register switched on: with A on and B off, removing A switches
    // B on.
    if (!changed.registers.isEmpty() && allOff)
        changed.registers.first().switchedOff = false;
    return changed;
}

Site renameRegister(const Site& site, const QString& id, const QString& name)
{
    Site changed = site;
    const qsizetype index = indexWhere(changed.registers, withId(id));
    if (index >= 0)
        changed.registers[index].name = name;
    return changed;
}

Site setRegisterOn(const Site& site, const QString& id, bool on, bool exclusive)
{
    Site changed = site;
    for (Register& till : changed.registers) {
        if (till.id == id)
            till.switchedOff = !on;
        else if (exclusive)
            till.switchedOff = true;
    }
    return changed;
}

Site setRegisterReceiptPrinter(const Site& site, const QString& id, const std::optional<QString>& printerId)
{
    return withRegisters(site, id, [&printerId](Register& till) { till.receiptPrinterId = printerId; });
}

Site setRegisterOpensOnTables(const Site& site, const QString& id, bool opensOnTables)
{
    return withRegisters(site, id, [opensOnTables](Register& till) { till.opensOnTables = opensOnTables; });
}

Site setRegistersWhenPaid(const Site& site, const QSet<QString>& ids, bool docketsAsPaymentStarts, bool docketsWhenPaid,
                          bool receiptsWhenPaid, bool docketsPrePrint)
{
    Site changed = site;
    for (Register& till : changed.registers) {
        if (!ids.contains(till.id))
            continue;
        till.docketsAsPaymentStarts = docketsAsPaymentStarts;
        till.docketsWhenPaid = docketsWhenPaid;
        till.receiptsWhenPaid = receiptsWhenPaid;
    }
    // Stands outside the loop because it is a setting of the whole site: it is stored whatever
    // `ids` holds, even when that set is empty.
    changed.settings.docketsPrePrint = docketsPrePrint;
    return changed;
}

Site setRegister(const Site& site, const Register& till)
{
    Site changed = site;
    const qsizetype index = indexWhere(changed.registers, withId(till.id));
    if (index >= 0)
        changed.registers[index] = till;
    else
        changed.registers.append(till);
    return changed;
}

QStringList normalisedStockLocations(const QStringList& names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        // Compares trimmed lower-case names but keeps the typed capitals: " Bar", "bar", "",
        // "Cellar " become "Bar", "Cellar".
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.insert(trimmed.toLower());
        kept.append(trimmed);
    }
    return kept;
}

QList<SizeList> normalisedSizeLists(const QList<SizeList>& lists)
{
    QList<SizeList> kept;
    QHash<QString, qsizetype> positions;
    for (const SizeList& list : lists) {
        SizeList clean{list.name.trimmed(), {}};
        for (const QString& value : list.values)
            if (!value.trimmed().isEmpty())
                clean.values.append(value.trimmed());
        // Skipped before the name lookup, so a later list with no usable values does not wipe out
        // an earlier one of the same name.
        if (clean.name.isEmpty() || clean.values.isEmpty())
            continue;
        const QString key = clean.name.toLower();
        if (positions.contains(key)) {
            // Cups (S), Wine (175), cups (S, L) become cups (S, L), Wine (175): the later spelling
            // and values take the earlier place. The stored positions stay right because `kept`
            // only grows.
            kept[positions.value(key)] = clean;
        } else {
            positions.insert(key, kept.size());
            kept.append(clean);
        }
    }
    return kept;
}

QList<SiteFeature> switchedFeature(const QList<SiteFeature>& features, SiteFeature feature, bool on)
{
    QList<SiteFeature> set;
    // Repeats are dropped whichever way the switch goes, with the first occurrence setting the
    // order: A, B, A with B switched off gives A.
    for (SiteFeature f : features)
        if (!set.contains(f))
            set.append(f);
    if (on && !set.contains(feature))
        set.append(feature);
    if (!on)
        set.removeAll(feature);
    return set;
}

CapabilityRequirements recommendedRequirements()
{
    CapabilityRequirements table;
    // Walks `kAllCapabilities`, so a capability added there gets its recommended level without a
    // change here.
    for (Capability capability : kAllCapabilities)
        table[capability] = recommendedLevel(capability);
    return table;
}

}  // namespace brelvo::MutableSite
