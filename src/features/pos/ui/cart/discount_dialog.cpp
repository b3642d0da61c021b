/*
 * Lets staff set a discount as a percent or an amount, typed or by a quick choice, and shows what
 * it takes off and the new total while they type. Each kind keeps its own text, and switching
 * stores one and brings back the other. Save, Remove, presets and rounding buttons all go through
 * finish(), which stores the answer and accepts, while Cancel bypasses it. The function at the end
 * awaits the dialog and reads the answer before deleting it.
 */
#include "features/pos/ui/cart/discount_dialog.h"

#include "common_widgets/text_buttons.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/pos/ui/cart/amount_entry.h"
#include "utils/double_extensions.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// In whole units of the currency; roundingDiscount turns them into cents.
constexpr double kRoundingUnits[] = {1, 5, 10};

QString startingText(DiscountType type, std::optional<double> discount)
{
    // No discount and a discount of zero both open with an empty field, so staff need not delete a
    // "0" first. Otherwise 10 starts as "10.0" for a percent and as "10.00" for an amount.
    if (!discount || *discount == 0)
        return {};
    return QString::number(*discount, 'f', type == DiscountType::percent ? 1 : 2);
}

// Cents, so 23.45 less 23 whole units is 0.45 and not a binary neighbour of it.
double roundingDiscount(double total, double unit)
{
    // The remainder is what comes off. A total of 23.45 with unit 5 gives 2345 % 500 = 345, so
    // 3.45 off and 20.00 left to pay.
    const qint64 cents = std::llround(total * 100);
    const qint64 unitCents = std::llround(unit * 100);
    return double(cents % unitCents) / 100;
}

}  // namespace

