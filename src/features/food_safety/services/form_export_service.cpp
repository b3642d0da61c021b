/*
 * Turns filed food safety records into CSV text and packs the CSV files of several forms into one
 * zip. buildCsv awaits read for one form and its entries and passes them to renderCsv, while
 * bundleFiles takes entries already in memory, groups them by form, calls renderCsv for each group
 * and leaves the packing to zipBundle. renderCsv must first gather its columns from the form, the
 * records' snapshots and the stored answers, and only then write lines. The formatters for dates,
 * statuses and amendments also serve the PDF export. Rendering shares no state between calls; the
 * coroutines use the provider container and check a cancellation token after their waits.
 */
#include "features/food_safety/services/form_export_service.h"

#include "base/clock_provider.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/model/media_ref.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"
#include "utils/csv_text.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/zip_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// A column for a plain field, or for one cell of a repeatable table when tableId is set.
struct CsvColumn {
    QString id;
    QString heading;
    std::optional<QString> tableId{};

    // The null character keeps ids from running together: table "ab" with cell "c" and table "a"
    // with cell "bc" would otherwise share a key. It also lets a plain field and a table cell have
    // the same id.
    QString key() const { return tableId ? *tableId + QChar(0) + id : id; }
};

// Takes a sign, a decimal point and an exponent, with blanks around them: "-18.5", ".5" and "2e3"
// pass, while "1,5", "-" and an empty text do not. csvCell trusts this to tell numbers from text
// that must be written as text.
bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

bool absentValue(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The values alone, without their keys, in the key order in which QJsonObject keeps them.
QString mapValues(const QJsonObject& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts.append(FormExportService::valueText(it.value()));
    return parts.join(QStringLiteral(" / "));
}

QString csvScalar(const QJsonValue& value)
{
    if (absentValue(value))
        return {};
    if (value.isBool())
        return yesNo(value.toBool());
    if (value.isObject())
        return mapValues(value.toObject());
    return FormExportService::valueText(value);
}

// A null item keeps its place as an empty part, so the number of separators still shows how many
// items there were.
QString joinedScalars(const QJsonArray& items)
{
    QStringList parts;
    for (const QJsonValue& item : items)
        parts.append(csvScalar(item));
    return parts.join(QStringLiteral("; "));
}

// Gives nothing when the value is not a table, which one item that is not an object is enough to
// cause. An array without items is a table with no rows, and renderCsv treats the two differently.
std::optional<QList<QJsonObject>> tableRows(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> rows;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        rows.append(item.toObject());
    }
    return rows;
}

// No photos give an empty text, not "0 photos": the CSV cell stays blank, and amendmentParts
// prints "(blank)" for it.
QString photoCount(const QJsonValue& value)
{
    const qsizetype count = MediaRef::itemsIn(value).size();
    if (count == 0)
        return {};
    return count == 1 ? QStringLiteral("1 photo") : QString::number(count) + QStringLiteral(" photos");
}

// Removes a unit written into the answer so that the cell can be used as a number. "4.5 °C" loses
// "°C", is trimmed and becomes "4.5". If the rest is still not a number, as in "about 4 °C", the
// full text is returned, so nothing that was typed is lost.
QString csvNumber(const QJsonValue& value, const std::optional<QString>& unit)
{
    if (value.isDouble())
        return FormExportService::valueText(value);
    QString text = FormExportService::valueText(value).trimmed();
    for (const QString& tail : {QStringLiteral("°C"), QStringLiteral("°"), unit.value_or(QString())})
        if (!tail.isEmpty() && text.endsWith(tail))
            text.chop(tail.size());
    text = text.trimmed();
    return readsAsNumber(text) ? text : FormExportService::valueText(value);
}

QString csvDate(const QJsonValue& value, bool withTime, const QTimeZone& zone)
{
    const QString text = FormExportService::valueText(value);
    QDateTime time;
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid()) {
        // Midnight in the given zone, so converting to that zone again gives back the same day.
        // Midnight in UTC would fall on the day before in zones west of it.
        time = QDateTime(date, QTime(0, 0), zone);
    } else {
        time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid() && time.timeSpec() == Qt::LocalTime)
            time = QDateTime(time.date(), time.time(), zone);
    }
    // Text that cannot be read as a date is written as it was stored.
    if (!time.isValid())
        return text;
    return withTime ? FormExportService::isoDateTime(time, zone) : FormExportService::isoDate(time, zone);
}

