#pragma once

// When a staff member can work: weekly rows and dated exceptions, and the answer for one day
// as minute spans. Times are the shop's wall-clock "HH:MM"; an end not after its start runs
// past midnight.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// Minutes from the day's midnight; `end` passes 1440 for a span into the next day.
struct MinuteSpan {
    int start = 0;
    int end = 0;

    // Spans that only touch do not overlap.
    bool overlaps(const MinuteSpan& other) const { return start < other.end && other.start < end; }
    QString toString() const;

    bool operator==(const MinuteSpan&) const = default;
};

class DayAvailability {
public:
    enum class Kind { unconstrained, off, spans };

    static DayAvailability unconstrained() { return DayAvailability(Kind::unconstrained, {}); }
    static DayAvailability off() { return DayAvailability(Kind::off, {}); }
    static DayAvailability of(QList<MinuteSpan> spans) { return DayAvailability(Kind::spans, std::move(spans)); }

    Kind kind() const { return m_kind; }
    const QList<MinuteSpan>& spans() const { return m_spans; }
    // May they work the whole of `span`? One of the day's spans must hold it: adjoining spans
    // are not joined.
    bool covers(const MinuteSpan& span) const;
    QString toString() const;

    bool operator==(const DayAvailability&) const = default;

private:
    DayAvailability(Kind kind, QList<MinuteSpan> spans) : m_kind(kind), m_spans(std::move(spans)) {}
    Kind m_kind;
    QList<MinuteSpan> m_spans;
};

// One weekly row.
struct AvailabilityWindow {
    QList<int> days;   // 1 = Monday to 7 = Sunday
    QString from;
    QString to;

    static AvailabilityWindow fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    AvailabilityWindow copyWith(std::optional<QList<int>> days, std::optional<QString> from = std::nullopt,
                                std::optional<QString> to = std::nullopt) const;
    std::optional<QString> problem() const;
    bool wrapsMidnight() const;
    QString toString() const;

    bool operator==(const AvailabilityWindow&) const = default;
};

// One dated exception: off all day, or only between two times.
struct AvailabilityException {
    QString date;   // YYYY-MM-DD
    std::optional<QString> from;
    std::optional<QString> to;
    bool off = false;

    static AvailabilityException fromMap(const QJsonObject& map);
    QJsonObject toMap() const;
    // `clearTimes` drops both times, whatever `from` and `to` say.
    AvailabilityException copyWith(std::optional<QString> date, std::optional<QString> from = std::nullopt,
                                   std::optional<QString> to = std::nullopt, std::optional<bool> off = std::nullopt,
                                   bool clearTimes = false) const;
    std::optional<QString> problem() const;
    std::optional<QDate> day() const;
    // Both times set and valid.
    bool hasWindow() const;
    QString toString() const;

    bool operator==(const AvailabilityException&) const = default;
};

// The first exception of the day decides; without one, the valid weekly rows of its weekday,
// and no rows at all leave the day unconstrained.
DayAvailability availabilityOn(const QDate& date, const QList<AvailabilityException>& exceptions,
                               const QList<AvailabilityWindow>& windows);

}  // namespace brelvo
