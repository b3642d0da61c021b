#pragma once

// The shop's delivery settings: the options customers choose from at checkout, each with its
// price and the weekdays it runs, and what all options share (a free-delivery threshold, a note,
// the ordering cutoff and how far ahead a date can be booked).

#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

inline constexpr const char* kDeliveryOptionIdRe = "^[A-Za-z0-9_-]{1,64}$";
inline constexpr const char* kCutoffTimeRe = "^([01]\\d|2[0-3]):[0-5]\\d$";

class DeliveryConfigException : public AppException {
public:
    using AppException::AppException;
};

struct DeliveryOptionConfig {
    static constexpr double kMaxPrice = 1000;

    QString id{};
    QString name{};       // customers read it as typed
    double price = 0;     // dollars including GST; 0 is free delivery
    std::optional<int> sort{};
    bool showOnline = true;   // false: counter only
    std::optional<QList<int>> weekdays{};   // 1 Monday to 7 Sunday; none or empty: no date
    // Kept and written back unchanged; nothing here sets them.
    std::optional<double> freeOver{};
    std::optional<int> cutoffDaysBefore{};
    std::optional<QString> cutoffTime{};

    bool isScheduled() const { return weekdays && !weekdays->isEmpty(); }
    // The first rule the option breaks, as a sentence for the shop; none when it is fine.
    std::optional<QString> problem() const;
    // The stored option map, in plain form.
    QJsonObject toMap() const;
    // The stored option map, in attribute form.
    QJsonObject toDdb() const;
    static DeliveryOptionConfig fromDdb(const QJsonObject& map);

    bool operator==(const DeliveryOptionConfig&) const = default;
};

struct DeliveryConfig {
    QList<DeliveryOptionConfig> options{};   // in the order customers see them
    int horizonDays = 21;
    int cutoffDaysBefore = 1;
    QString cutoffTime = QStringLiteral("18:00");
    std::optional<double> freeOver{};
    std::optional<QString> note{};
    std::optional<qint64> version{};  // "ver": counted up by each save; none before the first

    QList<DeliveryOptionConfig> published() const;
    bool hasSchedule() const;
    bool isEmpty() const { return options.isEmpty(); }

    // The stored item in attribute form; the default settings without a list of options.
    static DeliveryConfig fromDdb(const std::optional<QJsonObject>& item);

    bool operator==(const DeliveryConfig&) const = default;
};

}  // namespace brelvo
