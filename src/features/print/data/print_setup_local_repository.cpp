/*
 * Stores printers and jobs side by side in one document store and sorts them back into two lists
 * on reading. Each put adds the site and the record type to the JSON; reading filters on the first
 * and branches on the second. The full replacement goes through the same puts, so both ways of
 * writing produce the same keys and fields.
 */
#include "features/print/data/print_setup_local_repository.h"

namespace brelvo {

namespace {

const QString kPrintSiteField = QStringLiteral("_siteId");
const QString kPrintTypeField = QStringLiteral("_type");
const QString kPrinterRecordType = QStringLiteral("printer");
const QString kJobRecordType = QStringLiteral("job");

Finder ofSite(const QString& siteId)
{
    Finder finder;
    finder.filter = Filter::equals(kPrintSiteField, siteId);
    return finder;
}

QJsonObject storedPrintRecord(QJsonObject json, const QString& siteId, const QString& type)
{
    // Inserting overwrites a field of the same name, so the site and type given here win over
    // whatever the JSON carried.
    json.insert(kPrintSiteField, siteId);
    json.insert(kPrintTypeField, type);
    return json;
}

}  // namespace

PrintSetup PrintSetupLocalRepository::fetch(const QString& siteId)
{
    QList<PrinterDevice> printers;
    QList<PrintJob> jobs;
    for (const Record<QString>& record : m_database.find(m_store, ofSite(siteId))) {
        const QJsonObject json = record.value.toObject();
        // Anything not marked as a printer is parsed as a job, so a further record type would need
        // its own branch here.
        if (json.value(kPrintTypeField).toString() == kPrinterRecordType)
            printers.append(PrinterDevice::fromJson(json));
        else
            jobs.append(PrintJob::fromJson(json));
    }
    return PrintSetup(std::move(printers), std::move(jobs));
}

void PrintSetupLocalRepository::putPrinter(const QString& siteId, const PrinterDevice& printer)
{
    // For site "s1" and printer "p1" the key is "s1/printer/p1". The type in the middle keeps a
    // printer and a job with the same id apart, and putting the same id again addresses the same
    // record.
    m_database.put(m_store, siteId + QLatin1Char('/') + kPrinterRecordType + QLatin1Char('/') + printer.id,
                   storedPrintRecord(printer.toJson(), siteId, kPrinterRecordType));
}

void PrintSetupLocalRepository::putJob(const QString& siteId, const PrintJob& job)
{
    m_database.put(m_store, siteId + QLatin1Char('/') + kJobRecordType + QLatin1Char('/') + job.id,
                   storedPrintRecord(job.toJson(), siteId, kJobRecordType));
}

void PrintSetupLocalRepository::setAll(const QString& siteId, const PrintSetup& setup)
{
    // The old records go first, since the puts alone would leave behind those that the new setup
    // no longer has. The transaction keeps the removals and puts together as one change.
    m_database.transaction([&] {
        for (const Record<QString>& record : m_database.find(m_store, ofSite(siteId)))
            m_database.remove(m_store, record.key);
        for (const PrinterDevice& printer : setup.allPrinters())
            putPrinter(siteId, printer);
        for (const PrintJob& job : setup.allJobs())
            putJob(siteId, job);
    });
}

}  // namespace brelvo
