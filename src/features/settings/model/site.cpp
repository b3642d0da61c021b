/*
 * Holds the working parts of a site's model: names for its enums, the stored map of its settings,
 * printer addresses, and the opening and closing of registers. One pair of templates looks names
 * up in both directions over constant tables. Printer and PrinterSettings share a single address
 * parser, so they agree on the port. Register changes come back as new values, and the caller has
 * to keep the result for them to take effect.
 */
#include "features/settings/model/site.h"

#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <utility>

namespace brelvo {

namespace {

// A new enum member needs a row here and a higher count. Without a row, its name comes out as a
// null string and cannot be read back. A count above the number of rows would leave entries with a
// null name.
constexpr std::array<std::pair<SiteFeature, const char*>, 14> kFeatureNames{{
    {SiteFeature::pos, "pos"},
    {SiteFeature::foodSafety, "foodSafety"},
    {SiteFeature::inventory, "inventory"},
    {SiteFeature::customers, "customers"},
    {SiteFeature::reporting, "reporting"},
    {SiteFeature::payroll, "payroll"},
    {SiteFeature::vouchers, "vouchers"},
    {SiteFeature::laybys, "laybys"},
    {SiteFeature::loyalty, "loyalty"},
    {SiteFeature::selfOrder, "selfOrder"},
    {SiteFeature::onlineCheckout, "onlineCheckout"},
    {SiteFeature::onlinePayments, "onlinePayments"},
    {SiteFeature::advisor, "advisor"},
    {SiteFeature::rostering, "rostering"},
}};

constexpr std::array<std::pair<SiteType, const char*>, 4> kTypeNames{{
    {SiteType::restaurant, "restaurant"},
    {SiteType::coldStorage, "coldStorage"},
    {SiteType::retail, "retail"},
    {SiteType::custom, "custom"},
}};

constexpr std::array<std::pair<PrinterType, const char*>, 3> kPrinterTypeNames{{
    {PrinterType::receipt, "receipt"},
    {PrinterType::docket, "docket"},
    {PrinterType::label, "label"},
}};

template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value)
{
    for (const auto& [member, name] : names)
        if (member == value)
            return QString::fromLatin1(name);
    return {};
}

// The match is exact and case-sensitive: "retail" is found, "Retail" gives nullopt. The caller
// decides what an unknown name means.
template <typename E, std::size_t N>
std::optional<E> byName(const std::array<std::pair<E, const char*>, N>& names, const QString& text)
{
    for (const auto& [member, name] : names)
        if (text == QLatin1String(name))
            return member;
    return std::nullopt;
}

}  // namespace

QString siteFeatureName(SiteFeature feature) { return nameOf(kFeatureNames, feature); }
std::optional<SiteFeature> siteFeatureFromName(const QString& name) { return byName(kFeatureNames, name); }
QString siteTypeName(SiteType type) { return nameOf(kTypeNames, type); }
std::optional<SiteType> siteTypeFromName(const QString& name) { return byName(kTypeNames, name); }

QString printerTypeName(PrinterType type) { return nameOf(kPrinterTypeNames, type); }
std::optional<PrinterType> printerTypeFromName(const QString& name) { return byName(kPrinterTypeNames, name); }

// Inventory, selfOrder, onlineCheckout, onlinePayments, advisor and rostering are left out, so a
// site starting from this list has them off until they are added.
QList<SiteFeature> defaultEnabledFeatures()
{
    return {SiteFeature::pos,       SiteFeature::foodSafety, SiteFeature::customers, SiteFeature::reporting,
            SiteFeature::payroll,   SiteFeature::vouchers,   SiteFeature::laybys,    SiteFeature::loyalty};
}

QJsonObject SiteSettings::toMap() const
{
    QJsonObject map{{"docketsPrePrint", docketsPrePrint},
                    {"fastAdd", fastAdd},
                    {"autoPrintOnlineOrders", autoPrintOnlineOrders},
                    {"newOrderSoundAlert", newOrderSoundAlert}};
    // An unset preset writes no key at all, rather than a null.
    if (defaultLightPreset)
        map.insert("defaultLightPreset", *defaultLightPreset);
    if (defaultDarkPreset)
        map.insert("defaultDarkPreset", *defaultDarkPreset);
    map.insert("stockPricesIncludeTax", stockPricesIncludeTax);
    map.insert("taxLabel", taxLabel);
    // The country is stored by its code alone. The pointer is followed without a check, so it must
    // be set before this is called.
    map.insert("country", country->code);
    map.insert("costChangeTolerancePct", costChangeTolerancePct);
    map.insert("countFlagPct", countFlagPct);
    map.insert("countFlagValue", countFlagValue);
    map.insert("lowCoverDays", lowCoverDays);
    map.insert("countEveryDays", countEveryDays);
    map.insert("expiryWarnDays", expiryWarnDays);
    // Empty lists are left out of the map, so an absent key stands for no locations or no size
    // lists.
    if (!stockLocations.isEmpty())
        map.insert("stockLocations", QJsonArray::fromStringList(stockLocations));
    if (!sizeLists.isEmpty()) {
        QJsonArray lists;
        for (const SizeList& list : sizeLists)
            lists.append(list.toMap());
        map.insert("sizeLists", lists);
    }
    return map;
}