// The CSV text of one answer, for plain fields and table cells alike. Without an element the form
// says nothing of the field, so the JSON type alone decides. The record is needed to name its
// submitter and `linked` to describe a record that the answer points to.
QString csvValue(const std::optional<FormElement>& element, const QJsonValue& value, const FormEntry& record,
                 const QHash<QString, FormEntry>& linked, const QTimeZone& zone)
{
    if (absentValue(value))
        return {};
    if (!element) {
        if (value.isBool())
            return yesNo(value.toBool());
        if (value.isArray())
            return joinedScalars(value.toArray());
        return csvScalar(value);
    }
    switch (element->type) {
    case FieldType::temperature:
    case FieldType::number:
        return csvNumber(value, element->unit);
    case FieldType::yesNo:
    case FieldType::checkbox:
        return value.isBool() ? yesNo(value.toBool()) : FormExportService::valueText(value);
    case FieldType::date:
        return csvDate(value, false, zone);
    case FieldType::datetime:
        return csvDate(value, true, zone);
    case FieldType::multiSelect:
        return value.isArray() ? joinedScalars(value.toArray()) : FormExportService::valueText(value);
    case FieldType::image:
        return photoCount(value);
    case FieldType::signature:
        return QStringLiteral("Signed");
    case FieldType::attachment:
        if (!value.isObject())
            return {};
        return value.toObject().contains(QStringLiteral("filename"))
                   ? FormExportService::valueText(value.toObject().value(QStringLiteral("filename")))
                   : QStringLiteral("File attached");
    case FieldType::staffRef: {
        const QString text = FormExportService::valueText(value);
        // An id becomes a name only if it belongs to the person who filed the record; any other is
        // written as stored.
        return text == record.submittedByUserId ? record.submittedByName : text;
    }
    case FieldType::entryRef: {
        const QString text = FormExportService::valueText(value);
        // bundleFiles supplies the linked records and buildCsv passes none. A reference that is
        // not found reads "Linked record", so the raw id does not reach the sheet.
        const auto target = linked.constFind(text);
        if (target != linked.constEnd())
            return target->formName + QStringLiteral(", ") + FormExportService::isoDate(target->coveredAt(), zone);
        return text.isEmpty() ? QString() : QStringLiteral("Linked record");
    }
    // renderCsv gives tables lines of their own, so this serves a table that ended up in a single
    // column: one nested in another table's row, or an id that another version of the form uses
    // for a plain field.
    case FieldType::repeatableRow:
        return FormExportService::formatRawValue(value);
    default:
        return csvScalar(value);
    }
}

}  // namespace

QString FormExportService::valueText(const QJsonValue& value)
{
    return answerText(value);
}

// Formats by JSON type alone, which suits amendments, whose field may no longer be known. Two maps
// holding x and y, then z, give "x / y; z".
QString FormExportService::formatRawValue(const QJsonValue& value)
{
    if (absentValue(value))
        return {};
    if (value.isBool())
        return yesNo(value.toBool());
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue& item : value.toArray())
            parts.append(item.isObject() ? mapValues(item.toObject()) : valueText(item));
        return parts.join(QStringLiteral("; "));
    }
    return valueText(value);
}

// Puts the unit in the heading, since csvNumber takes it out of the cells. A temperature without a
// unit gets °C, a number without one gets none. "Fridge" becomes "Fridge (°C)", while "Fridge °C"
// already names the unit and stays as it is.
QString FormExportService::heading(const FormElement& element)
{
    std::optional<QString> unit;
    if (element.type == FieldType::temperature)
        unit = element.unit.value_or(QStringLiteral("°C"));
    else if (element.type == FieldType::number)
        unit = element.unit;
    if (!unit || unit->trimmed().isEmpty() || element.label.contains(*unit))
        return element.label;
    return element.label + QStringLiteral(" (") + unit->trimmed() + QLatin1Char(')');
}