// The setup steps run in the order the parts appear on the card. showChoices and refreshSummary
// come last because they use widgets that the steps before them create.
DiscountDialog::DiscountDialog(QList<double> amountPresets, CurrencyFormatter format, DiscountType discType,
                               std::optional<double> discount, QList<double> percentPresets, double total,
                               bool showRounding, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_amountPresets(std::move(amountPresets)),
      m_percentPresets(std::move(percentPresets)), m_format(format), m_total(total), m_showRounding(showRounding),
      m_type(discType)
{
    QFrame* card = inWindowCard(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Add discount"));
    const int screenWidth = parent ? parent->window()->width() : 480;
    // A window 400 wide gives a card of 272; one of 480 would give 352 and is held at 340, and one
    // of 300 gets the minimum of 220.
    card->setFixedWidth(std::clamp(screenWidth - 128, 220, 340));

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(12);
    column->addWidget(dialogHeading(windowTitle()));
    setupKinds(column);
    setupValue(column, card, discount);
    setupChoices(column);
    setupSummary(column);
    setupActions(column);
    showChoices();
    refreshSummary();
}

// The two kinds of discount, a percent and an amount, as one segmented row.
void DiscountDialog::setupKinds(QVBoxLayout* column)
{
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(0);
    // A button group is exclusive by default, so checking one kind unchecks the other.
    auto* group = new QButtonGroup(this);
    // Each kind by its sign alone: an icon of the same sign beside it would say it twice.
    m_percent = new QPushButton(QStringLiteral("%"));
    m_amount = new QPushButton(QStringLiteral("$"));
    m_percent->setObjectName(QStringLiteral("discount-percent"));
    m_amount->setObjectName(QStringLiteral("discount-amount"));
    for (QPushButton* kind : {m_percent, m_amount}) {
        // Keeps Enter for the Save button.
        kind->setAutoDefault(false);
        makeSegment(kind);   // the chosen kind filled, the other outlined
        group->addButton(kind);
        kinds->addWidget(kind, 1);
    }
    (m_type == DiscountType::percent ? m_percent : m_amount)->setChecked(true);
    connect(m_percent, &QPushButton::clicked, this, [this] { switchTo(DiscountType::percent); });
    connect(m_amount, &QPushButton::clicked, this, [this] { switchTo(DiscountType::amount); });
    column->addLayout(kinds);
}

// The value typed, between the kind's sign.
void DiscountDialog::setupValue(QVBoxLayout* column, QWidget* card, std::optional<double> discount)
{
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(6);
    m_prefix = new QLabel(QStringLiteral("$ "));
    m_suffix = new QLabel(QStringLiteral("%"));
    m_field = amountField(card);
    valueRow->addWidget(m_prefix);
    valueRow->addWidget(m_field, 1);
    valueRow->addWidget(m_suffix);
    column->addLayout(valueRow);
    (m_type == DiscountType::percent ? m_percentText : m_amountText) = startingText(m_type, discount);
    // Set before the signal is connected: refreshSummary writes to labels that setupSummary has
    // not made yet.
    m_field->setText(m_type == DiscountType::percent ? m_percentText : m_amountText);
    connect(m_field, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
}

// The quick choices, a page for each kind.
void DiscountDialog::setupChoices(QVBoxLayout* column)
{
    // The quick choices wrap onto as many rows as they need: no scroll box inside the dialog.
    m_choicesBox = new QWidget;
    m_choices = new QVBoxLayout(m_choicesBox);
    m_choices->setContentsMargins(0, 0, 0, 0);
    m_choices->setSpacing(8);
    // A page of choices for each mode, the one of the mode shown.
    m_percentChoices = choicesFor(DiscountType::percent);
    // Both pages are built once and later only shown or hidden, as the presets and the total stay
    // the same while the dialog is open.
    m_amountChoices = choicesFor(DiscountType::amount);
    m_choices->addWidget(m_percentChoices.page);
    m_choices->addWidget(m_amountChoices.page);
    column->addWidget(m_choicesBox);
}

// What the discount comes to and the sale's new total.
void DiscountDialog::setupSummary(QVBoxLayout* column)
{
    auto* summary = new QFrame;
    summary->setObjectName(QStringLiteral("discount-summary"));
    summary->setFrameShape(QFrame::StyledPanel);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(12, 8, 12, 8);
    summaryColumn->setSpacing(2);
    m_discountLabel = new QLabel;
    setTextRole(m_discountLabel, TextRole::titleMedium, TextTone::ink);
    m_newTotalLabel = new QLabel;
    setTextRole(m_newTotalLabel, TextRole::bodySmall, TextTone::muted);
    summaryColumn->addWidget(m_discountLabel);
    summaryColumn->addWidget(m_newTotalLabel);
    column->addWidget(summary);
}

// Remove, Cancel and Save.
void DiscountDialog::setupActions(QVBoxLayout* column)
{
    const AmountDialogActions actions = addAmountDialogActions(
        column, this, [this] { finish(std::nullopt); },
        [this] {
            // Empty or unreadable text and a typed zero all answer with no discount, the same as
            // Remove.
            const std::optional<double> typed = typedAmount(m_field);
            finish(typed && *typed != 0 ? typed : std::nullopt);
        });
    m_remove = actions.remove;
    m_cancel = actions.cancel;
    m_save = actions.save;
}

void DiscountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Staff can type at once, without tapping the field first.
    m_field->setFocus();
}

// The money the field's text stands for, kept between zero and the total. With a total of 25, 20
// percent gives 5, and an amount of 30 is held at 25. A negative total makes the upper bound 0,
// since std::clamp needs a low bound no greater than the high one.
double DiscountDialog::discountMoney() const
{
    const double entered = typedAmount(m_field).value_or(0);
    const double money = m_type == DiscountType::percent ? entered / 100 * m_total : entered;
    return toTwoDecimals(std::clamp(money, 0.0, std::max(m_total, 0.0)));
}

void DiscountDialog::switchTo(DiscountType type)
{
    // A click on the kind already chosen must not touch the text or move the cursor.
    if (type == m_type)
        return;
    (m_type == DiscountType::percent ? m_percentText : m_amountText) = m_field->text();
    // The kind changes only after the old text was stored under the old kind. It has to change
    // before setText, whose textChanged signal makes refreshSummary read m_type.
    m_type = type;
    m_field->setText(m_type == DiscountType::percent ? m_percentText : m_amountText);
    m_field->setCursorPosition(int(m_field->text().size()));
    showChoices();
    // Needed besides the signal: if both kinds hold the same text, say "5", setText changes
    // nothing and emits nothing, yet 5 percent and an amount of 5 differ.
    refreshSummary();
}

void DiscountDialog::showChoices()
{
    const bool percent = m_type == DiscountType::percent;
    m_prefix->setVisible(!percent);
    m_suffix->setVisible(percent);
    m_percentChoices.page->setVisible(percent);
    m_amountChoices.page->setVisible(!percent);
}

// Builds one kind's page and returns it with its buttons. It reads the presets, the format and the
// total, which the constructor's initialisers have set by then. The page has no parent until
// setupChoices adds it to the layout.
DiscountDialog::Choices DiscountDialog::choicesFor(DiscountType type)
{
    const bool percent = type == DiscountType::percent;
    Choices choices{new QWidget, {}, {}};
    auto* rows = new QVBoxLayout(choices.page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const QList<double>& presets = percent ? m_percentPresets : m_amountPresets;
    if (!presets.isEmpty()) {
        auto* row = new FlowLayout(8, 8);
        for (double preset : presets) {
            QPushButton* button =
                presetButton(percent ? QString::number(preset) + QStringLiteral("%") : m_format.format(preset));
            // The preset is captured by value, so each button answers with its own number and
            // closes the dialog without using the field.
            connect(button, &QPushButton::clicked, this, [this, preset] { finish(preset); });
            row->addWidget(button);
            choices.presets.append(button);
        }
        rows->addLayout(row);
    }

    // Rounding takes off a sum of money, so it is offered on the amount page alone, and only for a
    // total above zero.
    if (m_showRounding && !percent && m_total > 0) {
        auto* row = new FlowLayout(8, 8);
        for (double unit : kRoundingUnits) {
            // A unit must be smaller than the total, or the remainder would be the whole price or
            // nothing. A total of 7.30 offers 1 and 5, taking off 0.30 and 2.30, but not 10.
            if (!(m_total > unit))
                continue;
            // The button reads the unit, while a click answers with the money that comes off.
            QPushButton* button = presetButton(m_format.format(unit));
            const double off = roundingDiscount(m_total, unit);
            connect(button, &QPushButton::clicked, this, [this, off] { finish(off); });
            row->addWidget(button);
            choices.rounding.append(button);
        }
        if (choices.rounding.isEmpty()) {
            // The row was not added to another layout, so nothing else would delete it.
            delete row;
        } else {
            auto* heading = new QLabel(QStringLiteral("Round total to nearest:"));
            setTextRole(heading, TextRole::labelSmall, TextTone::muted);
            rows->addWidget(heading);
            rows->addLayout(row);
        }
    }
    rows->addStretch();
    return choices;
}

void DiscountDialog::refreshSummary()
{
    const double money = discountMoney();
    // Rounded again because subtracting two doubles can leave a tiny remainder, then kept from
    // going below zero. A total of 25 with 5 off shows 20.
    const double newTotal = std::clamp(toTwoDecimals(m_total - money), 0.0, std::max(m_total, 0.0));
    m_discountLabel->setText(QStringLiteral("Discount: \u2212") + m_format.format(money));
    m_newTotalLabel->setText(QStringLiteral("New total: ") + m_format.format(newTotal));
}

// A percent above 100 would take more than the whole price off, so the answer holds it there.
void DiscountDialog::finish(std::optional<double> discount)
{
    // A typed 150 percent is answered as 100. An answer of none passes through unchanged and means
    // that no discount is wanted.
    if (discount && m_type == DiscountType::percent)
        discount = std::min(*discount, 100.0);
    // Stored before accept(), which ends the wait in discountDialog. The kind goes along even when
    // there is no discount.
    m_answer = DiscountResult{discount, m_type};
    accept();
}

QCoro::Task<std::optional<DiscountResult>> discountDialog(QWidget* context, QList<double> amountPresets,
                                                          CurrencyFormatter format, DiscountType discType,
                                                          std::optional<double> discount, QList<double> percentPresets,
                                                          double total, bool showRounding)
{
    // Guarded, because the dialog is a child of the context's window and may be destroyed with it
    // during the wait.
    QPointer<DiscountDialog> dialog = new DiscountDialog(std::move(amountPresets), format, discType, discount,
                                                         std::move(percentPresets), total, showRounding, context);
    co_await awaitDialog(dialog);
    // Stays none if the dialog was destroyed during the wait. Otherwise the answer is copied out
    // before deleteLater schedules the dialog's end.
    std::optional<DiscountResult> answer;
    if (dialog) {
        answer = dialog->answer();
        dialog->deleteLater();
    }
    co_return answer;
}

}  // namespace brelvo
