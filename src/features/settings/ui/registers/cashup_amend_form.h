#pragma once

// The correction of a closed cash-up: the expected figures beside editable counted ones, a
// recount by denomination, a reason, and what the correction will record before it is saved.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/settings/model/cashup.h"
#include "features/settings/services/cashup_amend_controller.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

class CountInputField;

// The correction of one cash-up; not closed by a tap beside it.
class CashupAmendDialog : public QDialog, public CashupAmendScreenPort {
    Q_OBJECT
public:
    CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent);
    void reject() override {}

    CountInputField* field(const QString& key) const;   // "cash", "float", "petty", "card", "fees"
    QLineEdit* noteField() const { return m_note; }
    QLineEdit* reasonField() const { return m_reason; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    const CashCounts& cashUnits() const { return m_controller.typed().cashUnits; }
    // The difference shown on a row ("Cash drawer", "TOTAL", ...).
    QLabel* difference(const QString& row) const;
    // The summary of what saving would record; empty when nothing is pending.
    QString pendingSummary() const;
    bool canSave() const;

    // CashupAmendScreenPort
    void redraw() override;
    QCoro::Task<bool> confirm(const CashupAmendment& change, const QString& reason) override;
    QCoro::Task<void> showFailure(std::exception_ptr failure) override;
    void saved() override;

private:
    struct Row {
        QString label;
        QLabel* counted = nullptr;   // totals only
        QLabel* difference = nullptr;
    };

    void setupHeading(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column);  // figures, notes and what saving records, in a scroll
    int setupFigures(QGridLayout* grid, const CashupAmendStart& start);   // the next free row
    void setupNotes(QGridLayout* grid, int row, const CashupAmendStart& start);
    void setupPending(QGridLayout* grid, int row);
    void setupActions(QVBoxLayout* column);
    QCoro::Task<void> count(CancellationToken alive);
    void takeTexts();

    ProviderContainer& m_container;
    CashupAmendController m_controller;
    QList<std::pair<QString, CountInputField*>> m_fields;
    QList<Row> m_rows;
    QLineEdit* m_note;
    QLineEdit* m_reason;
    QWidget* m_pendingBox;
    QLabel* m_pending;
    QPushButton* m_cancel;
    QPushButton* m_save;
    TaskScope m_tasks;   // last: goes first
};

// Opens the correction, its reason filled with `reason`; true when one was saved. Cancelling
// `cancel` (the owner's scope, as it goes) ends the wait as a cancel.
QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup,
                                        QString reason = {}, CancellationToken cancel = {});

}  // namespace brelvo
