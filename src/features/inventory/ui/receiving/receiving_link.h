#pragma once

// The link between a delivery and its food-safety receiving check, both ways: the delivery
// page's row that files a prefilled check and keeps its id, the record page's tile that starts a
// delivery from a filed check, and the supplier field the check's form shows.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/supplier.h"

#include <QDateTime>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace brelvo {

class PickOrAddField;
class PurchasesRepository;

// The active form with a supplier field that comes first by name in lower case, or none.
std::optional<FoodSafetyForm> receivingForm(const QList<FoodSafetyForm>& forms);
// The starting answers of a new check: the supplier and the invoice number, each when known.
QVariantMap receivingPrefill(const FoodSafetyForm& form, const Purchase& delivery);
// The invoice number a filed check carries under "delivery_ref", trimmed; none when blank.
std::optional<QString> invoiceIn(const FormEntry& record);
// The warning under the supplier field, or none.
std::optional<QString> certificateWarning(const QList<Supplier>& suppliers, const Supplier* matched,
                                          const std::optional<QString>& value, const QDateTime& now);
// The site's delivery linked to the record, among all of them (the cloud's and the device's;
// the device's alone offline), or none.
QCoro::Task<std::optional<Purchase>> deliveryLinkedTo(PurchasesRepository& deliveries, QString recordId);

// "Receiving check" with "Do it now", or "Receiving check done" once linked; no room at all
// when the site has no receiving form.
class ReceivingCheckRow : public QWidget {
    Q_OBJECT
public:
    ReceivingCheckRow(ProviderContainer& container, Purchase delivery, std::function<void(const QString&)> onFiled,
                      QWidget* parent = nullptr);

    void setDelivery(Purchase delivery);
    // What "Do it now" runs: the form entry page, waited for.
    void start();
    QPushButton* startButton() const { return m_start; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();
    QCoro::Task<void> runStart(FoodSafetyForm form, QVariantMap prefill);

    ProviderContainer& m_container;
    Purchase m_delivery;
    std::function<void(const QString&)> m_onFiled;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_chevron = nullptr;
    QPushButton* m_start = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// "Book into stock" on a filed receiving check; "Delivery started" or "In stock" once linked.
class BookIntoStockTile : public QWidget {
    Q_OBJECT
public:
    BookIntoStockTile(ProviderContainer& container, FormEntry record, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    // What a tap runs.
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();
    QCoro::Task<void> book(QString supplierName);

    ProviderContainer& m_container;
    FormEntry m_record;
    std::optional<QString> m_supplier;
    std::optional<Purchase> m_linked;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

struct SupplierPickFieldInputs {
    std::optional<QString> value;
    std::function<void(std::optional<QString>)> onChanged;
    QString label;
    std::optional<QString> error;
    QString key;
};

// The form's supplier input: the account's suppliers to pick from or a new name, with a warning
// when the supplier has no current certificate on file.
class SupplierPickField : public QWidget {
    Q_OBJECT
public:
    SupplierPickField(ProviderContainer& container, SupplierPickFieldInputs inputs, QWidget* parent = nullptr);

    PickOrAddField* field() const { return m_field; }
    QLabel* warning() const { return m_warning; }

private:
    void redraw();

    ProviderContainer& m_container;
    SupplierPickFieldInputs m_inputs;
    QWidget* m_holder = nullptr;
    PickOrAddField* m_field = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_warning = nullptr;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
