#pragma once

#include "features/settings/model/site.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct PrinterDevice;

// In this order, which sorting uses.
enum class PrintJobKind { receipt, docket, label };

QString printJobKindName(PrintJobKind kind);
// Matched exactly; anything else is a docket.
PrintJobKind printJobKindFromName(const QString& name);

// Which prints go to which printers: a kind, for some or all registers and, for dockets and
// labels, some or all categories.
struct PrintJob {
    QString id;
    PrintJobKind kind = PrintJobKind::docket;
    QString name;             // a docket's heading; any kind's shown label
    QStringList printerIds;   // in print order
    QStringList registerIds;  // empty: every register
    QStringList categories;   // empty: everything on the order
    bool autoPrint = false;   // stored as "auto": prints by itself when the register leaves it to the jobs
    bool on = true;           // false: paused, routes nothing
    std::optional<PrintTemplate> printTemplate;  // stored as "template": the receipt's wording
    bool removed = false;
    std::optional<QString> lastEdit;

    static PrintJob create(PrintJobKind kind, QString name);

    QString label() const;
    std::optional<QString> heading() const;
    // No heading on a printer that already names the same place.
    std::optional<QString> headingOn(const PrinterDevice* printer) const;
    bool takes(const std::optional<QString>& registerId) const;

    static PrintJob fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const PrintJob&) const = default;
};

// The name without the words receipt(s), docket(s) and printer(s), trimmed; the trimmed name
// itself when nothing else is left.
QString placeName(const QString& text);

}  // namespace brelvo
