#include "features/settings/data/site_remote_repository.h"

#include "utils/dynamo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

const QString kAccountPrefix = QStringLiteral("ACCOUNT#");
const QString kSitePrefix = QStringLiteral("SITE#");

QJsonObject s(const QString& text) { return {{"S", text}}; }
QJsonObject n(qint64 number) { return {{"N", QString::number(number)}}; }
QJsonObject b(bool flag) { return {{"BOOL", flag}}; }

std::optional<QString> readS(const QJsonObject& attributes, const QString& name)
{
    const QJsonValue value = attributes.value(name).toObject().value("S");
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> readBool(const QJsonObject& attributes, const QString& name)
{
    const QJsonValue value = attributes.value(name).toObject().value("BOOL");
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Whole-number attributes read only whole-number texts: a version written as 3.0 is no version.
std::optional<qint64> readWhole(const QJsonObject& attributes, const QString& name)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    const QJsonValue value = attributes.value(name).toObject().value("N");
    if (!value.isString() || !whole.match(value.toString()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> readReal(const QJsonObject& attributes, const QString& name)
{
    const QJsonValue value = attributes.value(name).toObject().value("N");
    bool ok = false;
    const double number = value.isString() ? value.toString().toDouble(&ok) : 0;
    return ok ? std::optional<double>(number) : std::nullopt;
}

QList<Category> readCategories(const QJsonObject& attributes)
{
    QList<Category> categories;
    for (const QJsonValue& element : attributes.value("categories").toObject().value("L").toArray()) {
        const QJsonObject map = element.toObject().value("M").toObject();
        categories.append({readS(map, "id").value_or(QString()), readS(map, "name").value_or(QString()),
                           readReal(map, "taxRate")});
    }
    return categories;
}

SiteSettings readSettings(const QJsonObject& attributes)
{
    const QJsonObject map = attributes.value("settings").toObject().value("M").toObject();
    SiteSettings settings;
    settings.country = &Country::fromCode(readS(map, "country").value_or(QString()));
    settings.stockPricesIncludeTax = readBool(map, "stockPricesIncludeTax").value_or(false);
    settings.taxLabel = readS(map, "taxLabel").value_or(QStringLiteral("GST"));
    return settings;
}

void checkCashUnits(const QJsonObject& attributes)
{
    const QJsonValue list = attributes.value("cashUnits").toObject().value("L");
    if (!list.isArray())
        return;
    for (const QJsonValue& element : list.toArray()) {
        bool ok = false;
        const QJsonValue number = element.toObject().value("N");
        if (number.isString())
            number.toString().toDouble(&ok);
        if (!ok)
            throw SiteFormatException("A cash denomination of the site is not a number");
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
    checkCashUnits(attributes);
    Site site;
    site.storedItem = attributes;
    site.id = withoutPrefix(readS(attributes, "sk").value_or(QString()), kSitePrefix);
    site.accountId = withoutPrefix(readS(attributes, "pk").value_or(QString()), kAccountPrefix);
    site.name = readS(attributes, "name").value_or(QString());
    site.created = readS(attributes, "created").value_or(QString());
    site.lastEdit = readS(attributes, "edit");
    site.ver = readWhole(attributes, "ver").value_or(0);
    site.requireStaffAuth = readBool(attributes, "usePin").value_or(false);
    site.pickStaff = readBool(attributes, "pickStaff").value_or(false);
    site.categories = readCategories(attributes);
    site.settings = readSettings(attributes);
    site.siteType = siteTypeFromName(readS(attributes, "siteType").value_or(QString()));
    site.primaryFeature = siteFeatureFromName(readS(attributes, "primaryFeature").value_or(QString()))
                              .value_or(SiteFeature::pos);

    const QJsonValue stored = attributes.value("enabledFeatures").toObject().value("L");
    site.enabledFeatures.clear();
    if (!stored.isArray()) {
        site.enabledFeatures = {SiteFeature::pos, SiteFeature::foodSafety, SiteFeature::customers,
                                SiteFeature::reporting, SiteFeature::payroll};
    } else {
        for (const QJsonValue& element : stored.toArray()) {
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
        throw SiteFormatException("The cached site is not a JSON object");
    const QJsonObject attributes = document.object();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (!isAttributeValue(it.value()))
            throw SiteFormatException("The cached site holds a member that is not an attribute value");
    return fromDdb(attributes);
}

}  // namespace brelvo
