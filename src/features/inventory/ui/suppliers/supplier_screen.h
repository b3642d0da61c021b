#pragma once

// One supplier's page: the details staff keep about them, their food-business registration and
// certificates, and for a supplier already on the list what the shop knows of them from
// elsewhere (receiving checks naming them, what they supply, their recent deliveries), with the
// way to put them away or bring them back. Saving writes over the supplier as stored now, so
// spellings and stored keys added meanwhile are kept.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/inventory/model/supplier.h"
#include "features/inventory/services/suppliers/supplier_records_view.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QDate>
#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PrimaryButton;
class ProgressSpinner;

// "d MMM y" of a day key; empty for none or a text that is no day.
QString supplierDayText(const std::optional<QString>& dayKey);
// The documents, those without expiry first, then the latest expiry first.
QList<SupplierDocument> sortedCertificates(QList<SupplierDocument> documents);
// "No expiry", "Expires 2 Mar 2026" or "Expired 1 Mar 2026", then "Uploading" without a stored key;
// `expired` tells whether it is past its day on `today`.
QString certificateLine(const SupplierDocument& document, const QDate& today, bool* expired = nullptr);

// What Save writes: the supplier as stored now with the page's fields and documents; a document
// of the page keeps a key the stored copy gained, and one the stored copy gained since `filled`
// (the copy the page was filled from) is kept too.
Supplier mergedSupplierSave(const Supplier& stored, const std::optional<Supplier>& filled, const Supplier& page);

class SupplierScreen : public QWidget {
    Q_OBJECT
public:
    SupplierScreen(ProviderContainer& container, QString id, bool foodSafety, std::function<QWidget*(QWidget*)> leading,
                   QWidget* parent = nullptr);

    bool isNew() const { return m_id == QLatin1String("new"); }
    bool filled() const { return m_filled; }
    bool saving() const { return m_saving; }
    QString title() const;
    QString supplierId() const;  // the supplier's, or the provisional one of a new supplier
    QLineEdit* field(const QString& key) const;
    QPlainTextEdit* longField(const QString& key) const;
    const QList<SupplierDocument>& documents() const { return m_documents; }
    std::optional<QString> checkedOn() const { return m_checkedOn; }
    void addDocument(const SupplierDocument& document);
    void removeDocument(const QString& id);
    void checkedToday();
    void save();
    void setArchived(bool archived);
    // Opens the certificate dialog; a document added there joins the page's.
    void addCertificate();
    void view(const SupplierDocument& document);

signals:
    // The page is done (saved, or put away or back): the shell goes back.
    void closed();

private:
    void fill(const std::optional<Supplier>& supplier);
    void redraw();
    void buildBody();
    void buildCertificates();
    void buildRecords();
    Supplier fromForm(const Supplier& base) const;
    QCoro::Task<void> runSave();
    QCoro::Task<void> runSetArchived(bool archived);
    QCoro::Task<void> runAddCertificate();
    void close();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QString m_id;
    bool m_foodSafety = false;
    QString m_provisionalId;
    std::optional<Supplier> m_loaded;
    bool m_filled = false;
    bool m_saving = false;
    std::optional<QString> m_checkedOn;
    QList<SupplierDocument> m_documents;

    QLabel* m_title = nullptr;
    QVBoxLayout* m_host = nullptr;   // the spinner, "Supplier not found", or the body
    ProgressSpinner* m_loading = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_saveBar = nullptr;
    PrimaryButton* m_saveButton = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_checkedOnLine = nullptr;
    // A certificate's row as it shows; a row whose look is unchanged stays.
    struct CertificateLook {
        SupplierDocument document;
        QString line;
        bool expired = false;
        bool operator==(const CertificateLook& other) const
        {
            return document.id == other.document.id && document.name == other.document.name
                   && document.exp == other.document.exp && document.media == other.document.media && line == other.line
                   && expired == other.expired;
        }
    };
    QWidget* certificateRow(const CertificateLook& look);

    QVBoxLayout* m_certificates = nullptr;
    QLabel* m_noCertificates = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, CertificateLook>> m_certificateRows;
    // A block of records about them, as the view has it.
    struct RecordBlock {
        QLabel* note = nullptr;
        ProgressSpinner* spinner = nullptr;
        StockRowList* list = nullptr;
        void show(const SupplierRecordBlock& block, bool tappable) const;
    };
    RecordBlock recordBlock(QVBoxLayout* into, const QString& key, const QString& heading,
                            std::function<void(const QString&)> onTap);
    RecordBlock m_checks;
    RecordBlock m_supplies;
    RecordBlock m_deliveries;
    QList<QLineEdit*> m_lines;
    QList<QPlainTextEdit*> m_texts;
    TaskScope m_tasks;  // last: goes first
};

// Adds one certificate: what it is, its expiry, and a photo or a file stored under the
// supplier's media folder.
class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    CertificateDialog(ProviderContainer& container, QString supplierId, QWidget* parent);

    QLineEdit* nameBox() const { return m_name; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* photoButton() const { return m_photo; }
    QPushButton* fileButton() const { return m_file; }
    QLabel* attachedLine() const { return m_attached; }
    QLabel* failureLine() const { return m_failure; }
    void setExpiry(std::optional<QDate> day);
    // "Take a photo" / "Choose a file".
    void take(bool photo);
    std::optional<SupplierDocument> result() const;

private:
    void redraw();
    QCoro::Task<void> runTake(bool photo);
    QCoro::Task<void> runPickExpiry();

    ProviderContainer& m_container;
    QString m_supplierId;
    std::optional<QDate> m_expiry;
    std::optional<QJsonObject> m_media;
    std::optional<QString> m_failureText;
    QLineEdit* m_name = nullptr;
    QPushButton* m_expiryButton = nullptr;
    QWidget* m_takeRow = nullptr;
    QPushButton* m_photo = nullptr;
    QPushButton* m_file = nullptr;
    QLabel* m_attached = nullptr;
    QLabel* m_failure = nullptr;
    QPushButton* m_add = nullptr;
    TaskScope m_tasks;  // last: goes first
};

QCoro::Task<std::optional<SupplierDocument>> showCertificateDialog(ProviderContainer& container, QWidget* context,
                                                                   QString supplierId);

}  // namespace brelvo
