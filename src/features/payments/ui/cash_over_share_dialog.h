#pragma once

// Before cash on a split bill: is what was handed over beyond the payer's share change, or more
// of the bill?

#include "utils/currency_formatter.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace brelvo {

enum class CashOverShare { change, onTheBill };

class CashOverShareDialog : public QDialog {
    Q_OBJECT
public:
    enum Outcome { cancelled = 0, change = 1, onTheBill = 2 };

    CashOverShareDialog(const CurrencyFormatter& money, double cash, double balance, double share, QWidget* parent);
    QPushButton* billButton() const { return m_bill; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_bill;
    QPushButton* m_change;
    QPushButton* m_cancel;
};

QCoro::Task<std::optional<CashOverShare>> showCashOverShareDialog(QWidget* context, const CurrencyFormatter& money,
                                                                  double cash, double balance, double share);

}  // namespace brelvo
