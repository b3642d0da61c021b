#pragma once

// The one shop the local stack starts with: an owner who signs in, a site that asks for a staff
// PIN, a closed register on the practice terminal, a manager with a PIN, the starter products,
// one customer with a charge account and both printers on one loopback printer; the owner's and
// the operator's user records as the sign-in service keeps them. `scripts/run` and the end-to-end
// tests seed it the same way, each into tables of its own.

#include "base/clock.h"
#include "fake_sign_in_service.h"
#include "features/customers/model/customer.h"
#include "features/products/model/product.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace brelvo::devstack {

// What the README gives staff to sign in with. The account and site are the ones the sign-in
// service lists for every user.
struct ShopLogin {
    QString email = QStringLiteral("owner@harbourcafe.nz");
    QString password = QStringLiteral("Harbour-Flat-White-26");
    QString staffName = QStringLiteral("Mere");
    QString staffPin = QStringLiteral("2580");
    QString accountId = QStringLiteral("account-1");
    QString siteId = QStringLiteral("site-1");
    QString siteName = QStringLiteral("Harbour Cafe");
    // An operator, who reaches the console from the site choice.
    QString operatorEmail = QStringLiteral("ops@brelvo.test");
    QString operatorPassword = QStringLiteral("Console-Long-Black-26");
};

// Where the shop's cloud records go: the names the settings map hands the app.
struct ShopCloud {
    QString dataTable;
    QString auditTable;
    QString mediaBucket;
    QString backupsBucket;
    QUrl dynamoEndpoint;
    QUrl motoEndpoint;

    // The settings map of the sign-in service, naming these tables, these buckets and the reports
    // (none when `reportingUrl` is empty: that stage has no reports).
    QJsonObject settings(const QString& reportingUrl = {}) const;
};

struct SeededShop {
    QString registerId;
    QString staffId;
    QList<Product> products;   // in the order of the starter files
    Customer customer;         // with a phone (a layby needs one) and a charge account
};

// Makes the tables in DynamoDB Local and the buckets in moto; ones already there are kept.
void makeCloud(const ShopCloud& cloud);

// Writes the site, the staff member, the products and the customer with the app's own
// repositories and codecs, and the owner's and the operator's user items with their e-mail
// identities. Both printers print to `printerAddress` ("127.0.0.1:port"); the receipt prints when
// paid.
QCoro::Task<SeededShop> seedShop(ShopCloud cloud, ShopLogin login, QString printerAddress);

// The owner's and the operator's logins (under the user ids their records were seeded with),
// the settings map and the practice terminal of the seeded register.
void seedSignIn(test::FakeSignInService& service, const ShopCloud& cloud, const ShopLogin& login,
                const SeededShop& shop, const QString& reportingUrl = {});

}  // namespace brelvo::devstack
