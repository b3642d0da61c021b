#pragma once

// One gift voucher: its code, status, values, dates, buyer, order, note and reference, and its
// ledger, with what a manager does to it: copy the code, print it, open its batch, edit the note
// and reference, void it, re-enable it, and delete one issued by mistake.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/customers/model/voucher.h"
#include "features/customers/services/vouchers/voucher_detail_view.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// Whether the typed text confirms deleting the voucher: the code, dash and all, in any case.
bool voucherDeleteConfirmed(const QString& typed, const QString& code);

// The delete confirmation: "Delete forever" only once the code is typed.
class VoucherDeleteDialog : public QDialog {
    Q_OBJECT
public:
    VoucherDeleteDialog(const QString& code, QWidget* parent);
    QLineEdit* codeField() const { return m_typed; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_typed;
    QPushButton* m_delete;
    QPushButton* m_cancel;
};

// Asks for a new note ("Add Note"/"Edit Note") or reference id and writes it when it changed.
QCoro::Task<void> showEditVoucherNoteDialog(QWidget* context, ProviderContainer& container, QString voucherId,
                                            std::optional<QString> note);
QCoro::Task<void> showEditVoucherReferenceIdDialog(QWidget* context, ProviderContainer& container, QString voucherId,
                                                   std::optional<QString> referenceId);

class VoucherDetailScreen : public QWidget {
    Q_OBJECT
public:
    // `goTo` goes to a route of the area; `push` opens one over this page.
    using GoTo = std::function<void(const QString& name, const QMap<QString, QString>& path)>;

    VoucherDetailScreen(ProviderContainer& container, QString voucherId, GoTo goTo = {}, GoTo push = {},
                        QWidget* parent = nullptr);
    ~VoucherDetailScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "missing" or "voucher".
    QString shownBody() const;
    const std::optional<Voucher>& voucher() const { return m_voucher; }
    QPushButton* reenableButton() const { return m_reenable; }
    QPushButton* voidButton() const { return m_void; }
    QPushButton* deleteButton() const { return m_delete; }
    QWidget* actionBar() const { return m_actions; }
    QWidget* body() const { return m_body; }
    QWidget* ledger() const { return m_ledger; }

    QCoro::Task<void> confirmVoid();
    QCoro::Task<void> confirmReinstate();
    QCoro::Task<void> confirmDelete();

private:
    struct Card;
    void setupBar(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);
    void setupCard(QFrame* frame);
    void setupActions(QVBoxLayout* column);
    void showVoucher();
    void showCard(const Voucher& voucher);
    void showLedger();
    QWidget* ledgerRow(const VoucherTransaction& entry) const;
    void copyCode();
    QCoro::Task<void> changeStatus(bool voidIt);

    ProviderContainer& m_container;
    QString m_voucherId;
    GoTo m_goTo;
    GoTo m_push;
    std::optional<Voucher> m_voucher;
    AppBarFrame* m_bar;
    QToolButton* m_batch;
    QToolButton* m_print;
    QToolButton* m_copy;
    QLabel* m_message;
    QWidget* m_body;
    std::unique_ptr<Card> m_card;
    QWidget* m_ledger;
    QLabel* m_ledgerState;
    std::unique_ptr<KeyedLooks<QWidget, VoucherTransaction>> m_ledgerRows;
    QWidget* m_actions;
    QPushButton* m_reenable;
    QPushButton* m_void;
    QPushButton* m_delete;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
