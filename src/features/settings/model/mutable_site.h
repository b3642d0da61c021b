#pragma once

// The site's change functions: each returns a changed copy and leaves the site it was given as it
// was, so the change protocol may run one again on a newer copy. An operation that finds its
// record by position throws std::out_of_range when there is none.

#include "features/settings/model/site.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

namespace brelvo::MutableSite {

// Categories
// The site under another name, as typed.
Site updateSiteName(const Site& site, const QString& name);
Site addCategory(const Site& site, const QString& name, const std::optional<QString>& swatch,
                 std::optional<SwatchTone> tone, std::optional<double> taxRate);
Site updateCategory(const Site& site, const QString& id, const QString& name, const std::optional<QString>& swatch,
                    std::optional<double> taxRate, std::optional<SwatchTone> tone);
Site removeCategory(const Site& site, const QString& id);
// Moves by positions in the displayed order (`categoriesInDisplayOrder`), then renumbers.
Site updateCategorySort(const Site& site, int from, int to);
// The categories as the categories page lists them: ascending `sort`, a missing one counting as
// 0, ties in stored order.
QList<Category> categoriesInDisplayOrder(QList<Category> categories);
Site setCategorySortWeb(const Site& site, const QList<Category>& webOrder);
Site setCategorySchedules(const Site& site, const QMap<QString, std::optional<QString>>& schedules);
Site updateCategorySchedule(const Site& site, const QString& id, const std::optional<QString>& schedule);
Site updateCategoryImage(const Site& site, const QString& id, const std::optional<QString>& imageKey);

// Filters, found by name
Site addFilter(const Site& site, const SiteFilter& filter);
Site updateFilter(const Site& site, const QString& oldName, const SiteFilter& filter);
Site removeFilter(const Site& site, const QString& name);
Site updateFilterSort(const Site& site, int from, int to);

Site addAdjustment(const Site& site, const Adjustment& adjustment);
Site updateAdjustment(const Site& site, const Adjustment& adjustment);
Site removeAdjustment(const Site& site, const QString& id);

Site addPrinter(const Site& site, const Printer& printer);
Site updatePrinter(const Site& site, const Printer& printer);
Site removePrinter(const Site& site, const QString& id);

// Registers, found by id; an unknown id changes nothing
Site addRegister(const Site& site, const QString& name);
// An open register is refused (RegisterStillOpenException): its session is still to be counted.
Site removeRegister(const Site& site, const QString& id);
Site renameRegister(const Site& site, const QString& id, const QString& name);
Site setRegisterOn(const Site& site, const QString& id, bool on, bool exclusive);
Site setRegisterReceiptPrinter(const Site& site, const QString& id, const std::optional<QString>& printerId);
Site setRegisterOpensOnTables(const Site& site, const QString& id, bool opensOnTables);
Site setRegistersWhenPaid(const Site& site, const QSet<QString>& ids, bool docketsAsPaymentStarts, bool docketsWhenPaid,
                          bool receiptsWhenPaid, bool docketsPrePrint);
// The register with the same id replaced in place, or appended when there is none.
Site setRegister(const Site& site, const Register& till);

// Names trimmed, blanks dropped, the first spelling of a name ignoring case kept.
QStringList normalisedStockLocations(const QStringList& names);
// Names and values trimmed, empty ones dropped; a later list of the same name ignoring case
// replaces the earlier one in its place.
QList<SizeList> normalisedSizeLists(const QList<SizeList>& lists);

// `enabledFeatures` as an ordered set, with `feature` switched.
QList<SiteFeature> switchedFeature(const QList<SiteFeature>& features, SiteFeature feature, bool on);
CapabilityRequirements recommendedRequirements();

}  // namespace brelvo::MutableSite
