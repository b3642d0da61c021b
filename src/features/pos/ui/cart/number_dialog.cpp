#include "features/pos/ui/cart/number_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/window_overlay.h"
#include "features/pos/ui/cart/amount_entry.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

NumberDialog::NumberDialog(std::optional<double> current, QList<double> presets, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_answer(current)
{
    QFrame* card = inWindowCard(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Add cashout"));
    card->setMinimumWidth(280);
    card->setMaximumWidth(400);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    column->addWidget(dialogHeading(windowTitle()));

    m_field = amountField(card);
    m_field->setPlaceholderText(QStringLiteral("Enter amount"));
    if (current && *current != 0)
        m_field->setText(QString::number(*current, 'f', 2));
    column->addWidget(m_field);

    if (!presets.isEmpty()) {
        auto* row = new FlowLayout(8, 8);
        for (double preset : presets) {
            QPushButton* button = presetButton(QStringLiteral("$ ") + QString::number(preset));
            connect(button, &QPushButton::clicked, this, [this, preset] { finish(preset); });
            row->addWidget(button);
            m_presetButtons.append(button);
        }
        column->addLayout(row);
    }

    const AmountDialogActions actions = addAmountDialogActions(
        column, this, [this] { finish(std::nullopt); }, [this] { finish(typedAmount(m_field)); });
    m_remove = actions.remove;
    m_cancel = actions.cancel;
    m_save = actions.save;
}

void NumberDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_field->setFocus();
}

void NumberDialog::finish(std::optional<double> amount)
{
    m_answer = amount;
    accept();
}

QCoro::Task<std::optional<double>> getDoubleValDialog(QWidget* context, std::optional<double> current,
                                                      QList<double> presets)
{
    QPointer<NumberDialog> dialog = new NumberDialog(current, std::move(presets), context);
    co_await awaitDialog(dialog);
    std::optional<double> answer = current;
    if (dialog) {
        answer = dialog->answer();
        dialog->deleteLater();
    }
    co_return answer;
}

}  // namespace brelvo
