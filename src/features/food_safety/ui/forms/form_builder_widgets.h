#pragma once

// The form builder's field widgets: the inline panel that adds a field to a section, the tile of
// each field with its menu, and the field edit sheet.

#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/ui/forms/form_builder_fields.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class FieldOptionRow;

// The panel of a section card that adds one field; what it shows follows the chosen type, and
// what was typed in the other controls stays.
class InlineAddField : public QFrame {
    Q_OBJECT
public:
    InlineAddField(std::shared_ptr<PendingElement> pending, QWidget* parent = nullptr);

signals:
    void addPressed();
    void cancelPressed();

private:
    QLineEdit* setupLabelAndType(QVBoxLayout* column);
    void setupColumns(QVBoxLayout* column);
    void setupSwitchesAndButtons(QVBoxLayout* column);
    void showType();
    void showColumns();
    QFrame* columnEditor(int index);

    std::shared_ptr<PendingElement> m_pending;
    QWidget* m_fromSuppliers = nullptr;
    QWidget* m_options = nullptr;
    QWidget* m_columns = nullptr;
    QWidget* m_followUp = nullptr;
    QWidget* m_corrective = nullptr;
    std::unique_ptr<KeyedWidgets<QFrame>> m_columnEditors;  // by place
};

// One field of a section card: its type's icon, its label, what it is, and a menu to edit, move
// or delete it. A tap edits. The menu's choices reach `onChoice` as "edit", "up", "down",
// "delete" or "to:" and a section's index.
class FieldTile : public QFrame {
    Q_OBJECT
public:
    // `sectionTitles` is read each time the menu opens, so a title typed meanwhile shows.
    FieldTile(const FormElement& field, bool mayMoveUp, bool mayMoveDown, int sectionIndex,
              std::function<QStringList()> sectionTitles, std::function<void(const QString&)> onChoice,
              QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    void fillMenu();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_mayMoveUp;
    bool m_mayMoveDown;
    int m_sectionIndex;
    std::function<QStringList()> m_sectionTitles;
    std::function<void(const QString&)> m_onChoice;
    QMenu* m_menu;
};

// The field edit sheet over `over`'s window: the edited field and its renamed options, none when
// cancelled or dismissed.
QCoro::Task<std::optional<FieldEdit>> showFieldEditSheet(QWidget* over, FormElement field);

// The sheet's content, for the sheet and its tests.
class FieldEditForm : public QWidget {
    Q_OBJECT
public:
    FieldEditForm(FormElement field, std::function<void(std::optional<FieldEdit>)> done, QWidget* parent = nullptr);

    FieldEditState& state() { return m_state; }
    // Done: closes with the edit unless the label is blank or a meaning is missing.
    void save();
    QString errorText() const { return m_error; }

private:
    void setupHeader(QVBoxLayout* column);
    QLineEdit* setupTexts(QVBoxLayout* column);
    void setupSwitches(QVBoxLayout* column);
    void setupWidth(QVBoxLayout* column);
    void setupOptions(QVBoxLayout* column);
    void setupButtons(QVBoxLayout* column);
    void showOptions();
    FieldOptionRow* optionRow(const std::shared_ptr<OptionBox>& box);

    FormElement m_field;
    FieldEditState m_state;
    std::function<void(std::optional<FieldEdit>)> m_done;
    std::unique_ptr<KeyedWidgets<FieldOptionRow>> m_options;  // by option
    QLabel* m_errorLabel = nullptr;
    QString m_error;
};

}  // namespace brelvo