// The day depends on the zone: 23:30 UTC is already the next day two hours further east. Month and
// day are padded to two digits, so the dates sort as text.
QString FormExportService::isoDate(const QDateTime& time, const QTimeZone& zone)
{
    const QDate date = time.toTimeZone(zone).date();
    return QString::number(date.year()) + QStringLiteral("-%1-%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString FormExportService::isoDateTime(const QDateTime& time, const QTimeZone& zone)
{
    return isoDate(time, zone) + QLatin1Char(' ') + time.toTimeZone(zone).time().toString(QStringLiteral("HH:mm"));
}

// Day first, for people to read in the PDF and in amendments; the CSV's own date columns use
// isoDate.
QString FormExportService::formatDate(const QDateTime& time, const QTimeZone& zone)
{
    const QDate date = time.toTimeZone(zone).date();
    return QStringLiteral("%1/%2/").arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'))
           + QString::number(date.year());
}

// No computed statuses means nothing was judged, hence "Complete". Otherwise the failures decide:
// none gives "Pass", two give "Fail (2)".
QString FormExportService::entryStatus(const FormEntry& entry)
{
    if (entry.computedStatuses.isEmpty())
        return QStringLiteral("Complete");
    const auto fails = std::count(entry.computedStatuses.begin(), entry.computedStatuses.end(), ComputedStatusValue::fail);
    return fails == 0 ? QStringLiteral("Pass") : QStringLiteral("Fail (%1)").arg(fails);
}

// Drops the count so the column holds only "Complete", "Pass" or "Fail" and can be filtered. It
// looks for the word entryStatus writes, so the two have to change together.
QString FormExportService::csvStatus(const FormEntry& entry)
{
    const QString status = entryStatus(entry);
    return status.startsWith(QLatin1String("Fail")) ? QStringLiteral("Fail") : status;
}

// The namespace is spelled out for the first call because this method hides the free function of
// the same name and would otherwise call itself without end.
QString FormExportService::csvCell(const QString& text)
{
    // A reading such as "-18.5" stays a number; any other text that begins like a formula is text.
    return readsAsNumber(text) ? brelvo::csvCell(text) : spreadsheetTextCell(text);
}

// Every cell passes through csvCell here, headings as well, so callers hand over plain text. The
// row brings its own line end.
QString FormExportService::csvRow(const QStringList& cells)
{
    QStringList quoted;
    for (const QString& cell : cells)
        quoted.append(csvCell(cell));
    return quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// The three bytes are the UTF-8 byte order mark. Spreadsheet programs may otherwise read the file
// in a local encoding and garble signs such as °.
QByteArray FormExportService::csvBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The bar keeps amendments apart in a single cell, as the changes inside one are already separated
// by semicolons.
QString FormExportService::amendmentSummary(const FormEntry& entry, const QHash<QString, FormElement>& elements,
                                            const QTimeZone& zone)
{
    return amendmentParts(entry, elements, zone).join(QStringLiteral(" | "));
}

// One text for each amendment: date, name, the changes as "label old -> new", then the reason.
// `elements` supplies labels by field id, and a field it does not hold is named by its id.
QStringList FormExportService::amendmentParts(const FormEntry& entry, const QHash<QString, FormElement>& elements,
                                              const QTimeZone& zone)
{
    // An empty or all-blank side would leave the arrow pointing at nothing, so it is written as
    // "(blank)". Photos are given as a count, not as their stored maps.
    auto amendValue = [](const std::optional<FormElement>& element, const QJsonValue& value) {
        if (element && element->type == FieldType::image) {
            const QString count = photoCount(value);
            return count.isEmpty() ? QStringLiteral("(blank)") : count;
        }
        const QString text = formatRawValue(value);
        return text.trimmed().isEmpty() ? QStringLiteral("(blank)") : text;
    };
    QStringList parts;
    for (const EntryAmendment& amendment : entry.amendments) {
        QStringList changes;
        for (const auto& [key, change] : amendment.changes) {
            const auto element = elements.constFind(key);
            const std::optional<FormElement> known =
                element != elements.constEnd() ? std::optional(*element) : std::nullopt;
            changes.append((known ? known->label : key) + QLatin1Char(' ') + amendValue(known, change.from)
                           + QStringLiteral(" -> ") + amendValue(known, change.to));
        }
        parts.append(formatDate(amendment.at, zone) + QStringLiteral(", ") + amendment.byName + QStringLiteral(": ")
                     + changes.join(QStringLiteral("; ")) + QStringLiteral(". Reason: ") + amendment.reason);
    }
    return parts;
}

// The one place that decides which entries count as filed and in what order, for the CSV, the PDF
// and its list of pictures. Entries covering the same moment go by filing time, and if that is
// equal too, the stable sort keeps the order they came in.
QList<FormEntry> FormExportService::filedInOrder(const QList<FormEntry>& entries)
{
    QList<FormEntry> records;
    for (const FormEntry& entry : entries)
        if (entry.isComplete)
            records.append(entry);
    std::stable_sort(records.begin(), records.end(), [](const FormEntry& a, const FormEntry& b) {
        if (a.coveredAt() != b.coveredAt())
            return a.coveredAt() < b.coveredAt();
        return a.submittedAt < b.submittedAt;
    });
    return records;
}

QString FormExportService::renderCsv(const std::optional<FoodSafetyForm>& form, const QList<FormEntry>& entries,
                                     const QTimeZone& zone, const QHash<QString, FormEntry>& linked)
{
    const QList<FormEntry> records = filedInOrder(entries);
    // Runs parallel to `records`, one item for each even when it is empty, because both are read
    // with the same index below.
    QList<std::optional<FoodSafetyForm>> snapshots;
    for (const FormEntry& record : records)
        snapshots.append(ReportBuilder::snapshotForm(record));

    QList<CsvColumn> columns;
    QSet<QString> keys;
    QStringList tables;   // in the order they became known
    // Besides holding the labels, this is the test for whether an id is known to be a table.
    QHash<QString, QString> tableLabels;
    // The first to register a key sets its heading and place; later ones are ignored. That is why
    // the order of the registering steps below matters.
    auto addColumn = [&](const CsvColumn& column) {
        if (!keys.contains(column.key())) {
            keys.insert(column.key());
            columns.append(column);
        }
    };
    auto addTable = [&](const QString& id, const QString& label) {
        if (!tableLabels.contains(id)) {
            tables.append(id);
            tableLabels.insert(id, label);
        }
    };
    // A table gets no column itself, only its cells do. Info elements are passed over at both
    // levels.
    auto registerElements = [&](const QList<FormElement>& elements) {
        for (const FormElement& element : elements) {
            if (element.type == FieldType::info)
                continue;
            if (element.type != FieldType::repeatableRow) {
                addColumn({element.id, heading(element)});
                continue;
            }
            addTable(element.id, element.label);
            for (const FormElement& rowElement : element.rowElements.value_or(QList<FormElement>{}))
                if (rowElement.type != FieldType::info)
                    addColumn({rowElement.id, heading(rowElement), element.id});
        }
    };
    // Adds the cells found in stored rows, with their key as heading. Cells the form has described
    // are already known and keep their proper heading.
    auto addRowColumns = [&](const QString& table, const QList<QJsonObject>& rows) {
        for (const QJsonObject& row : rows)
            for (auto it = row.begin(); it != row.end(); ++it)
                addColumn({it.key(), it.key(), table});
    };

    // The current form goes first, so its order and wording win over those of older versions.
    if (form)
        registerElements(ReportBuilder::flattenElements(form));
    // Next come fields known only from a record's own snapshot, and last the stored answers that
    // no form describes. The snapshot must be registered before the answers, or its fields would
    // be headed by their bare ids.
    for (int i = 0; i < records.size(); ++i) {
        if (snapshots[i])
            registerElements(ReportBuilder::flattenElements(snapshots[i]));
        const QJsonObject& values = records[i].fieldValues;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::optional<QList<QJsonObject>> rows = tableRows(it.value());
            // A field's own answer (photos are a list of maps too) never becomes a table.
            if (keys.contains(it.key()))
                continue;
            if (tableLabels.contains(it.key())) {
                if (rows)
                    addRowColumns(it.key(), *rows);
            } else if (!rows || rows->isEmpty()) {
                // Neither a plain answer nor an empty array tells of any cells, so the field gets
                // one ordinary column.
                addColumn({it.key(), it.key()});
            } else {
                addTable(it.key(), it.key());
                addRowColumns(it.key(), *rows);
            }
        }
    }
    // Two tables may both have a column "Temp", so with more than one table the label goes in
    // front: "Deliveries: Temp". This waits until all tables are known, and it leaves the keys
    // alone, as they are built from ids.
    if (tables.size() > 1)
        for (CsvColumn& column : columns)
            if (column.tableId)
                column.heading = tableLabels.value(*column.tableId) + QStringLiteral(": ") + column.heading;
    // The notes column is left out when no record has any text in it. The header and the rows
    // below both go by this flag.
    const bool hasNotes = std::any_of(records.begin(), records.end(), [](const FormEntry& r) {
        return r.notes && !r.notes->trimmed().isEmpty();
    });

    // The header and every line must list the same parts in the same order: the leading cells, the
    // gathered columns, then notes and amendments.
    QStringList header = {QStringLiteral("Date"), QStringLiteral("Filed"), QStringLiteral("Filed by"),
                          QStringLiteral("Verified by"), QStringLiteral("Status")};
    for (const CsvColumn& column : columns)
        header.append(column.heading);
    if (hasNotes)
        header.append(QStringLiteral("Notes"));
    header.append(QStringLiteral("Amendments"));
    QString text = csvRow(header);

    for (int i = 0; i < records.size(); ++i) {
        const FormEntry& record = records[i];
        // A record is read by the form it was filed on where it has a snapshot, so a field whose
        // type changed later is still formatted by the type it had then.
        const std::optional<FoodSafetyForm>& described = snapshots[i] ? snapshots[i] : form;
        QHash<QString, FormElement> elements;
        // Keyed by table first and cell second, since different tables may use the same cell id.
        QHash<QString, QHash<QString, FormElement>> rowElements;
        for (const FormElement& element : ReportBuilder::flattenElements(described)) {
            elements.insert(element.id, element);
            if (element.type == FieldType::repeatableRow)
                for (const FormElement& rowElement : element.rowElements.value_or(QList<FormElement>{}))
                    rowElements[element.id].insert(rowElement.id, rowElement);
        }
        const QStringList leading = {isoDate(record.coveredAt(), zone), isoDateTime(record.submittedAt, zone),
                                     record.submittedByName, record.verifiedBy, csvStatus(record)};
        QStringList trailing;
        if (hasNotes)
            trailing.append(record.notes.value_or(QString()));
        trailing.append(amendmentSummary(record, elements, zone));

        // One line for each table row, the tables one after another. A record with a table of
        // three rows and one of two gives five lines, each repeating the leading cells, plain
        // answers and amendments.
        QList<std::pair<QString, QJsonObject>> lines;
        for (const QString& table : tables)
            for (const QJsonObject& row : tableRows(record.fieldValues.value(table)).value_or(QList<QJsonObject>{}))
                lines.append({table, row});
        // A record without table rows still needs its line, so it gets one that belongs to no
        // table.
        if (lines.isEmpty())
            lines.append({QString(), QJsonObject{}});
        auto found = [](const QHash<QString, FormElement>& byId, const QString& id) -> std::optional<FormElement> {
            const auto it = byId.constFind(id);
            return it != byId.constEnd() ? std::optional(*it) : std::nullopt;
        };
        for (const auto& [table, row] : lines) {
            QStringList cells = leading;
            // Plain columns are filled on every line, and a table's columns only on lines of that
            // table; the others stay blank to keep the columns aligned. The test for an empty name
            // stops the line without a table from matching a table whose id is empty.
            for (const CsvColumn& column : columns) {
                if (!column.tableId)
                    cells.append(csvValue(found(elements, column.id), record.fieldValues.value(column.id), record,
                                          linked, zone));
                else if (*column.tableId != table || table.isEmpty())
                    cells.append(QString());
                else
                    cells.append(csvValue(found(rowElements.value(table), column.id), row.value(column.id), record,
                                          linked, zone));
            }
            cells.append(trailing);
            text += csvRow(cells);
        }
    }
    return text;
}

// The container is kept by reference and has to outlive the service. A failure handed to the task
// handler is written to the log and goes no further.
FormExportService::FormExportService(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) {
          qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure);
      })
{
}