// Written out by hand, so a new settings field must be added here too; otherwise two settings that
// differ only in that field compare as equal. Both country pointers must be set.
bool SiteSettings::operator==(const SiteSettings& other) const
{
    // Countries are compared by code, not by address.
    return docketsPrePrint == other.docketsPrePrint && fastAdd == other.fastAdd
        && autoPrintOnlineOrders == other.autoPrintOnlineOrders && newOrderSoundAlert == other.newOrderSoundAlert
        && defaultLightPreset == other.defaultLightPreset && defaultDarkPreset == other.defaultDarkPreset
        && stockPricesIncludeTax == other.stockPricesIncludeTax && taxLabel == other.taxLabel
        && *country == *other.country && costChangeTolerancePct == other.costChangeTolerancePct
        && countFlagPct == other.countFlagPct && countFlagValue == other.countFlagValue
        && lowCoverDays == other.lowCoverDays && countEveryDays == other.countEveryDays
        && expiryWarnDays == other.expiryWarnDays && stockLocations == other.stockLocations
        && sizeLists == other.sizeLists;
}

namespace {

// The whole number between the first colon and the next one (or the end); 9100 without a colon.
int portOf(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 9100;
    const qsizetype next = address.indexOf(QLatin1Char(':'), colon + 1);
    // A length of -1 makes mid take the rest of the text. In "kitchen:9101:2" the colons are at 7
    // and 12, so 12 - 7 - 1 = 4 characters are taken: "9101".
    const QString text = address.mid(colon + 1, next < 0 ? -1 : next - colon - 1);
    bool ok = false;
    const int port = text.toInt(&ok);
    // An address that ends in its colon lands here too, since empty text is no number. The default
    // port is only for addresses without a colon.
    if (!ok)
        throw FormatException(QStringLiteral("Invalid port number in printer address: %1").arg(address));
    return port;
}

}  // namespace

Printer Printer::make(QString name)
{
    // Only the id and the name are filled in; the other fields keep the defaults of the struct.
    Printer printer;
    printer.id = idGen8();
    printer.name = std::move(name);
    return printer;
}

// Everything before the first colon, or the whole address when there is none. Unlike port(), this
// does not fail on a bad port.
QString Printer::ip() const { return address.section(QLatin1Char(':'), 0, 0); }

// The address is parsed on each call, so a malformed port throws FormatException here and callers
// must be ready for it.
int Printer::port() const { return portOf(address); }

PrinterSettings PrinterSettings::fromAddress(const QString& address)
{
    // Splits the address just as Printer does. A bad port throws, so no half-filled settings are
    // returned.
    return {address.section(QLatin1Char(':'), 0, 0), portOf(address)};
}

QList<Adjustment> Site::adjustmentsForCategory(const QString& categoryId) const
{
    QList<Adjustment> applying;
    // The result keeps the order of the site's own list, and is empty when no adjustment applies.
    for (const Adjustment& adjustment : adjustments)
        if (adjustment.appliesTo(categoryId))
            applying.append(adjustment);
    return applying;
}

QStringList printerCategoryNames(const Printer& printer, const std::optional<Site>& site)
{
    QStringList names;
    if (!site)
        return names;
    // Names follow the order of the printer's ids. An id whose category the site does not have is
    // skipped, so the result can be shorter than the id list and must not be matched to it by
    // index.
    for (const QString& id : printer.categories) {
        const auto found = std::find_if(site->categories.begin(), site->categories.end(),
                                        [&id](const Category& category) { return category.id == id; });
        if (found != site->categories.end())
            names.append(found->name);
    }
    return names;
}

Register Register::open(const QString& userId, const QString& userName, const QString& note, double amount,
                        const QDateTime& at) const
{
    Register opened = *this;
    // A register that is closed passes on the date of that close; otherwise the value stays empty.
    // The state is read without a check of its own, so isClosed() must be true only when there is
    // one.
    const std::optional<QString> since = isClosed() ? std::optional(state->date) : std::nullopt;
    // The values are matched by position, so their order must follow the members of RegisterState.
    // The nullopt stands where close puts its cashup id, so opening drops the id of the previous
    // close.
    opened.state =
        RegisterState{QStringLiteral("OPEN"), toIso8601WithTz(at), userId, userName, std::nullopt, note, amount, since};
    return opened;
}

Register Register::close(const QString& userId, const QString& userName, const QString& cashupId, const QString& note,
                         double amount, const QDateTime& at) const
{
    Register closed = *this;
    // The last member is not given and takes its default, so the date that open carried over does
    // not survive the close. The current state is not checked: closing a closed register replaces
    // its state, and refusing that is up to the caller.
    closed.state = RegisterState{QStringLiteral("CLOSED"), toIso8601WithTz(at), userId, userName, cashupId, note, amount};
    return closed;
}

}  // namespace brelvo
