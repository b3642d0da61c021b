#pragma once

// The till's dialog for adding one option to a product or editing one: name, kind, the
// choices of a dropdown with their order, the option's place among its siblings, deletion.
// It builds the option and hands it back; it stores nothing.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "common_widgets/keyed_widgets.h"
#include "features/pos/services/option_draft.h"
#include "features/products/ui/options/product_options_hooks.h"

#include <QCoro/QCoroTask>

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

// Goes to a named route of the current area with its path parameters.
using OptionEditorGo = std::function<void(const QString& name, const QMap<QString, QString>& pathParameters)>;

class OptionEditorDialog : public EditOptionDialog {
    Q_OBJECT
public:
    // The three kinds of option, as the type selector holds them.
    static inline const QString toggleType = OptionDraft::toggleType;
    static inline const QString dropdownType = OptionDraft::dropdownType;
    static inline const QString priceInputType = OptionDraft::priceInputType;

    // `clock` times the snack bars; `go` leads to the full product.
    OptionEditorDialog(const EditOptionDialogArgs& args, Clock& clock, OptionEditorGo go, QWidget* parent = nullptr);
    ~OptionEditorDialog() override;

    void rebuild(const EditOptionDialogArgs& args) override;

    QString optionType() const { return m_draft.type; }
    void setOptionType(const QString& type);
    bool hasChanges() const { return m_hasChanges; }
    const QList<ProductOption>& choices() const { return m_draft.choices; }

    void addChoice();
    void moveChoice(int index, int by);
    // Asks first; the choice goes only on "Delete".
    QCoro::Task<void> deleteChoice(int index);
    // Validates, builds the option, gives it to the save action and closes; a refusal leaves
    // the dialog open with a snack bar.
    void save();
    QCoro::Task<void> deleteOption();
    QCoro::Task<void> editFullProduct();

    bool canMoveUp() const;
    bool canMoveDown() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* priceField() const { return m_price; }
    QComboBox* typeField() const { return m_type; }
    // The name and price fields of choice row `index`.
    QLineEdit* choiceNameField(int index) const;
    QLineEdit* choicePriceField(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class ChoiceRow;

    void buildForm();
    void setupTitle(QVBoxLayout* column, QFrame* card);
    void setupForm(QVBoxLayout* column, QFrame* card);
    void setupNameAndType(QVBoxLayout* form, QWidget* body);
    void setupPrice(QVBoxLayout* form, QWidget* body);
    void setupChoices(QVBoxLayout* form, QWidget* body);
    void setupActions(QVBoxLayout* column, QFrame* card);
    void redrawChoices();
    void updateChoice(int index, const ProductOption& choice);
    void checkForChanges();
    void refreshVisibility();
    void refreshOrderButtons();
    void tell(const QString& text);

    EditOptionDialogArgs m_args;
    Clock& m_clock;
    OptionEditorGo m_go;
    TimerHandle m_snackTimer;
    OptionDraft m_draft;
    OptionDraft m_start;  // as it opened, for what counts as a change
    bool m_hasChanges = false;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    QComboBox* m_type = nullptr;
    QWidget* m_priceSection = nullptr;
    QWidget* m_choicesSection = nullptr;
    QVBoxLayout* m_choiceRows = nullptr;
    std::optional<KeyedWidgets<ChoiceRow>> m_rowWidgets;
    QList<ChoiceRow*> m_rows;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    TaskScope m_tasks;  // last: goes first
};

class TillOptionEditorDialogs : public EditOptionDialogFactory {
public:
    TillOptionEditorDialogs(Clock& clock, std::function<OptionEditorGo(QWidget* context)> goFrom)
        : m_clock(clock), m_goFrom(std::move(goFrom))
    {
    }
    EditOptionDialog* create(const EditOptionDialogArgs& args, QWidget* parent) override;

private:
    Clock& m_clock;
    std::function<OptionEditorGo(QWidget* context)> m_goFrom;
};

}  // namespace brelvo
