/*
 * Builds the parts the till's amount dialogs are put together from: a decimal field, a heading,
 * quick-choice buttons and the bottom row of actions. Nothing is remembered between calls; the
 * caller places the widgets, connects the presets and passes in what removing and saving should
 * do.
 */
#include "features/pos/ui/cart/amount_entry.h"

#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "common_widgets/decimal_input.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

QLineEdit* amountField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("amount-field"));
    field->setValidator(decimalInput(2, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QAction* clear = addFieldButton(field, QLineEdit::TrailingPosition);
    clear->setIcon(posIcon(PosIcon::clear));
    clear->setToolTip(QStringLiteral("Remove"));
    clear->setObjectName(QStringLiteral("amount-clear"));
    // Clearing emits the field's textChanged, so a dialog that listens to it updates as if the
    // text had been deleted by hand.
    QObject::connect(clear, &QAction::triggered, field, &QLineEdit::clear);
    return field;
}

std::optional<double> typedAmount(const QLineEdit* field)
{
    // Callers get none for unreadable text and decide themselves whether that means zero or no
    // answer.
    return parseDecimal(field->text());
}

QLabel* dialogHeading(const QString& title)
{
    // Created without a parent; the layout it is added to gives it one.
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    heading->setWordWrap(true);
    return heading;
}

QPushButton* presetButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setProperty("variant", "outlined");
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused preset would then
    // take Enter away from the default button.
    button->setAutoDefault(false);
    return button;
}

AmountDialogActions addAmountDialogActions(QBoxLayout* column, QDialog* dialog, std::function<void()> onRemove,
                                           std::function<void()> onSave)
{
    AmountDialogActions actions;
    actions.remove = new QToolButton;
    actions.remove->setObjectName(QStringLiteral("amount-remove"));
    actions.remove->setIcon(posIcon(PosIcon::trash));
    actions.remove->setToolTip(QStringLiteral("Remove and Close"));
    actions.remove->setAutoRaise(true);
    actions.remove->setIconSize(QSize(24, 24));
    actions.cancel = new QPushButton(QStringLiteral("Cancel"));
    actions.cancel->setProperty("variant", "text");
    actions.cancel->setAutoDefault(false);
    actions.save = new QPushButton(QStringLiteral("Save"));
    actions.save->setObjectName(QStringLiteral("amount-save"));
    // Enter pressed in the field triggers this button, which is why Cancel gives up its
    // auto-default above.
    actions.save->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(actions.remove);
    row->addStretch();
    row->addWidget(actions.cancel);
    row->addWidget(actions.save);
    column->addLayout(row);
    // With `dialog` as the context object, the connections end when it is destroyed, so callbacks
    // that capture the dialog do not run after it is gone. Cancel runs neither callback.
    QObject::connect(actions.remove, &QToolButton::clicked, dialog, std::move(onRemove));
    QObject::connect(actions.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(actions.save, &QPushButton::clicked, dialog, std::move(onSave));
    return actions;
}

}  // namespace brelvo
