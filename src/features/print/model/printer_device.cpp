/*
 * Turns printer records into PrinterDevice values and back, and splits their one address text into
 * host and port. Devices come from three sources: a new printer, an older site entry, or saved
 * JSON. Paper widths from the last two are brought into the range of int before they are stored.
 * The port is not stored on its own but read from the address at each call.
 */
#include "features/print/model/printer_device.h"

#include "features/settings/model/site.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelvo {

namespace {

// Any number, cut to its whole part; one out of range cannot be a width.
int truncatedPaperWidth(double value, int fallback)
{
    const double whole = std::trunc(value);
    // The range is checked before the cast, since casting a double that int cannot hold is
    // undefined. 57.9 becomes 57; infinity or NaN gives the fallback.
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(whole);
}

}  // namespace

PrinterDevice PrinterDevice::create(QString name, QString address)
{
    PrinterDevice printer;
    printer.id = idGen8();
    printer.name = std::move(name);
    printer.address = std::move(address);
    return printer;
}

PrinterDevice PrinterDevice::ofEntry(const Printer& entry)
{
    PrinterDevice printer;
    printer.id = entry.id;
    printer.name = entry.name;
    printer.address = entry.address;
    // Clamped while still 64 bits wide, so a huge width becomes the largest int instead of
    // wrapping, and a negative one becomes 0.
    printer.paperWidth = static_cast<int>(std::clamp<qint64>(entry.paperWidth, 0, std::numeric_limits<int>::max()));
    printer.labelWidthMm = entry.labelWidthMm;
    printer.labelHeightMm = entry.labelHeightMm;
    return printer;
}

QString PrinterDevice::ip() const
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    return colon < 0 ? address : address.left(colon);
}

// "kitchen:9101" gives 9101; "kitchen", "kitchen:" and "kitchen:abc" give defaultPort.
int PrinterDevice::port() const
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return defaultPort;
    bool ok = false;
    const int port = address.mid(colon + 1).toInt(&ok);
    return ok ? port : defaultPort;
}

// Only the id must be present. A missing name or address reads as empty, and a missing paperWidth
// keeps the member's default.
PrinterDevice PrinterDevice::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    PrinterDevice printer;
    printer.id = fields.required<QString>(QStringLiteral("id"));
    printer.name = fields.valueOr<QString>(QStringLiteral("name"), QString());
    printer.address = fields.valueOr<QString>(QStringLiteral("address"), QString());
    if (const auto width = fields.optional<double>(QStringLiteral("paperWidth")))
        printer.paperWidth = truncatedPaperWidth(*width, 80);
    printer.labelWidthMm = fields.optional<double>(QStringLiteral("labelWidthMm"));
    printer.labelHeightMm = fields.optional<double>(QStringLiteral("labelHeightMm"));
    printer.removed = fields.valueOr(QStringLiteral("removed"), false);
    printer.lastEdit = fields.optional<QString>(QStringLiteral("lastEdit"));
    return printer;
}

QJsonObject PrinterDevice::toJson() const
{
    QJsonObject json{{"id", id}, {"name", name}, {"address", address}, {"paperWidth", paperWidth}};
    // An unset label size writes no key, so fromJson reads it back as unset and not as 0.
    if (labelWidthMm)
        json.insert("labelWidthMm", *labelWidthMm);
    if (labelHeightMm)
        json.insert("labelHeightMm", *labelHeightMm);
    writeTombstoneAndStamp(json, removed, lastEdit);
    return json;
}

void writeTombstoneAndStamp(QJsonObject& json, bool removed, const std::optional<QString>& lastEdit)
{
    if (removed)
        json.insert("removed", true);
    if (lastEdit)
        json.insert("lastEdit", *lastEdit);
}

}  // namespace brelvo
