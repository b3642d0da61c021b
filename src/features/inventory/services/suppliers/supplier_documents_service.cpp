/*
 * Brings supplier documents into a local folder per supplier, uploads those still pending and
 * writes the resulting keys back to the supplier's record. Picking and photographing only create
 * the local file and return its media entry. Uploads run one at a time per supplier: read the
 * record, send the files, read the record again, merge, save, then delete the local files. The
 * service can go away during any wait, so a cancellation token is checked before its members are
 * used again.
 */
#include "features/inventory/services/suppliers/supplier_documents_service.h"

#include "features/food_safety/model/media_ref.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace brelvo {

namespace {

// Returns a copy, so the result stays valid when the list passed in is a temporary, as it is in
// `uploadNow`.
std::optional<Supplier> supplierOf(const QList<Supplier>& suppliers, const QString& id)
{
    for (const Supplier& supplier : suppliers)
        if (supplier.id == id)
            return supplier;
    return std::nullopt;
}

// False for a missing, non-string or empty key, so a document absent from the upload result counts
// as not uploaded.
bool holdsKey(const QJsonObject& media)
{
    const QJsonValue key = media.value(mediaKeys::s3Key);
    return key.isString() && !key.toString().isEmpty();
}

}  // namespace

SupplierDocumentsService::SupplierDocumentsService(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SupplierDocumentsService"); })
{
}

QString SupplierDocumentsService::folder(const QString& supplierId)
{
    // The id becomes part of a folder name, so a slash or dot must not get through: "ab-1" gives
    // "supplier_ab-1", while "../x" and an empty id throw.
    static const QRegularExpression plainId(QStringLiteral("^[0-9A-Za-z_-]{1,64}$"));
    if (!plainId.match(supplierId).hasMatch())
        throw SupplierDocumentsException(QStringLiteral("This supplier's documents cannot be stored: its id is not valid."));
    return QStringLiteral("supplier_") + supplierId;
}

QCoro::Task<std::optional<QJsonObject>> SupplierDocumentsService::pickFile(QString supplierId)
{
    // Worked out before the picker opens, so an invalid id fails before the user chooses anything.
    const QString name = folder(supplierId);
    FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
    co_return co_await media.pickAttachmentToLocal(name);
}

QCoro::Task<std::optional<QJsonObject>> SupplierDocumentsService::takePhoto(QString supplierId)
{
    const QString name = folder(supplierId);
    FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
    co_return co_await media.captureToLocal(name);
}

QCoro::Task<void> SupplierDocumentsService::uploadPending(QString supplierId)
{
    // Called for its exception alone: an invalid id must not get a queue of its own.
    folder(supplierId);
    std::shared_ptr<SerialQueue>& slot = m_uploads[supplierId];
    if (!slot)
        slot = std::make_shared<SerialQueue>();
    // Held here: the queue outlives this call's turn whatever happens to the service.
    const std::shared_ptr<SerialQueue> queue = slot;
    // Taken before waiting for a turn. The service may be gone when the turn comes, so the action
    // tests the token before it touches `this`.
    const CancellationToken alive = m_tasks.token();
    co_await queue->run([this, alive, supplierId]() -> QCoro::Task<void> {
        if (!alive.isCancelled())
            co_await uploadNow(supplierId);
    });
}

bool SupplierDocumentsService::uploadable(const QString& supplierId, const QString& folderName,
                                          const SupplierDocument& document)
{
    if (!QFileInfo::exists(document.media.value(mediaKeys::localPath).toString()))
        return false;  // nothing to send; it stays pending
    if (FoodSafetyMediaService::ownLocalFile(folderName, document.media))
        return true;
    // A synced record names a path of this device: only the supplier's own folder may be sent.
    const QString noted = supplierId + QLatin1Char('/') + document.id;
    // The document stays pending and is met again on each upload attempt; the set limits the log
    // to one entry per document.
    if (!m_outsideLogged.contains(noted)) {
        m_outsideLogged.insert(noted);
        m_container.read(debugLoggerProvider)
            .log(QStringLiteral("Inventory"), QStringLiteral("supplier document outside its folder not uploaded"),
                 QJsonObject{{"supplierId", supplierId}, {"documentId", document.id}});
    }
    return false;
}

QCoro::Task<void> SupplierDocumentsService::uploadNow(QString supplierId)
{
    const CancellationToken alive = m_tasks.token();
    // A local reference, so the container can be reached after a wait without going through
    // `this`.
    ProviderContainer& container = m_container;
    const QString name = folder(supplierId);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    const std::optional<Supplier> held = supplierOf(co_await repository.fetchAll(), supplierId);
    if (alive.isCancelled() || !held || !held->hasPendingDocument())
        co_return;

    // Holds the documents already uploaded as well as the pending ones that may be sent.
    // `sentFrom` lists just the latter, and with none of them there is no upload.
    QJsonObject media;
    QHash<QString, QString> sentFrom;  // document id: the file it was uploaded from
    for (const SupplierDocument& document : held->documents) {
        if (document.isPending()) {
            if (!uploadable(supplierId, name, document))
                continue;
            sentFrom.insert(document.id, document.media.value(mediaKeys::localPath).toString());
        }
        media.insert(document.id, document.media);
    }
    if (sentFrom.isEmpty())
        co_return;
    FoodSafetyMediaService& mediaService = container.read(foodSafetyMediaServiceProvider);
    const QJsonObject uploaded = co_await mediaService.uploadPendingMedia(name, media);
    if (alive.isCancelled())
        co_return;

    // Read afresh: the supplier may have been edited while the files went up.
    SuppliersRepository& again = container.read(suppliersRepositoryProvider);
    std::optional<Supplier> fresh = supplierOf(co_await again.fetchAll(), supplierId);
    // A supplier deleted during the upload is not saved back, and its local files stay.
    if (alive.isCancelled() || !fresh)
        co_return;
    QStringList sentFiles;
    QList<SupplierDocument> documents = fresh->documents;
    for (SupplierDocument& document : documents) {
        const QJsonObject entry = uploaded.value(document.id).toObject();
        // A document given another file meanwhile keeps it.
        const bool sameFile = sentFrom.contains(document.id)
                              && document.media.value(mediaKeys::localPath).toString() == sentFrom.value(document.id);
        // If d1 was sent from a.jpg but now names b.jpg, the new key belongs to the old file, so
        // d1 is left pending. A document that gained a key meanwhile keeps that one.
        if (!sameFile || !holdsKey(entry) || holdsKey(document.media))
            continue;
        document = document.copyWith(entry);
        sentFiles.append(sentFrom.value(document.id));
    }
    if (sentFiles.isEmpty())
        co_return;
    SuppliersRepository& saver = container.read(suppliersRepositoryProvider);
    // Built on the fresh copy, so edits made during the upload survive. If saving throws, the
    // files below are not removed and the documents can be sent again.
    co_await saver.save(fresh->copyWith({.documents = documents}));
    // Only now does the record hold each key, so only now can its file go.
    for (const QString& path : sentFiles)
        QFile::remove(path);
}

QCoro::Task<void> SupplierDocumentsService::uploadAllPending()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    const QList<Supplier> suppliers = co_await repository.fetchAll();
    for (const Supplier& supplier : suppliers) {
        if (alive.isCancelled())
            co_return;
        if (!supplier.hasPendingDocument())
            continue;
        try {
            // Goes through the supplier's queue, so it cannot overlap an upload started for the
            // same supplier elsewhere. A failure is logged and the next supplier still gets its
            // turn.
            co_await uploadPending(supplier.id);
        } catch (...) {
            qCInfo(inventoryLog) << "supplier documents not uploaded:"
                                 << ErrorLogger::errorText(std::current_exception());
        }
    }
}

}  // namespace brelvo
