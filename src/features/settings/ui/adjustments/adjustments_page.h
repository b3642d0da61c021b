#pragma once

// "Price Adjustments": the site's named percentage surcharges and discounts, switched on and
// off, added, edited and deleted through `AdjustmentsController`, whose failures show in an
// "Error" alert.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/soon_call.h"
#include "features/settings/model/site.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class PosSwitch;

// "+10.0%", "-20.0%", "+12.5%": the shortest decimal that reads back, ".0" on a whole number.
QString adjustmentPercentText(double percent, bool withSign = true);
// "All categories", one or two names, or two names and " +N more"; a lost id reads "Unknown".
QString adjustmentCategoriesText(const Site& site, const Adjustment& adjustment);

// The add or edit form; `result()` is the adjustment saved, none until "Save" passed its checks.
class AdjustmentEditDialog : public QDialog {
    Q_OBJECT
public:
    AdjustmentEditDialog(const std::optional<Adjustment>& adjustment, const Site& site, QWidget* parent);

    const std::optional<Adjustment>& result() const { return m_result; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* percentField() const { return m_percent; }
    PosSwitch* enabledSwitch() const { return m_enabled; }
    QCheckBox* categoryBox(const QString& id) const;
    // The message under a field ("name", "percent"), empty when it passed.
    QString fieldError(const QString& field) const;
    void save();

private:
    void setupNameAndPercent(QVBoxLayout* content);
    void setupSwitches(QVBoxLayout* content);
    void setupCategories(QVBoxLayout* content, const Site& site);
    bool check();

    std::optional<Adjustment> m_adjustment;
    QLineEdit* m_name;
    QLineEdit* m_percent;
    QLabel* m_nameError;
    QLabel* m_percentError;
    PosSwitch* m_enabled;
    bool m_inclusive;
    QStringList m_selectedCategories;
    std::optional<Adjustment> m_result;
};

class AdjustmentsPage : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                             QWidget* parent = nullptr);
    ~AdjustmentsPage() override;

    QWidget* row(const QString& id) const;
    // Opens the dialog for that adjustment (none: a new one) and writes what it returns.
    void editAdjustment(const std::optional<Adjustment>& adjustment);

private:
    // One adjustment's row as drawn; a row is built again only when this changes.
    struct RowLook {
        Adjustment adjustment;
        QString categories;
        bool operator==(const RowLook&) const = default;
    };

    void setupBody();
    void redraw();
    QWidget* adjustmentRow(const RowLook& look);
    QCoro::Task<void> handleEditAdjustment(std::optional<Adjustment> adjustment);
    QCoro::Task<void> handleDeleteAdjustment(Adjustment adjustment);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QVBoxLayout* m_body;
    QWidget* m_empty = nullptr;
    QWidget* m_listed = nullptr;
    std::optional<KeyedLooks<QWidget, RowLook>> m_rows;
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
