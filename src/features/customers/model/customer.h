#pragma once

#include "base/clock.h"
#include "base/random_source.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// A customer of the shop. A cart keeps its account customer with only the id and the name.
struct Customer {
    QString id{};
    QString name{};
    std::optional<double> balance{};   // none counts as 0
    bool accountEnabled = false;     // may pay by account
    std::optional<double> limit{};     // the lowest balance an account payment may leave; none counts as 0
    // Known when the record was read in full; they tell a customer apart across channels.
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> notes{};
    std::optional<QString> search{};   // recomputed before every write to the table
    QString timestamp{};               // ISO-8601 with offset

    // A new customer: a fresh id and now's stamp.
    static Customer create(QString name, const Clock& clock = Clock::system(),
                           RandomSource& random = RandomSource::secure());

    // A limit entered as 200 is held as -200: the balance may fall that far.
    static std::optional<double> heldLimit(std::optional<double> limit);
    // The limit as a positive amount; 0 when unset.
    double creditAllowance() const;
    void refreshSarch();
    static QString searchKeyOf(const QString& name, const std::optional<QString>& email,
                               const std::optional<QString>& phone);

    struct Edit {
        QString name{};
        bool accountEnabled = false;
        std::optional<QString> email{};
        std::optional<QString> phone{};
        std::optional<QString> notes{};
        std::optional<double> balance{};
        std::optional<double> limit{};
    };
    // The name and account flag as given, the other fields where given; id, stamp and search kept.
    Customer copyWith(const Edit& edit) const;

    // All ten keys, unset ones null: "id", "name", "email", "phone", "search", "timestamp",
    // "notes", "balance", "accountEnabled", "limit".
    QJsonObject toMap() const;
    QByteArray toJson() const;
    // Throws FormatException without a text "id" or "name".
    static Customer fromMap(const QJsonObject& map, const Clock& clock = Clock::system());

    bool operator==(const Customer&) const = default;
};

}  // namespace brelvo