// Throwing unwinds the waiting coroutine, so nothing after the check runs once the token is
// cancelled.
void FormExportService::throwIfGone(const CancellationToken& alive)
{
    if (alive.isCancelled())
        throw AppException(QStringLiteral("The export was stopped"));
}

// Loads what both exports start from. The form may be absent, and the renderers accept that.
QCoro::Task<FormExportService::Read> FormExportService::read(QString siteId, QString formId, ExportRange range)
{
    const CancellationToken alive = m_tasks.token();
    Read read;
    read.form = co_await m_container.read(formServiceProvider).getForm(formId);
    throwIfGone(alive);
    // The range ends on a day, not a moment. One day more less a millisecond takes midnight at its
    // start to 23:59:59.999, so records from the last day are included.
    read.entries = co_await m_container.read(formServiceProvider)
                       .entriesForFormInRange(siteId, formId, range.start, range.end.addDays(1).addMSecs(-1));
    throwIfGone(alive);
    co_return read;
}

QCoro::Task<QString> FormExportService::buildCsv(QString siteId, QString formId, ExportRange range)
{
    const Read read = co_await this->read(siteId, formId, range);
    // No linked records are passed, and the text is returned without the byte order mark that
    // csvBytes adds for bundled files.
    co_return renderCsv(read.form, read.entries, m_container.read(clockProvider).timeZone());
}

