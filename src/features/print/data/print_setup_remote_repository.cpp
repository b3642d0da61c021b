/*
 * Translates print setup records to and from items of the cloud table. Reading takes the id and
 * the kind of a record from its sort key; writing takes the id out of the attributes and puts it
 * in that key. Both upserts settle the edit stamp first and then share one put, which is
 * conditional when a base is given.
 */
#include "features/print/data/print_setup_remote_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

const QString kPrinterSkPrefix = QStringLiteral("PRINTER#");
const QString kPrintJobSkPrefix = QStringLiteral("PRINTJOB#");

QString sitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

}  // namespace

QCoro::Task<PrintSetup> PrintSetupRemoteRepository::fetch(QString siteId)
{
    // One query brings printers and jobs together, by the sort key prefix they share.
    const QList<QJsonObject> items = co_await m_table.fetchList(sitePk(siteId), QStringLiteral("PRINT"));
    QList<PrinterDevice> printers;
    QList<PrintJob> jobs;
    for (const QJsonObject& item : items) {
        QJsonObject json = ddbToJson(item);
        const QString sk = json.value("sk").toString();
        // The table keys are not part of the record's own JSON. "PRINTER#p1" becomes id "p1"
        // below, and an item with neither prefix is skipped.
        json.remove("pk");
        json.remove("sk");
        // The key names the record, whatever its attributes say.
        if (sk.startsWith(kPrinterSkPrefix)) {
            json.insert("id", sk.mid(kPrinterSkPrefix.size()));
            printers.append(PrinterDevice::fromJson(json));
        } else if (sk.startsWith(kPrintJobSkPrefix)) {
            json.insert("id", sk.mid(kPrintJobSkPrefix.size()));
            jobs.append(PrintJob::fromJson(json));
        }
    }
    co_return PrintSetup(std::move(printers), std::move(jobs));
}

QCoro::Task<void> PrintSetupRemoteRepository::upsertPrinter(PrinterDevice printer, QString siteId,
                                                            std::optional<StampedBase> base, CancellationToken cancel)
{
    // A write with a base keeps the stamp it was queued with, so a repeat of it carries the same
    // stamp and can be recognised. A fresh stamp is made for a plain put, or when the record has
    // none.
    if (!base || !printer.lastEdit)
        printer.lastEdit = editStamp();
    co_await put(printer.toJson(), kPrinterSkPrefix + printer.id, std::move(siteId), std::move(base), std::move(cancel));
}

QCoro::Task<void> PrintSetupRemoteRepository::upsertJob(PrintJob job, QString siteId, std::optional<StampedBase> base,
                                                        CancellationToken cancel)
{
    // The same stamp rule as for printers: a new stamp here would make a repeated queued job look
    // like a different edit.
    if (!base || !job.lastEdit)
        job.lastEdit = editStamp();
    co_await put(job.toJson(), kPrintJobSkPrefix + job.id, std::move(siteId), std::move(base), std::move(cancel));
}

QString PrintSetupRemoteRepository::editStamp() const
{
    const QDateTime now = m_container.read(clockProvider).now();
    // The time, a "#" and the user id; with no current user the stamp ends in the "#".
    return toIso8601WithTz(now) + QLatin1Char('#') + m_container.read(currentUserIdProvider).value_or(QString());
}

QCoro::Task<void> PrintSetupRemoteRepository::put(QJsonObject record, QString sk, QString siteId,
                                                  std::optional<StampedBase> base, CancellationToken cancel)
{
    // The condition below needs the stamp as plain text, so it is read before the record is turned
    // into table attributes.
    const QString stamp = record.value("lastEdit").toString();
    record.remove("id");
    QJsonObject item = jsonToDdb(record);
    item.insert("pk", QJsonObject{{"S", sitePk(siteId)}});
    item.insert("sk", QJsonObject{{"S", sk}});
    // The cancellation token applies to the service object made for this write, while `m_table`
    // stays as it is for other calls.
    DynamoService table = m_table.cancellable(std::move(cancel));
    // Passing both the base and the new stamp lets the condition accept the copy the edit was made
    // on as well as this same write arriving twice.
    if (base)
        co_await table.putItemIf(std::move(item), stampedPutCondition(QStringLiteral("lastEdit"), *base, stamp));
    else
        co_await table.upsertItem(std::move(item));
}

}  // namespace brelvo
