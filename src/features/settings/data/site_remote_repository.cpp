#include "features/settings/data/site_remote_repository.h"

#include "utils/dynamo_service.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace brelvo {

namespace {

const QString kAccountPrefix = QStringLiteral("ACCOUNT#");
const QString kSitePrefix = QStringLiteral("SITE#");

QJsonObject s(const QString& text) { return {{"S", text}}; }
QJsonObject n(qint64 number) { return {{"N", QString::number(number)}}; }
QJsonObject b(bool flag) { return {{"BOOL", flag}}; }

// Sites are read tolerantly: an attribute of another kind takes the field's default.
JsonFields siteFields(const QJsonObject& attributes)
{
    return JsonFields(attributes, {.form = FieldForm::attributes, .mistyped = Mistyped::readsAsAbsent});
}

QList<Category> readCategories(const JsonFields& site)
{
    QList<Category> categories;
    for (const QJsonValue& element : site.valueOr<QJsonArray>("categories", {})) {
        const JsonFields category = siteFields(element.toObject().value("M").toObject());
        categories.append({category.valueOr<QString>("id", {}), category.valueOr<QString>("name", {}),
                           category.optional<double>("taxRate")});
    }
    return categories;
}

SiteSettings readSettings(const JsonFields& site)
{
    const JsonFields map = siteFields(site.valueOr<QJsonObject>("settings", {}));
    SiteSettings settings;
    settings.country = &Country::fromCode(map.valueOr<QString>("country", {}));
    settings.stockPricesIncludeTax = map.valueOr("stockPricesIncludeTax", false);
    settings.taxLabel = map.valueOr<QString>("taxLabel", QStringLiteral("GST"));
    return settings;
}

void checkCashUnits(const JsonFields& site)
{
    for (const QJsonValue& element : site.valueOr<QJsonArray>("cashUnits", {})) {
        bool ok = false;
        const QJsonValue number = element.toObject().value("N");
        if (number.isString())
            number.toString().toDouble(&ok);
        if (!ok)
            throw SiteFormatException(QStringLiteral("A cash denomination of the site is not a number"));
    }
}

QString withoutPrefix(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

bool isAttributeValue(const QJsonValue& value)
{
    static const QStringList types{"S", "N", "BOOL", "L", "M", "NULL", "SS", "NS", "B", "BS"};
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!types.contains(it.key()))
            continue;
        if (it.key() == QLatin1String("L")) {
            if (!it.value().isArray())
                return false;
            for (const QJsonValue& element : it.value().toArray())
                if (!isAttributeValue(element))
                    return false;
        } else if (it.key() == QLatin1String("M")) {
            if (!it.value().isObject())
                return false;
            const QJsonObject map = it.value().toObject();
            for (auto member = map.begin(); member != map.end(); ++member)
                if (!isAttributeValue(member.value()))
                    return false;
        }
    }
    return true;
}

}  // namespace

SiteRemoteRepository::~SiteRemoteRepository() = default;

QCoro::Task<std::optional<Site>> SiteRemoteRepository::fetchSite(QString accountId, QString siteId) const
{
    DynamoService& service = m_table;
    const std::optional<QJsonObject> item =
        co_await service.fetchItem(kAccountPrefix + accountId, kSitePrefix + siteId, true);
    if (!item)
        co_return std::nullopt;
    co_return fromDdb(*item);
}

QCoro::Task<QList<Site>> SiteRemoteRepository::fetchSitesForAccount(QString accountId) const
{
    DynamoService& service = m_table;
    const QList<QJsonObject> items = co_await service.fetchList(kAccountPrefix + accountId, kSitePrefix);
    QList<Site> sites;
    for (const QJsonObject& item : items)
        sites.append(fromDdb(item));
    std::stable_sort(sites.begin(), sites.end(),
                     [](const Site& a, const Site& b) { return a.name.toLower() < b.name.toLower(); });
    co_return sites;
}

