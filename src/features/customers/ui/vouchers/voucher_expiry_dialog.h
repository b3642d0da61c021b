#pragma once

// How long newly issued gift vouchers stay valid: the site's default expiry, chosen from the
// usual spans or typed in days. Vouchers issued before keep theirs.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace brelvo {

struct VoucherExpiryChoice {
    qint64 days;
    QString label;
};
// 3, 6 and 12 months, 2 and 3 years, and no expiry (0 days).
const QList<VoucherExpiryChoice>& voucherExpiryChoices();
// What the saved choice is said with: "New vouchers will expire 3 years after issue".
QString voucherExpirySavedText(qint64 days);
// The custom days typed: a whole number from 0, else none.
std::optional<qint64> voucherExpiryDaysOf(const QString& text);

class VoucherExpirySettingDialog : public QDialog {
    Q_OBJECT
public:
    VoucherExpirySettingDialog(ProviderContainer& container, QWidget* parent);
    ~VoucherExpirySettingDialog() override;

    QList<QRadioButton*> presetRows() const { return m_presets; }
    QRadioButton* customRow() const { return m_customRow; }
    QLineEdit* daysField() const { return m_days; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The days "Save" would store, none while they are not a whole number from 0.
    std::optional<qint64> daysToSave() const;

    QCoro::Task<void> save();

private:
    QButtonGroup* setupChoices(QVBoxLayout* content);
    void showStored();
    void refresh();

    ProviderContainer& m_container;
    QList<QRadioButton*> m_presets;
    QRadioButton* m_customRow;
    QLineEdit* m_days;
    QPushButton* m_cancel;
    QPushButton* m_save;
    bool m_saving = false;
    TaskScope m_tasks;  // last: goes first
};

// Opens the dialog over `context`; completes when it closes.
QCoro::Task<void> showVoucherExpirySettingDialog(ProviderContainer& container, QWidget* context);

}  // namespace brelvo
