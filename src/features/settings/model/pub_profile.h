#pragma once

// The shop's public face on the web storefront: one item "PUB" in the site's partition, which
// the web storefront reads too, so attributes this record does not name are kept as they are.

#include "exceptions/app_exception.h"
#include "features/pos/model/cart.h"
#include "features/settings/model/service_hours.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// A refused storefront change; the sentence is for the user.
class PubServiceException : public AppException {
public:
    using AppException::AppException;
};

struct PubProfile {
    std::optional<QString> tagline{};
    std::optional<QString> blurb{};
    std::optional<QString> phone{};
    std::optional<QString> hours{};  // opening hours as free text
    std::optional<Address> addr{};
    std::optional<QString> logoKey{};
    std::optional<QString> heroKey{};
    bool listed = false;
    std::optional<QString> slug{};  // the web address
    std::optional<QString> notifyEmail{};
    std::optional<QString> notifyPhone{};
    std::optional<QString> accent{};  // ARGB hex text, as given
    std::optional<QString> layout{};
    std::optional<QStringList> fulfilment{};
    std::optional<QString> terms{};
    std::optional<ServiceHours> hoursCfg{};
    std::optional<QString> updatedAt{};  // "updAt": local ISO-8601 with its offset
    std::optional<QString> updatedBy{};  // "updBy": user id + "#" + name
    QJsonObject extra{};                 // every other attribute, written back unchanged

    static inline const QString pickup = QStringLiteral("pickup");
    static inline const QString delivery = QStringLiteral("delivery");

    // "pickup" and "delivery" as far as listed; both when none of them is.
    QSet<QString> offeredFulfilment() const;

    QJsonObject toMap() const;  // without "pk" and "sk"
    // Throws FormatException for an "addr" that is no map, a "listed" that is no flag or a
    // "fulfilment" that is no list.
    static PubProfile fromMap(const QJsonObject& map);
    QString toJson() const;
    QString toString() const;  // for logs

    bool operator==(const PubProfile&) const = default;
};

}  // namespace brelvo
