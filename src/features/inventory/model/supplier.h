#pragma once

// A business the shop buys from, shared by every site of the account, with the other spellings
// its name goes by and its certificates and papers. Suppliers are never deleted, only archived.

#include "base/random_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brelvo {

// A certificate or other paper; its file is a media reference map: "localPath" while it is only
// on this device, "s3Key" once stored.
struct SupplierDocument {
    QString id{};
    QString name{};
    std::optional<QString> exp{};  // ISO-8601 expiry
    QJsonObject media{};

    // Draws an 8-character id when none is given.
    static SupplierDocument create(QString name, std::optional<QString> exp, QJsonObject media,
                                   std::optional<QString> id = std::nullopt,
                                   RandomSource& random = RandomSource::secure());

    SupplierDocument copyWith(QJsonObject media) const;
    // No "s3Key" yet and a "localPath" to upload from.
    bool isPending() const;

    QJsonObject toJson() const;
    static SupplierDocument fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());

    bool operator==(const SupplierDocument&) const = default;
};

struct Supplier {
    QString id{};
    QString name{};
    std::optional<QString> contactName{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> website{};
    std::optional<QString> accountNumber{};  // the shop's account with the supplier
    std::optional<QString> notes{};
    std::optional<QString> address{};
    std::optional<QString> registrationNumber{};
    std::optional<QString> registrationCheckedOn{};
    QList<SupplierDocument> documents{};
    QStringList otherNames{};
    bool archived = false;
    std::optional<QString> lastEdit{};  // stamped on every cloud write

    // A supplier of that name, with a new 8-character id when none is given.
    static Supplier create(QString name, std::optional<QString> id = std::nullopt,
                           RandomSource& random = RandomSource::secure());

    // Texts that may be cleared are given as functions of the new value; `id` never changes.
    struct Changes {
        std::optional<QString> name{};
        std::function<std::optional<QString>()> contactName{};
        std::function<std::optional<QString>()> phone{};
        std::function<std::optional<QString>()> email{};
        std::function<std::optional<QString>()> website{};
        std::function<std::optional<QString>()> accountNumber{};
        std::function<std::optional<QString>()> notes{};
        std::function<std::optional<QString>()> address{};
        std::function<std::optional<QString>()> registrationNumber{};
        std::function<std::optional<QString>()> registrationCheckedOn{};
        std::optional<QList<SupplierDocument>> documents{};
        std::optional<QStringList> otherNames{};
        std::optional<bool> archived{};
        std::function<std::optional<QString>()> lastEdit{};
    };
    Supplier copyWith(const Changes& changes) const;

    // The name trimmed, in lower case, each run of white space one blank: how names compare.
    static QString key(const QString& name);
    // The name or one of the other spellings, by key; never a blank name.
    bool answersTo(const std::optional<QString>& name) const;
    // The documents without a readable expiry, and those expiring on or after `now`'s local day.
    QList<SupplierDocument> currentDocuments(const QDateTime& now) const;
    bool hasPendingDocument() const;

    QJsonObject toJson() const;
    static Supplier fromJson(const QJsonObject& json, RandomSource& random = RandomSource::secure());
    QString toString() const;

    bool operator==(const Supplier&) const = default;
};

}  // namespace brelvo