QJsonObject SiteRemoteRepository::toDdb(const Site& site)
{
    QJsonObject item = site.storedItem;
    item.insert("pk", s(kAccountPrefix + site.accountId));
    item.insert("sk", s(kSitePrefix + site.id));
    item.insert("name", s(site.name));
    item.insert("created", s(site.created));
    item.insert("ver", n(site.ver));
    if (site.lastEdit)
        item.insert("edit", s(*site.lastEdit));
    else
        item.remove("edit");
    item.insert("gsi1_pk", s("SITE"));
    item.insert("gsi1_sk", s(site.created.left(10)));
    item.insert("usePin", b(site.requireStaffAuth));
    item.insert("pickStaff", b(site.pickStaff));
    if (site.siteType)
        item.insert("siteType", s(siteTypeName(*site.siteType)));
    else
        item.remove("siteType");
    QJsonArray modules;
    for (SiteFeature feature : site.enabledFeatures)
        modules.append(s(siteFeatureName(feature)));
    for (const QString& unknown : site.unknownFeatures)
        modules.append(s(unknown));
    if (modules.isEmpty())
        item.remove("enabledFeatures");
    else
        item.insert("enabledFeatures", QJsonObject{{"L", modules}});
    item.insert("primaryFeature", s(siteFeatureName(site.primaryFeature)));
    return item;
}

Site SiteRemoteRepository::fromDdb(const QJsonObject& attributes)
{
    const JsonFields fields = siteFields(attributes);
    checkCashUnits(fields);
    Site site;
    site.storedItem = attributes;
    site.id = withoutPrefix(fields.valueOr<QString>("sk", {}), kSitePrefix);
    site.accountId = withoutPrefix(fields.valueOr<QString>("pk", {}), kAccountPrefix);
    site.name = fields.valueOr<QString>("name", {});
    site.created = fields.valueOr<QString>("created", {});
    site.lastEdit = fields.optional<QString>("edit");
    // A version written as 3.0 is no version.
    site.ver = fields.valueOr<qint64>("ver", 0);
    site.requireStaffAuth = fields.valueOr("usePin", false);
    site.pickStaff = fields.valueOr("pickStaff", false);
    site.categories = readCategories(fields);
    site.settings = readSettings(fields);
    site.siteType = siteTypeFromName(fields.valueOr<QString>("siteType", {}));
    site.primaryFeature = siteFeatureFromName(fields.valueOr<QString>("primaryFeature", {})).value_or(SiteFeature::pos);

    const std::optional<QJsonArray> stored = fields.optional<QJsonArray>("enabledFeatures");
    site.enabledFeatures.clear();
    if (!stored) {
        site.enabledFeatures = {SiteFeature::pos, SiteFeature::foodSafety, SiteFeature::customers,
                                SiteFeature::reporting, SiteFeature::payroll};
    } else {
        for (const QJsonValue& element : *stored) {
            const QJsonValue name = element.toObject().value("S");
            if (!name.isString())
                continue;
            if (const auto feature = siteFeatureFromName(name.toString()))
                site.enabledFeatures.append(*feature);
            else
                site.unknownFeatures.append(name.toString());
        }
    }
    if (!site.enabledFeatures.contains(SiteFeature::loyalty))
        site.enabledFeatures.append(SiteFeature::loyalty);
    return site;
}

QString SiteRemoteRepository::encodeSiteDoc(const Site& site)
{
    return QString::fromUtf8(QJsonDocument(toDdb(site)).toJson(QJsonDocument::Compact));
}

Site SiteRemoteRepository::decodeSiteDoc(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw SiteFormatException(QStringLiteral("The cached site is not a JSON object"));
    const QJsonObject attributes = document.object();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (!isAttributeValue(it.value()))
            throw SiteFormatException(QStringLiteral("The cached site holds a member that is not an attribute value"));
    return fromDdb(attributes);
}

}  // namespace brelvo
