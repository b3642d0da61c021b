#pragma once

// A supplier's certificates and papers as files: picked or photographed into the supplier's own
// media folder, then uploaded and the stored keys saved with the supplier.

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/inventory/model/supplier.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

// A supplier id that cannot name a folder or an object key.
class SupplierDocumentsException : public AppException {
public:
    using AppException::AppException;
};

class SupplierDocumentsService {
public:
    explicit SupplierDocumentsService(ProviderContainer& container);

    // "supplier_" + the id. An id of anything but 1 to 64 letters, digits, "_" and "-" is refused.
    static QString folder(const QString& supplierId);

    // A file copied into the supplier's folder, as a media map; none when cancelled. The media
    // service's refusals reach the caller.
    QCoro::Task<std::optional<QJsonObject>> pickFile(QString supplierId);
    QCoro::Task<std::optional<QJsonObject>> takePhoto(QString supplierId);
    // Uploads the supplier's pending documents and saves their keys with the supplier; each file
    // is deleted from the device only once that save has succeeded, so a failed save leaves it
    // to be sent again. One upload per supplier runs at a time. Only files inside the supplier's
    // folder are sent; another path stays pending and is logged once. A failed read or save
    // reaches the caller.
    QCoro::Task<void> uploadPending(QString supplierId);
    // `uploadPending` for every supplier with a pending document, one after another; one
    // supplier's failure does not stop the next.
    QCoro::Task<void> uploadAllPending();

private:
    QCoro::Task<void> uploadNow(QString supplierId);
    // Inside the folder by its real path, ".." and links resolved; a document outside is logged
    // once.
    bool uploadable(const QString& supplierId, const QString& folderName, const SupplierDocument& document);

    ProviderContainer& m_container;
    QHash<QString, std::shared_ptr<SerialQueue>> m_uploads;  // by supplier id
    QSet<QString> m_outsideLogged;                           // supplier id + "/" + document id
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

inline const Provider<SupplierDocumentsService> supplierDocumentsServiceProvider{
    [](Ref& ref) { return std::make_unique<SupplierDocumentsService>(ref.container()); }};

}  // namespace brelvo
