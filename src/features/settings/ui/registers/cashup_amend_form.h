#pragma once

// The correction of a closed cash-up: the expected figures beside editable counted ones, a
// recount by denomination, a reason, and what the correction will record before it is saved.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/settings/model/cashup.h"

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

// The correction's working values, started from the cash-up.
struct CashupAmendStart {
    QString cash, floatAmount, petty, card, fees;
    QString note;
    QString reason;
    CashCounts cashUnits;
    bool operator==(const CashupAmendStart&) const = default;
};
CashupAmendStart cashupAmendStart(const Cashup& cashup);

// A difference of the correction form: counted less expected (expected less counted for the
// float), two decimals, no plus sign; empty when it rounds to zero or nothing was expected.
struct AmendDifference {
    QString text;
    int sign = 0;
    bool operator==(const AmendDifference&) const = default;
};
AmendDifference amendDifference(double counted, std::optional<double> expected, bool turnedRound = false);

// The correction of one cash-up; not closed by a tap beside it.
class CashupAmendDialog : public QDialog {
    Q_OBJECT
public:
    CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent);
    void reject() override {}

    CountInputField* field(const QString& key) const;   // "cash", "float", "petty", "card", "fees"
    QLineEdit* noteField() const { return m_note; }
    QLineEdit* reasonField() const { return m_reason; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    const CashCounts& cashUnits() const { return m_cashUnits; }
    // The difference shown on a row ("Cash drawer", "TOTAL", ...).
    QLabel* difference(const QString& row) const;
    // The summary of what saving would record; empty when nothing is pending.
    QString pendingSummary() const;
    bool canSave() const;

private:
    struct Row {
        QString label;
        QLabel* counted = nullptr;   // totals only
        QLabel* difference = nullptr;
    };

    int setupFigures(QGridLayout* grid, const CashupAmendStart& start);   // the next free row
    void setupNotes(QGridLayout* grid, int row, const CashupAmendStart& start);
    void setupPending(QGridLayout* grid, int row);
    void setupActions(QVBoxLayout* column);
    QCoro::Task<void> count(CancellationToken alive);
    QCoro::Task<void> save(CancellationToken alive);
    CashupCounts typed() const;
    std::optional<CashupAmendment> pending() const;
    void redraw();

    ProviderContainer& m_container;
    Cashup m_cashup;
    CashCounts m_cashUnits;
    QList<std::pair<QString, CountInputField*>> m_fields;
    QList<Row> m_rows;
    QLineEdit* m_note;
    QLineEdit* m_reason;
    QWidget* m_pendingBox;
    QLabel* m_pending;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
    TaskScope m_tasks;   // last: goes first
};

// Opens the correction, its reason filled with `reason`; true when one was saved. Cancelling
// `cancel` (the owner's scope, as it goes) ends the wait as a cancel.
QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup,
                                        QString reason = {}, CancellationToken cancel = {});

}  // namespace brelvo
