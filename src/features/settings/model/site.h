#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The site's module switches, stored by their names exactly as written here.
enum class SiteFeature {
    pos,
    foodSafety,
    inventory,
    customers,
    reporting,
    payroll,
    vouchers,
    laybys,
    loyalty,
    selfOrder,
    onlineCheckout,
    onlinePayments,
    advisor,
    rostering,
};

enum class SiteType { restaurant, coldStorage, retail, custom };

QString siteFeatureName(SiteFeature feature);
// Exact, case-sensitive: a stored name in other capitals is no feature.
std::optional<SiteFeature> siteFeatureFromName(const QString& name);
QString siteTypeName(SiteType type);
std::optional<SiteType> siteTypeFromName(const QString& name);

// The modules of a site made on this device.
QList<SiteFeature> defaultEnabledFeatures();

// One shop's configuration record, as far as the application reads it so far. Everything else
// of the stored item is carried in `storedItem`, so writing a site back loses nothing of it.
struct Site {
    QString id;
    QString accountId;
    QString name;
    QString created;
    std::optional<QString> lastEdit;
    qint64 ver = 0;
    bool requireStaffAuth = false;   // staff unlock the till with their PIN
    bool pickStaff = false;          // staff pick their name before selling
    std::optional<SiteType> siteType;
    QList<SiteFeature> enabledFeatures = defaultEnabledFeatures();
    SiteFeature primaryFeature = SiteFeature::pos;
    QStringList unknownFeatures;     // stored module names this build does not know
    // The item's attributes in the table's typed form, as read; the fields above win on writing.
    QJsonObject storedItem;

    // Staff must identify themselves at this site's tills.
    bool staffMustIdentify() const { return requireStaffAuth || pickStaff; }
    bool hasFeature(SiteFeature feature) const { return enabledFeatures.contains(feature); }
    bool selfOrdering() const { return hasFeature(SiteFeature::selfOrder); }
    bool opensOnFoodSafety() const { return primaryFeature == SiteFeature::foodSafety; }

    bool operator==(const Site&) const = default;
};

}  // namespace brelvo