namespace {

// Compares calendar days, both ends included, with the covered moment first brought into the zone.
// The range's dates are taken as they stand.
bool inRange(const FormEntry& entry, const ExportRange& range, const QTimeZone& zone)
{
    const QDate day = entry.coveredAt().toTimeZone(zone).date();
    return entry.isComplete && day >= range.start.date() && day <= range.end.date();
}

}  // namespace

// Written with dashes because it becomes part of file names, where a slash is not allowed.
QString FormExportService::rangeDays(const ExportRange& range)
{
    const auto iso = [](const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); };
    return iso(range.start.date()) + QStringLiteral(" to ") + iso(range.end.date());
}

// Uses the same test as bundleFiles, so for the forms packed there the counts match the records in
// their files. A form with no records in the range has no key here.
QHash<QString, int> FormExportService::countsByForm(const QList<FormEntry>& entries, const ExportRange& range,
                                                    const QTimeZone& zone)
{
    QHash<QString, int> counts;
    for (const FormEntry& entry : entries)
        if (inRange(entry, range, zone))
            ++counts[entry.formId];
    return counts;
}

// Files follow the order of `forms`. A form without records in the range gets no file, and records
// whose form is not in the list are left out.
QList<BundleFile> FormExportService::bundleFiles(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms,
                                                 const ExportRange& range, const QTimeZone& zone)
{
    QHash<QString, QList<FormEntry>> groups;
    QHash<QString, FormEntry> linked;
    for (const FormEntry& entry : entries) {
        // Done before the range test, so a reference to a record outside the range can still be
        // described.
        linked.insert(entry.id, entry);
        if (inRange(entry, range, zone))
            groups[entry.formId].append(entry);
    }
    QList<BundleFile> files;
    QSet<QString> taken;
    for (const FoodSafetyForm& form : forms) {
        const auto group = groups.constFind(form.id);
        if (group == groups.constEnd() || group->isEmpty())
            continue;
        QString name = csvFileName(form.name, range);
        // Two forms may share a name, and the second file then ends in " (2).csv". The name is
        // rebuilt on each try so the suffixes do not pile up, and size() - 4 is the place just
        // before ".csv".
        for (int copy = 2; taken.contains(name); ++copy) {
            name = csvFileName(form.name, range);
            name.insert(name.size() - 4, QStringLiteral(" (%1)").arg(copy));
        }
        taken.insert(name);
        files.append({csvBytes(renderCsv(form, *group, zone, linked)), name});
    }
    return files;
}

