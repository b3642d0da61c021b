#include "features/auth/services/default_site_factory.h"

#include "core/theme/swatch.h"
#include "exceptions/app_exception.h"
#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace brelvo {

namespace {

struct SeededCategory {
    const char* name;
    const char* swatch;
    const char* placeholder;
};

// In the order they are seeded; only the first carries a till position.
constexpr SeededCategory kSeededCategories[] = {
    {"Hot drinks", "terracotta", "<hot-drinks-category-id>"},
    {"Cold Drinks", "sky", "<cold-drinks-category-id>"},
    {"Cabinet Food", "amber", "<cabinet-food-category-id>"},
    {"Kitchen", "green", "<kitchen-category-id>"},
    {"Groceries", "violet", "<groceries-category-id>"},
    {"Clothes", "rose", "<clothes-category-id>"},
};

Category seedCategory(const QString& id, const QString& name, const QString& swatch, std::optional<qint64> sort)
{
    Category category;
    category.id = id;
    category.name = name;
    category.sort = sort;
    category.swatch = swatch;
    category.color = canonicalHex(swatchFor(swatch));
    return category;
}

void warnStarterProducts(const QString& line)
{
    qCWarning(lcAuth).noquote() << line;
    qCWarning(lcAuth).noquote() << "Stack trace: null";
}

QString starterFailureText(const std::exception& failure)
{
    if (const auto* app = dynamic_cast<const AppException*>(&failure))
        return app->userMessage();
    return QString::fromUtf8(failure.what());
}

}  // namespace

std::optional<QString> DefaultSiteFactory::receiptHeader(const QString& email, const QString& phone)
{
    QStringList lines;
    if (!email.trimmed().isEmpty())
        lines.append(email.trimmed());
    if (!phone.trimmed().isEmpty())
        lines.append(QStringLiteral("Ph: ") + phone.trimmed());
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

Site DefaultSiteFactory::createDefaultSite(const QString& accountId, const QString& email, const QString& phone,
                                           const QString& siteName, const QString& userId,
                                           const std::optional<QString>& siteId, SiteFeature primaryFeature) const
{
    Site site;
    site.id = siteId.value_or(idGen14(m_random));
    site.accountId = accountId;
    site.name = siteName;
    site.primaryFeature = primaryFeature;
    const QString now = toIso8601Local(m_clock.now());
    site.created = now;

    bool first = true;
    for (const SeededCategory& seeded : kSeededCategories) {
        site.categories.append(seedCategory(idGen8(m_random), QString::fromUtf8(seeded.name),
                                            QString::fromUtf8(seeded.swatch),
                                            first ? std::optional<qint64>(0) : std::nullopt));
        first = false;
    }
    const auto categoryId = [&](int index) { return site.categories.at(index).id; };
    site.filters = {SiteFilter{QStringLiteral("Food"), {categoryId(2), categoryId(3)}, 0},
                    SiteFilter{QStringLiteral("Drinks"), {categoryId(0), categoryId(1)}, 1}};

    Printer dockets;
    dockets.id = idGen8(m_random);
    dockets.name = QStringLiteral("Main Counter Dockets");
    dockets.address = QStringLiteral("192.168.1.1");
    dockets.type = printerTypeName(PrinterType::docket);
    dockets.autoPrint = true;
    dockets.paperWidth = 80;
    Printer receipts = dockets;
    receipts.id = idGen8(m_random);
    receipts.name = QStringLiteral("Main Counter Receipts");
    receipts.type = printerTypeName(PrinterType::receipt);
    receipts.autoPrint = false;
    receipts.printTemplate = PrintTemplate{.title = siteName,
                                           .header = receiptHeader(email, phone),
                                           .footer = QStringLiteral("Thank you for shopping with us"),
                                           .qrCode = std::nullopt,
                                           .gstNumber = std::nullopt,
                                           .logo = std::nullopt,
                                           .linesAtTop = 0};
    site.printers = {dockets, receipts};

    site.adjustments = {Adjustment{.id = idGen8(m_random),
                                   .name = QStringLiteral("Public holiday surcharge 10%"),
                                   .percent = 10,
                                   .enabled = false,
                                   .incl = false,
                                   .categories = {}}};

    Register till;
    till.id = idGen14(m_random);
    till.name = QStringLiteral("Main counter");
    till.openingFloat = 250;
    till.cardFee = 1.5;
    till.state = RegisterState{.name = QStringLiteral("CLOSED"),
                               .date = now,
                               .userId = userId,
                               .userName = QStringLiteral("#"),
                               .cashupId = QString(),
                               .note = QString(),
                               .amount = 0};
    site.registers = {till};
    site.cashUnits = {100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};
    return site;
}

void DefaultSiteFactory::replaceOptionIds(QJsonArray& options) const
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (!options.at(i).isObject())
            continue;
        QJsonObject option = options.at(i).toObject();
        option.insert(QStringLiteral("id"), idGen(8, m_random));
        if (option.value(QStringLiteral("options")).isArray()) {
            QJsonArray nested = option.value(QStringLiteral("options")).toArray();
            replaceOptionIds(nested);
            option.insert(QStringLiteral("options"), nested);
        }
        options.replace(i, option);
    }
}

QCoro::Task<QList<Product>> DefaultSiteFactory::createDefaultProducts(Site site) const
{
    QStringList paths;
    QHash<QString, QString> placeholders;
    try {
        for (const QString& path : m_assets.manifest())
            if (path.startsWith(starterProductsFolder) && path.endsWith(QLatin1String(".json")))
                paths.append(path);
        for (const SeededCategory& seeded : kSeededCategories) {
            const QString name = QString::fromUtf8(seeded.name);
            const auto found = std::find_if(site.categories.begin(), site.categories.end(),
                                            [&](const Category& category) { return category.name == name; });
            if (found == site.categories.end())
                throw AppException(QStringLiteral("The site has no category \"%1\"").arg(name));
            placeholders.insert(QString::fromUtf8(seeded.placeholder), found->id);
        }
    } catch (const std::exception& failure) {
        warnStarterProducts(QStringLiteral("Could not build the starter products: ") + starterFailureText(failure));
        co_return QList<Product>{};
    }

    QList<Product> products;
    for (const QString& path : paths) {
        try {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(m_assets.loadString(path).toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                throw AppException(error.errorString());
            if (!document.isObject())
                throw AppException(QStringLiteral("not a JSON object"));
            QJsonObject map = document.object();
            map.insert(QStringLiteral("id"), idGen(14, m_random));
            const QJsonValue category = map.value(QStringLiteral("categoryId"));
            if (category.isString() && placeholders.contains(category.toString()))
                map.insert(QStringLiteral("categoryId"), placeholders.value(category.toString()));
            if (map.value(QStringLiteral("options")).isArray()) {
                QJsonArray options = map.value(QStringLiteral("options")).toArray();
                replaceOptionIds(options);
                map.insert(QStringLiteral("options"), options);
            }
            products.append(Product::fromJson(map));
        } catch (const std::exception& failure) {
            warnStarterProducts(QStringLiteral("Skipping starter product %1: %2").arg(path, starterFailureText(failure)));
        }
    }
    co_return products;
}

}  // namespace brelvo
