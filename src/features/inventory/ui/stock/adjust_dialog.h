#pragma once

// Corrects one stock item's quantity at one site by hand: the user says what is on the shelf, or
// types a signed change, and each save posts one adjustment (or, for an item that never moved,
// its opening stock). The caller checks the permission first.

#include "base/async/task_scope.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"
#include "features/inventory/model/stock_summary.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PrimaryButton;
class ProviderContainer;

enum class AdjustMode { setActual, addRemove };

// "That is 0.7 kg more than the system thinks.", or none while nothing reads as a number.
std::optional<QString> adjustWorkingText(const StockItem& item, std::optional<double> diffBase);
// 1000 for an item shown in kg or L, else 1.
double adjustFactor(const StockItem& item);
// No last move and nothing on hand (a missing summary holding nothing).
bool neverMoved(const std::optional<StockSummary>& summary);

class AdjustDialog : public QDialog {
    Q_OBJECT
public:
    AdjustDialog(ProviderContainer& container, StockItem item, std::optional<StockSummary> summary, QString siteId,
                 QWidget* parent);

    AdjustMode mode() const { return m_mode; }
    void setMode(AdjustMode mode);
    MovementReason reason() const { return m_reason; }
    QLineEdit* quantityBox() const;
    QLabel* workingLine() const { return m_working; }
    QComboBox* reasonBox() const { return m_reasonBox; }
    bool saving() const { return m_saving; }
    // "Save": stays open on a quantity that does not read, closes on no difference, else posts
    // once and closes.
    void submit();

private:
    void setupTitle(QVBoxLayout* column);
    void setupModes(QFrame* card, QVBoxLayout* column);
    void setupQuantity(QVBoxLayout* column);
    void setupReason(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    std::optional<double> diffBase() const;
    void redraw();
    QCoro::Task<void> post(double quantity);

    ProviderContainer& m_container;
    StockItem m_item;
    std::optional<StockSummary> m_summary;
    QString m_siteId;
    AdjustMode m_mode = AdjustMode::setActual;
    bool m_saving = false;
    bool m_neverMoved = false;
    MovementReason m_reason = MovementReason::correction;
    QLineEdit* m_actual = nullptr;
    QLineEdit* m_delta = nullptr;
    QLineEdit* m_note = nullptr;
    QWidget* m_actualBlock = nullptr;
    QWidget* m_deltaBlock = nullptr;
    QLabel* m_working = nullptr;
    QComboBox* m_reasonBox = nullptr;
    QPushButton* m_setActual = nullptr;
    QPushButton* m_addRemove = nullptr;
    QPushButton* m_cancel = nullptr;
    PrimaryButton* m_save = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// Opens the dialog over `context`'s window; completes when it closes.
QCoro::Task<void> showAdjustDialog(ProviderContainer& container, QWidget* context, StockItem item,
                                   std::optional<StockSummary> summary, QString siteId);

}  // namespace brelvo
