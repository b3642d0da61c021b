/*
 * Turns print jobs into JSON and back, and works out their names and which registers they serve.
 * Writing leaves out most values that equal a job's defaults, and reading fills the same defaults
 * in, so the two functions must change together. Unknown kinds are read as dockets, while a list
 * element that is not text or a template that is not an object throws FormatException.
 */
#include "features/print/model/print_job.h"

#include "exceptions/format_exception.h"
#include "features/print/model/printer_device.h"
#include "utils/id_gen.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// A list of texts; anything that is not a list is an empty one, an element that is not text fails.
QStringList jobTextList(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    QStringList texts;
    if (!value.isArray())
        return texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            throw FormatException(QStringLiteral("\"%1\" must be a list of texts").arg(key));
        texts.append(element.toString());
    }
    return texts;
}

// The order is shared with the texts array in printTemplateToJson and the indexes in
// printTemplateFromJson. Moving a key here alone would store one text under another's name.
const QString kTemplateTextKeys[] = {QStringLiteral("title"), QStringLiteral("header"), QStringLiteral("footer"),
                                     QStringLiteral("qrCode")};

QJsonObject printTemplateToJson(const PrintTemplate& wording)
{
    QJsonObject json;
    const std::optional<QString> texts[] = {wording.title, wording.header, wording.footer, wording.qrCode};
    for (int i = 0; i < 4; ++i)
        if (texts[i])
            json.insert(kTemplateTextKeys[i], *texts[i]);
    if (wording.linesAtTop > 0)
        json.insert("linesAtTop", wording.linesAtTop);
    if (wording.gstNumber)
        json.insert("gstNumber", *wording.gstNumber);
    if (wording.logo)
        json.insert("logo", *wording.logo);
    return json;
}

std::optional<PrintTemplate> printTemplateFromJson(const QJsonObject& job)
{
    const QJsonValue value = job.value("template");
    // No template and an empty one stay distinct: a missing or null value gives none, while {}
    // gives a template with no texts set, which toJson writes as an object again.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw FormatException(QStringLiteral("\"template\" must be an object"));
    const JsonFields fields(value.toObject());
    PrintTemplate wording;
    wording.title = fields.optional<QString>(kTemplateTextKeys[0]);
    wording.header = fields.optional<QString>(kTemplateTextKeys[1]);
    wording.footer = fields.optional<QString>(kTemplateTextKeys[2]);
    wording.qrCode = fields.optional<QString>(kTemplateTextKeys[3]);
    // Infinite and NaN counts are ignored, and the rest are cut to whole numbers, 2.9 to 2. The
    // clamp comes before the cast because converting a double outside the range of qint64 is
    // undefined.
    if (const auto lines = fields.optional<double>(QStringLiteral("linesAtTop")); lines && std::isfinite(*lines))
        wording.linesAtTop = static_cast<qint64>(std::clamp(std::trunc(*lines), -1e9, 1e9));
    wording.gstNumber = fields.optional<QString>(QStringLiteral("gstNumber"));
    wording.logo = fields.optional<QString>(QStringLiteral("logo"));
    return wording;
}

}  // namespace

QString printJobKindName(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return QStringLiteral("receipt");
    case PrintJobKind::docket: return QStringLiteral("docket");
    case PrintJobKind::label: return QStringLiteral("label");
    }
    // Reached only by a value outside the enumeration; it gets the same fallback as an unknown
    // name.
    return QStringLiteral("docket");
}

PrintJobKind printJobKindFromName(const QString& name)
{
    if (name == QLatin1String("receipt"))
        return PrintJobKind::receipt;
    if (name == QLatin1String("label"))
        return PrintJobKind::label;
    return PrintJobKind::docket;
}

QString placeName(const QString& text)
{
    // The blanks before a word go with it, so "Bar Printer 2" becomes "Bar 2" with a single blank.
    // The word boundaries leave longer words such as "Printery" whole.
    static const QRegularExpression words(QStringLiteral("\\s*\\b(receipts?|dockets?|printers?)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString rest = text;
    rest.remove(words);
    rest = rest.trimmed();
    // "Receipt printer" consists of such words only, so it is returned as it is rather than as an
    // empty name.
    return rest.isEmpty() ? text.trimmed() : rest;
}

PrintJob PrintJob::create(PrintJobKind kind, QString name)
{
    PrintJob job;
    job.id = idGen8();
    job.kind = kind;
    job.name = std::move(name);
    return job;
}

// An unnamed job is shown by the plural of its kind.
QString PrintJob::label() const
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    switch (kind) {
    case PrintJobKind::receipt: return QStringLiteral("Receipts");
    case PrintJobKind::docket: return QStringLiteral("Dockets");
    case PrintJobKind::label: return QStringLiteral("Labels");
    }
    return QStringLiteral("Dockets");
}

std::optional<QString> PrintJob::heading() const
{
    const QString trimmed = name.trimmed();
    // Receipts and labels have no heading even when named; their name serves only as the label.
    if (kind != PrintJobKind::docket || trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> PrintJob::headingOn(const PrinterDevice* printer) const
{
    const std::optional<QString> own = heading();
    if (!own || !printer)
        return own;
    // Both names are compared without their print words and without regard to case. A job
    // "Kitchen" on a printer "Kitchen Printer" gets no heading, while "Bar" on that printer keeps
    // its own.
    if (placeName(*own).toLower() == placeName(printer->name).toLower())
        return std::nullopt;
    return own;
}

bool PrintJob::takes(const std::optional<QString>& registerId) const
{
    // A job without a register list takes a print even when no register is given; one with a list
    // refuses it. Whether the job is paused is not looked at here.
    return registerIds.isEmpty() || (registerId && registerIds.contains(*registerId));
}

PrintJob PrintJob::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    PrintJob job;
    job.id = fields.required<QString>(QStringLiteral("id"));
    // A missing kind is read as empty text, which printJobKindFromName turns into a docket.
    job.kind = printJobKindFromName(fields.valueOr<QString>(QStringLiteral("kind"), QString()));
    job.name = fields.valueOr<QString>(QStringLiteral("name"), QString());
    job.printerIds = jobTextList(json, QStringLiteral("printerIds"));
    job.registerIds = jobTextList(json, QStringLiteral("registerIds"));
    job.categories = jobTextList(json, QStringLiteral("categories"));
    job.autoPrint = fields.valueOr(QStringLiteral("auto"), false);
    job.on = fields.valueOr(QStringLiteral("on"), true);
    job.printTemplate = printTemplateFromJson(json);
    job.removed = fields.valueOr(QStringLiteral("removed"), false);
    job.lastEdit = fields.optional<QString>(QStringLiteral("lastEdit"));
    return job;
}

// The id, kind, name and printer list are written even when empty. The register and category
// lists, "auto", "on" and the template appear only when they differ from the defaults: a paused
// job stores "on" as false, and a running one stores nothing.
QJsonObject PrintJob::toJson() const
{
    QJsonObject json{{"id", id},
                     {"kind", printJobKindName(kind)},
                     {"name", name},
                     {"printerIds", QJsonArray::fromStringList(printerIds)}};
    if (!registerIds.isEmpty())
        json.insert("registerIds", QJsonArray::fromStringList(registerIds));
    if (!categories.isEmpty())
        json.insert("categories", QJsonArray::fromStringList(categories));
    if (autoPrint)
        json.insert("auto", true);
    if (!on)
        json.insert("on", false);
    if (printTemplate)
        json.insert("template", printTemplateToJson(*printTemplate));
    writeTombstoneAndStamp(json, removed, lastEdit);
    return json;
}

}  // namespace brelvo
