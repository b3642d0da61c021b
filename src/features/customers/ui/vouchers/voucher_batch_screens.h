#pragma once

// Sponsored vouchers: the dialog that issues a batch of 1 to 100 of one value with one printed
// note, and the batch page that prints them on the register's receipt printers, all remaining at
// once or one by one, marking in the page which came out.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/customers/model/voucher.h"
#include "features/customers/services/vouchers/voucher_batch_view.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// The create dialog's checks, each field's message (empty when it passes) and what was read.
struct BulkVoucherInputs {
    std::optional<int> quantity;
    std::optional<double> value;
    QString note;   // trimmed
    QString quantityError;
    QString valueError;
    QString noteError;

    bool valid() const { return quantityError.isEmpty() && valueError.isEmpty() && noteError.isEmpty(); }
    static BulkVoucherInputs check(const QString& quantity, const QString& value, const QString& note);
};

class BulkVoucherCreateDialog : public QDialog {
    Q_OBJECT
public:
    using GoTo = std::function<void(const QString& name, const QMap<QString, QString>& path)>;

    BulkVoucherCreateDialog(ProviderContainer& container, GoTo push, QWidget* parent);
    ~BulkVoucherCreateDialog() override;

    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* valueField() const { return m_value; }
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The messages under the fields, as shown.
    QStringList shownErrors() const;
    bool creating() const { return m_creating; }

    QCoro::Task<void> submit();

private:
    void showErrors(const BulkVoucherInputs& inputs);
    void refresh();

    ProviderContainer& m_container;
    GoTo m_push;
    bool m_creating = false;
    QLineEdit* m_quantity;
    QLineEdit* m_value;
    QPlainTextEdit* m_note;
    QLabel* m_quantityError;
    QLabel* m_valueError;
    QLabel* m_noteError;
    QLabel* m_failure;
    QPushButton* m_cancel;
    QPushButton* m_create;
    TaskScope m_tasks;  // last: goes first
};

QCoro::Task<void> showBulkVoucherCreateDialog(ProviderContainer& container, QWidget* context,
                                              BulkVoucherCreateDialog::GoTo push);

class BulkVoucherBatchScreen : public QWidget {
    Q_OBJECT
public:
    using GoTo = BulkVoucherCreateDialog::GoTo;

    BulkVoucherBatchScreen(ProviderContainer& container, QString batchId, GoTo goTo = {}, QWidget* parent = nullptr);
    ~BulkVoucherBatchScreen() override;

    // "loading", "error", "empty" or "list"; and the error text.
    QString shownBody() const;
    QString messageText() const;
    QPushButton* printAllButton() const { return m_printAll; }
    // Per voucher id: true printed, false failed; none: not printed on this visit.
    const QHash<QString, bool>& printStatus() const { return m_status; }
    QList<QPushButton*> singlePrintButtons() const;
    bool printing() const { return m_printing; }

    QCoro::Task<void> printSingle(Voucher voucher);
    QCoro::Task<void> printAll();

private:
    void showVouchers();
    void refresh();
    QWidget* voucherRow(const VoucherBatchRow& look);

    ProviderContainer& m_container;
    QString m_batchId;
    GoTo m_goTo;
    bool m_printing = false;
    QHash<QString, bool> m_status;
    QList<Voucher> m_vouchers;
    AppBarFrame* m_bar;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QLabel* m_message;
    QLabel* m_failure = nullptr;
    QWidget* m_list;
    QLabel* m_header;
    QPushButton* m_printAll;
    std::unique_ptr<KeyedLooks<QWidget, VoucherBatchRow>> m_rows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
