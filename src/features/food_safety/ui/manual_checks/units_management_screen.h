#pragma once

// "Manage Units": the site's active fridges, freezers and other checked units, each with its safe
// range, added, edited and deleted through one dialog. These are what the quick checks walk.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_list_model.h"
#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/services/units_view.h"

#include <QDialog>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class FloatingActionButton;
class ProgressSpinner;

// A type's starting range: fridge 0 to 4, freezer -25 to -15, hot hold 60 to 75, display 2 to
// 6, other 0 to 10.
std::pair<double, double> unitTypeDefaults(UnitType type);
// The icon font's glyph of a type: a kitchen, a snowflake, a flame, a shop front, an unknown device.
char16_t unitTypeGlyph(UnitType type);
// The shortest text of a bound with at least one decimal: 4.0, -25.0, 3.5, 3.27.
QString unitBoundText(double value);
// "Fridge • 0.0°C - 4.0°C".
QString unitSubtitle(const FoodSafetyUnit& unit);
// "Please enter a name" for an empty name; blanks pass.
std::optional<QString> unitNameError(const QString& text);
// "Required" for an empty bound, "Invalid" for one that does not read as a number.
std::optional<QString> unitBoundError(const QString& text);

class UnitRowsModel : public KeyedListModel<FoodSafetyUnit> {
public:
    UnitRowsModel() : KeyedListModel([](const FoodSafetyUnit& unit) { return unit.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

// One card a unit: the type's icon, the name, the type and range, and the edit button (a real
// button, kept open as the row's editor).
class UnitRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowGap = 8;

    explicit UnitRowDelegate(std::function<void(const FoodSafetyUnit&)> onEdit, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Named "unit-edit:" + the unit's id.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static void placeButtons(QListView& list, const UnitRowsModel& model);

protected:
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    std::function<void(const FoodSafetyUnit&)> m_onEdit;
};

class UnitFormDialog : public QDialog, private UnitFormScreenPort {
    Q_OBJECT
public:
    // For `unit`, or a new one without.
    UnitFormDialog(ProviderContainer& container, std::optional<FoodSafetyUnit> unit, QWidget* parent);

    QLineEdit* nameBox() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* minBox() const { return m_min; }
    QLineEdit* maxBox() const { return m_max; }
    QLineEdit* locationBox() const { return m_location; }
    // The rule's text under a field, empty when it holds.
    QString errorFor(QLineEdit* box) const;
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* mainButton() const { return m_main; }
    bool busy() const { return m_controller.isBusy(); }

    void chooseType(UnitType type);
    void reject() override;

private:
    void setupFields(QVBoxLayout* column, int screenHeight);
    void setupValues();
    void setupActions(QVBoxLayout* column);
    bool validate();
    void follow();
    QCoro::Task<void> saveUnit();
    // UnitFormScreenPort: a failure is said on the form, a stored change on the screen below.
    void redraw() override { follow(); }
    QCoro::Task<bool> confirmDelete(const QString& name) override;
    void failed(const QString& sentence) override;
    void changed(const QString& said) override;

    ProviderContainer& m_container;
    const std::optional<FoodSafetyUnit> m_unit;
    UnitFormController m_controller;
    UnitType m_chosenType = UnitType::fridge;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_min;
    QLineEdit* m_max;
    QLineEdit* m_location;
    QList<std::pair<QLineEdit*, QLabel*>> m_errors;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_main;
    ProgressSpinner* m_spinner;
    TaskScope m_tasks;  // last: goes first
};

class UnitsManagementScreen : public QWidget {
    Q_OBJECT
public:
    UnitsManagementScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                          QWidget* parent = nullptr);
    ~UnitsManagementScreen() override;

    // "loading", "error", "empty" or "list".
    QString shownBody() const;
    QString messageText() const;
    QListView* list() const { return m_list; }
    const UnitRowsModel& rows() const { return m_rows; }
    FloatingActionButton* addButton() const { return m_add; }
    // The open dialog, if any.
    UnitFormDialog* dialog() const { return m_dialog; }

    void showUnitDialog(std::optional<FoodSafetyUnit> unit = std::nullopt);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void showView(const UnitsView& view);

    ProviderContainer& m_container;
    QString m_shown = QStringLiteral("loading");
    QStackedWidget* m_body;
    QWidget* m_loading;
    QLabel* m_message;
    QListView* m_list;
    UnitRowsModel m_rows;
    FloatingActionButton* m_add;
    QPointer<UnitFormDialog> m_dialog;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
