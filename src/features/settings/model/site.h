#pragma once

#include "core/country.h"
#include "core/permissions/capability.h"
#include "features/accounting/model/account_mapping.h"
#include "features/accounting/model/journal_export.h"
#include "features/payments/model/stored_payment_api.h"
#include "features/settings/model/category.h"
#include "features/settings/model/size_list.h"

#include <QDateTime>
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

enum class PrinterType { receipt, docket, label };

QString siteFeatureName(SiteFeature feature);
// Exact, case-sensitive: a stored name in other capitals is no feature.
std::optional<SiteFeature> siteFeatureFromName(const QString& name);
QString siteTypeName(SiteType type);
std::optional<SiteType> siteTypeFromName(const QString& name);
QString printerTypeName(PrinterType type);
std::optional<PrinterType> printerTypeFromName(const QString& name);

// The modules of a site made on this device.
QList<SiteFeature> defaultEnabledFeatures();

// The shop-wide switches and values (the site item's "settings" map).
struct SiteSettings {
    bool docketsPrePrint = true;         // kitchen dockets print when the order is placed
    bool fastAdd = false;
    bool autoPrintOnlineOrders = true;
    bool newOrderSoundAlert = true;
    std::optional<QString> defaultLightPreset;
    std::optional<QString> defaultDarkPreset;
    bool stockPricesIncludeTax = false;
    QString taxLabel = QStringLiteral("GST");
    const Country* country = &Country::nz;
    double costChangeTolerancePct = 5;
    double countFlagPct = 20;
    double countFlagValue = 50;
    double lowCoverDays = 7;
    double countEveryDays = 28;
    double expiryWarnDays = 7;
    QStringList stockLocations;
    QList<SizeList> sizeLists;

    // The plain form; size lists keep their values under "values" here.
    QJsonObject toMap() const;

    bool operator==(const SiteSettings& other) const;
};

// The last open or close of a till.
struct RegisterState {
    QString name;                    // "OPEN" or "CLOSED"
    QString date;                    // ISO-8601 local time with offset
    QString userId;
    QString userName;
    std::optional<QString> cashupId;
    QString note;
    std::optional<double> amount;    // float counted at opening, amount recorded at closing
    // An open session follows the close of this date and counts every payment since it, also
    // those a till took before the register was known open (offline). None for a register never
    // closed, or a session opened by an older version: it counts from `date`.
    std::optional<QString> since{};

    bool operator==(const RegisterState&) const = default;
};

// One till.
struct Register {
    QString id;
    QString name;
    std::optional<double> openingFloat;   // the record's `float`
    std::optional<double> cardFee;        // surcharge percentage
    std::optional<StoredPaymentApi> paymentApi;
    std::optional<RegisterState> state;
    bool switchedOff = false;
    std::optional<QString> receiptPrinterId;
    std::optional<bool> docketsWhenPaid;
    std::optional<bool> receiptsWhenPaid;
    std::optional<bool> docketsAsPaymentStarts;
    bool opensOnTables = false;

    // Exactly "OPEN" or "CLOSED"; a till without a state is neither.
    bool isOpen() const { return state && state->name == QLatin1String("OPEN"); }
    bool isClosed() const { return state && state->name == QLatin1String("CLOSED"); }

    // A copy opened or closed at `at` (its wall-clock time and offset are written) by that
    // user; every other field is kept. An open session follows the close it replaces.
    Register open(const QString& userId, const QString& userName, const QString& note, double amount,
                  const QDateTime& at) const;
    Register close(const QString& userId, const QString& userName, const QString& cashupId, const QString& note,
                   double amount, const QDateTime& at) const;

    bool operator==(const Register&) const = default;
};

// The texts of a receipt. The site keeps only the title, header, footer and QR link.
struct PrintTemplate {
    std::optional<QString> title;
    std::optional<QString> header;   // may hold several lines
    std::optional<QString> footer;
    std::optional<QString> qrCode;   // none: the receipt's own order
    std::optional<QString> gstNumber;
    std::optional<QString> logo;
    qint64 linesAtTop = 0;

