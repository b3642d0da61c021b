/*
 * Declares a row widget and a dialog that each hold their own copy of one register and a reference
 * to the shared container, so the container has to outlive both. Each also owns a task scope, and
 * the dialog exposes its controls through getters that return non-owning pointers.
 */
#pragma once

// What prints by itself when a sale is paid, per register: the row on a register's card, its
// one-line summary, and the dialog that changes it for one register or for every register.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/print/model/print_setup.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QWidget>

#include <QCoro/QCoroTask>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// "Dockets when tapped · Receipt automatically" and the like.
QString whenPaidSummary(const PrintSetup& setup, const Register& till, const WhenPaid& whenPaid);

class WhenPaidRow : public QWidget {
    Q_OBJECT
public:
    WhenPaidRow(ProviderContainer& container, Register till, QWidget* parent = nullptr);
    QLabel* summaryLabel() const { return m_summary; }

private:
    void redraw();

    ProviderContainer& m_container;
    Register m_till;
    QLabel* m_summary = nullptr;
    ProviderConsumer m_consumer;
    // Members are destroyed in reverse order of declaration, so the scope's destructor runs while
    // the register, the label pointer and the consumer still exist. A member added below it would
    // be gone before the scope is.
    TaskScope m_tasks;  // last: goes first
};

class WhenPaidDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;

    WhenPaidDialog(ProviderContainer& container, Register till, QWidget* parent);

    QRadioButton* docketChoice(DocketTiming timing) const;
    QRadioButton* receiptChoice(bool automatic) const { return automatic ? m_receiptsAuto : m_receiptsTapped; }
    QCheckBox* everyRegister() const { return m_every; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }
    // Refers to the dialog's own member, so copy the value if it is needed after the dialog is
    // deleted.
    const WhenPaid& choice() const { return m_choice; }
    bool saving() const { return m_saving; }

    QCoro::Task<void> save();

private:
    void setupDockets(QVBoxLayout* content);
    void setupReceipts(QVBoxLayout* content);
    void setupScope(QVBoxLayout* content);
    void setupActions(QHBoxLayout* actions);
    void showScope();
    QStringList scope() const;

    ProviderContainer& m_container;
    Register m_till;
    WhenPaidByRegister m_now;
    WhenPaid m_choice;
    bool m_saving = false;
    QWidget* m_dockets = nullptr;
    QWidget* m_receipts = nullptr;
    QLabel* m_nothing = nullptr;
    QRadioButton* m_tapped = nullptr;
    QRadioButton* m_asStarts = nullptr;
    QRadioButton* m_oncePaid = nullptr;
    QRadioButton* m_receiptsTapped = nullptr;
    QRadioButton* m_receiptsAuto = nullptr;
    QCheckBox* m_every = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The register comes by value, so a coroutine body keeps its own copy across suspensions; the
// container is only referenced and must outlive the returned task.
QCoro::Task<void> showWhenPaidDialog(QWidget* context, ProviderContainer& container, Register till);

}  // namespace brelvo