// Each character that file systems commonly refuse becomes a dash, so "Hot/Cold" gives "Hot-Cold".
// A blank name comes back empty, which both callers allow for.
QString FormExportService::fileSafe(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|])"));
    return QString(name).replace(unsafe, QStringLiteral("-")).trimmed();
}

QString FormExportService::csvFileName(const QString& formName, const ExportRange& range)
{
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    // Runs of blanks, tabs and line breaks shrink to one space first, as fileSafe leaves those
    // inside a name alone.
    QString name = fileSafe(QString(formName).replace(spaces, QStringLiteral(" ")));
    if (name.isEmpty())
        name = QStringLiteral("Form");
    return name + QLatin1Char(' ') + rangeDays(range) + QStringLiteral(".csv");
}

QString FormExportService::zipFileName(const QString& siteName, const ExportRange& range)
{
    const QString site = fileSafe(siteName);
    // Without a site name its space goes too, so the file name does not begin with a blank.
    return (site.isEmpty() ? QString() : site + QLatin1Char(' ')) + QStringLiteral("food safety records ")
           + rangeDays(range) + QStringLiteral(".zip");
}

// Names and order go in as given, so the names should already be unique, which bundleFiles sees
// to.
QByteArray FormExportService::zipBundle(const QList<BundleFile>& files, const QDateTime& packedAt)
{
    QList<ZipMember> members;
    for (const BundleFile& file : files)
        members.append({file.name, file.bytes});
    return zipArchive(members, packedAt);
}

std::unique_ptr<FormExportService> makeFormExportService(Ref& ref)
{
    return std::make_unique<FormExportService>(ref.container());
}

}  // namespace brelvo