    bool operator==(const PrintTemplate&) const = default;
};

struct Printer {
    QString id;                      // made by `Printer::make` when a new printer has none
    QString name;
    QString address;                 // host or IP, optionally ":" and a port; empty for none
    QString type;                    // a PrinterType name, or empty
    bool autoPrint = false;          // the record's `auto`: prints at payment
    qint64 paperWidth = 80;          // millimetres
    QStringList categories;          // empty: every category
    std::optional<PrintTemplate> printTemplate;
    std::optional<double> labelWidthMm;
    std::optional<double> labelHeightMm;

    // A new printer of that name with a new 8-character id.
    static Printer make(QString name);

    bool isLabel() const { return type == QLatin1String("label"); }
    // The address up to its first colon.
    QString ip() const;
    // 9100 without a colon; otherwise the whole number after it. Throws FormatException.
    int port() const;

    bool operator==(const Printer&) const = default;
};

// The connection data of a printer address, for the printer test.
struct PrinterSettings {
    QString host;
    int port = 9100;

    // Throws FormatException when a port after the colon is no whole number.
    static PrinterSettings fromAddress(const QString& address);
};

// A till tab over some categories.
struct SiteFilter {
    QString name;
    QStringList categories;   // category ids
    std::optional<qint64> sort;

    bool operator==(const SiteFilter&) const = default;
};

// A percentage surcharge (positive) or discount (negative) on products of some categories.
struct Adjustment {
    QString id;
    QString name;
    double percent = 0;
    bool enabled = false;
    bool incl = false;        // stored and edited; pricing ignores it
    QStringList categories;   // empty: every category

    bool appliesTo(const QString& categoryId) const
    {
        return enabled && (categories.isEmpty() || categories.contains(categoryId));
    }

    bool operator==(const Adjustment&) const = default;
};

// One shop's configuration record. Attributes of the stored item that the record does not name
// are carried in `storedItem`, so writing a site back loses none of them.
struct Site {
    QString id;
    QString accountId;
    QString name;
    QList<Category> categories;   // in stored order
    QList<SiteFilter> filters;
    bool requireStaffAuth = false;   // staff unlock the till with their PIN; stored as "usePin"
    bool pickStaff = false;          // staff pick their name before selling
    QString created;                 // ISO-8601; its date indexes the site
    std::optional<QString> lastEdit; // carried unchanged, never set here
    qint64 ver = 0;
    QList<Register> registers;
    QList<Printer> printers;
    QList<Adjustment> adjustments;
    QList<double> cashUnits;         // denominations counted at close, in the order shown
    SiteSettings settings;
    AccountMapping accounting;
    QList<JournalExport> journalExports;  // the days' journals as exported, newest first
    std::optional<qint64> voucherDefaultExpiryDays;
    CapabilityRequirements capabilityRequirements;
    std::optional<SiteType> siteType;
    QList<SiteFeature> enabledFeatures = defaultEnabledFeatures();
    SiteFeature primaryFeature = SiteFeature::pos;
    QStringList unknownFeatures;     // stored module names this build does not know
    // The item's attributes in the table's typed form, as read; only those the record does not
    // name are written back from it.
    QJsonObject storedItem;

    // Staff must identify themselves at this site's tills.
    bool staffMustIdentify() const { return requireStaffAuth || pickStaff; }
    bool hasFeature(SiteFeature feature) const { return enabledFeatures.contains(feature); }
    bool selfOrdering() const { return hasFeature(SiteFeature::selfOrder); }
    bool opensOnFoodSafety() const { return primaryFeature == SiteFeature::foodSafety; }

    // The enabled adjustments that apply to that category ("" for a product without one).
    QList<Adjustment> adjustmentsForCategory(const QString& categoryId) const;

    bool operator==(const Site&) const = default;
};

// The names of the printer's categories in the printer's order; unknown ids are skipped, and
// without a site there are none.
QStringList printerCategoryNames(const Printer& printer, const std::optional<Site>& site);

}  // namespace brelvo
