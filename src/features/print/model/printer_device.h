#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

struct Printer;

// One network printer of a site. Removed printers stay as tombstones that nothing shows or uses.
struct PrinterDevice {
    static constexpr int defaultPort = 9100;

    QString id;
    QString name;
    QString address;  // a host, or host:port; blank: not connected yet
    int paperWidth = 80;
    std::optional<double> labelWidthMm;
    std::optional<double> labelHeightMm;
    bool removed = false;
    std::optional<QString> lastEdit;  // local time with offset, "#", user id; set when the change is queued

    // A new printer under a fresh 8-character id.
    static PrinterDevice create(QString name, QString address);
    // The site record's older printer entry as a device: its id, name, address and sizes.
    static PrinterDevice ofEntry(const Printer& printer);

    QString ip() const;
    int port() const;

    // Defaults are left out; a wrongly typed value throws FormatException.
    static PrinterDevice fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const PrinterDevice&) const = default;
};

// The two entries every print setup record ends with: "removed" only when true, "lastEdit" only
// when set.
void writeTombstoneAndStamp(QJsonObject& json, bool removed, const std::optional<QString>& lastEdit);

}  // namespace brelvo
