#include "features/settings/model/site.h"

#include <array>
#include <utility>

namespace brelvo {

namespace {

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

template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value)
{
    for (const auto& [member, name] : names)
        if (member == value)
            return QString::fromLatin1(name);
    return {};
}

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

QList<SiteFeature> defaultEnabledFeatures()
{
    return {SiteFeature::pos,       SiteFeature::foodSafety, SiteFeature::customers, SiteFeature::reporting,
            SiteFeature::payroll,   SiteFeature::vouchers,   SiteFeature::laybys,    SiteFeature::loyalty};
}

}  // namespace brelvo
