#pragma once

// Filed records of one form as the CSV file a manager hands to an inspector: the record's dates,
// who filed and verified it, pass/fail, one column per field (table rows on lines of their own),
// notes and the amendments. The quoting and byte form also serve the other exports. Dates are
// written in `zone`, the shop's local time.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Whole local days, both included.
struct ExportRange {
    QDateTime start;
    QDateTime end;
};

// One file of an export archive.
struct BundleFile {
    QByteArray bytes;
    QString name;

    bool operator==(const BundleFile&) const = default;
};

class FormExportService {
public:
    explicit FormExportService(ProviderContainer& container);

    // Read errors pass to the caller.
    QCoro::Task<QString> buildCsv(QString siteId, QString formId, ExportRange range);

    // Only filed records; `linked` describes linked-record answers by the target's id.
    static QString renderCsv(const std::optional<FoodSafetyForm>& form, const QList<FormEntry>& entries,
                             const QTimeZone& zone, const QHash<QString, FormEntry>& linked = {});
    // UTF-8 with a byte-order mark, so spreadsheets read the accents.
    static QByteArray csvBytes(const QString& text);
    static QString csvRow(const QStringList& cells);
    // A text a spreadsheet would run as a formula gets a leading space.
    static QString csvCell(const QString& text);
    // One text per amendment, in stored order.
    static QStringList amendmentParts(const FormEntry& entry, const QHash<QString, FormElement>& elements,
                                      const QTimeZone& zone);
    // "" without amendments.
    static QString amendmentSummary(const FormEntry& entry, const QHash<QString, FormElement>& elements,
                                     const QTimeZone& zone);

    static QString isoDate(const QDateTime& time, const QTimeZone& zone);       // YYYY-MM-DD
    static QString isoDateTime(const QDateTime& time, const QTimeZone& zone);   // YYYY-MM-DD HH:MM
    static QString formatDate(const QDateTime& time, const QTimeZone& zone);    // DD/MM/YYYY
    // "Complete" without checks, "Pass", or "Fail (n)".
    static QString entryStatus(const FormEntry& entry);
    static QString csvStatus(const FormEntry& entry);

    // A value's own text (JSON keeps no ".0" of a whole number).
    static QString valueText(const QJsonValue& value);
    static QString formatRawValue(const QJsonValue& value);
    // Heading of a field: its label with the unit, unless the label holds it already.
    static QString heading(const FormElement& element);

    // ---- the records PDF ----

    // A4 pages of the range's filed records, each with the fields of the form it was filed on,
    // its pictures fetched once per key. Read and write errors pass to the caller.
    QCoro::Task<QByteArray> buildPdf(QString siteId, QString formId, ExportRange range);
    // `images` holds the fetched bytes by object key; `font` is the TrueType font embedded for
    // what the standard fonts cannot show; `today` dates the document.
    static QByteArray renderPdf(const std::optional<FoodSafetyForm>& form, const QString& formId,
                                const QList<FormEntry>& entries, const ExportRange& range,
                                const QHash<QString, QByteArray>& images, const QDateTime& today,
                                const QTimeZone& zone, const QByteArray& font);
    // The object keys of the photos and signatures the filed records show, each once, in order.
    static QStringList pictureKeys(const std::optional<FoodSafetyForm>& form, const QList<FormEntry>& entries);
    // A plain field's text; a value not of its type's form is shown with " (unexpected value)".
    static QString formatFieldValue(const FormElement& element, const QJsonValue& value);
    static QString formatDateTime(const QDateTime& time, const QTimeZone& zone);   // DD/MM/YYYY HH:MM
    // The picture of a "data:image/png;base64," text; none for anything else.
    static std::optional<QByteArray> inlinePng(const QJsonValue& value);
    // Filed records only, oldest first (ties by filing time).
    static QList<FormEntry> filedInOrder(const QList<FormEntry>& entries);

    // ---- the records bundle ----

    // Form id to its filed records whose local day lies in the range; forms without one absent.
    static QHash<QString, int> countsByForm(const QList<FormEntry>& entries, const ExportRange& range,
                                            const QTimeZone& zone);
    // One CSV per form of `forms` with a record in the range, in their order. Every record given
    // (drafts and other days too) describes linked-record answers. A name already taken gets
    // " (2)", " (3)" ... so no form's file is lost.
    static QList<BundleFile> bundleFiles(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms,
                                         const ExportRange& range, const QTimeZone& zone);
    static QString csvFileName(const QString& formName, const ExportRange& range);
    static QString zipFileName(const QString& siteName, const ExportRange& range);
    // Deflated members in list order; a later file of an earlier name replaces its content.
    static QByteArray zipBundle(const QList<BundleFile>& files, const QDateTime& packedAt);
    // "YYYY-MM-DD to YYYY-MM-DD", the range's own days.
    static QString rangeDays(const ExportRange& range);
    // Each character a file name may not hold becomes "-"; trimmed.
    static QString fileSafe(const QString& name);

private:
    struct Read {
        std::optional<FoodSafetyForm> form;
        QList<FormEntry> entries;
    };
    // The form and the range's records; stops when the service went meanwhile.
    QCoro::Task<Read> read(QString siteId, QString formId, ExportRange range);
    static void throwIfGone(const CancellationToken& alive);

    ProviderContainer& m_container;
    TaskScope m_tasks;
};

std::unique_ptr<FormExportService> makeFormExportService(Ref& ref);
inline const Provider<FormExportService> formExportServiceProvider{&makeFormExportService};

}  // namespace brelvo
