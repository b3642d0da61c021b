#pragma once

// "Timesheets": every staff member with clock records over a chosen run of whole days, their
// worked time as decimal hours and as hours and minutes, and their records. It only reads;
// "Edit staff" opens one member's records for correcting.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/services/payroll.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class PayrollMemberRow;

struct PayrollMemberLook {
    QString staffId;
    QString name;
    QList<StaffTime> times;
    bool operator==(const PayrollMemberLook&) const = default;
};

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
    void setupBody();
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
    // The period's loading, failure, empty and list pages; a member's row stays while its
    // records read the same, open or closed.
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_failed = nullptr;
    QLabel* m_none = nullptr;
    QScrollArea* m_list = nullptr;
    std::optional<KeyedLooks<PayrollMemberRow, PayrollMemberLook>> m_rows;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
