#pragma once

// "Timesheets": every staff member with clock records over a chosen run of whole days, their
// worked time as decimal hours and as hours and minutes, and their records. It only reads;
// "Edit staff" opens one member's records for correcting.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/settings/services/payroll.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class PayrollScreen : public QWidget {
    Q_OBJECT
public:
    PayrollScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {}, QWidget* parent = nullptr);
    ~PayrollScreen() override;

    int days() const { return m_days; }
    QDateTime endDate() const { return m_endDate; }
    StaffTimePeriod range() const { return payrollRange(m_endDate, m_days); }
    void setDays(int days);
    void setEndDate(const QDateTime& day);

    QComboBox* daysBox() const { return m_daysBox; }
    QPushButton* endDateButton() const { return m_endButton; }
    QToolButton* resetButton() const { return m_reset; }
    QPushButton* editStaffButton() const { return m_editStaff; }
    // The names "Edit staff" offers: enabled members in display order.
    QStringList editableNames() const;
    // Opens the editor for the member of that name, as the menu does.
    void editStaff(const QString& name);
    // Per row: the name (with " *" for a note), the decimal and the time totals.
    QStringList rowTexts() const;
    // Opens every row, for pictures and tests.
    void expandAll();

private:
    void setupControls(QVBoxLayout* column);
    void showControls();
    void watchPeriod();
    void showStaff(const AsyncValue<QList<Staff>>& staff);
    void showData(const AsyncValue<PayrollScreenData>& data);
    QCoro::Task<void> pickEndDate();

    ProviderContainer& m_container;
    ProviderConsumer m_staffReads;
    std::unique_ptr<ProviderConsumer> m_periodReads;
    int m_days = 7;
    QDateTime m_endDate;
    QList<Staff> m_staff;
    QComboBox* m_daysBox = nullptr;
    QPushButton* m_endButton = nullptr;
    QToolButton* m_reset = nullptr;
    QPushButton* m_editStaff = nullptr;
    QWidget* m_staffSpinner = nullptr;
    QLabel* m_staffError = nullptr;
    QVBoxLayout* m_area = nullptr;
    QWidget* m_body = nullptr;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
