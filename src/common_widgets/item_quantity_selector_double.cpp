/*
 * Holds a decimal quantity that changes by button steps or by typed text. Both ways store it, pass
 * it to `m_onChanged` if one is set, and refresh which buttons are enabled. Typing is only trimmed
 * to a number's shape as it goes; the value is read when the field loses focus.
 */
#include "item_quantity_selector_double.h"

#include "common_widgets/pos_icon.h"
#include "utils/double_extensions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>

namespace brelvo {

ItemQuantitySelectorDouble::ItemQuantitySelectorDouble(double initialQuantity, double upperBound,
                                                       std::function<void(double)> onChanged, bool readOnly,
                                                       QWidget* parent)
    : QFrame(parent),
      m_quantity(initialQuantity),
      m_upperBound(upperBound),
      m_onChanged(std::move(onChanged)),
      m_readOnly(readOnly),
      m_minus(new QToolButton(this)),
      m_field(new QLineEdit(this)),
      m_plus(new QToolButton(this))
{
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    m_minus->setObjectName(QStringLiteral("decrement"));
    m_minus->setIcon(posIcon(PosIcon::remove));
    m_minus->setToolTip(QStringLiteral("One less"));
    m_plus->setObjectName(QStringLiteral("increment"));
    m_plus->setIcon(posIcon(PosIcon::add));
    m_plus->setToolTip(QStringLiteral("One more"));
    for (QToolButton* step : {m_minus, m_plus}) {
        step->setIconSize(QSize(24, 24));
        step->setMinimumSize(48, 48);   // a thumb's target
    }
    m_field->setObjectName(QStringLiteral("quantity"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setReadOnly(readOnly);
    m_field->setText(quantityAsString(m_quantity));
    m_field->installEventFilter(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_minus);
    row->addWidget(m_field, 1);
    row->addWidget(m_plus);

    connect(m_minus, &QToolButton::clicked, this, [this] { adjustQuantity(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { adjustQuantity(1); });
    // `textEdited` fires for the user's typing but not for `setText`, so the corrections made in
    // `keepTypedPrefix` do not call it again.
    connect(m_field, &QLineEdit::textEdited, this, &ItemQuantitySelectorDouble::keepTypedPrefix);
    updateButtons();
}

bool ItemQuantitySelectorDouble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::MouseButtonRelease)
            m_field->selectAll();   // after the press has placed the cursor
        else if (event->type() == QEvent::FocusOut)
            takeTypedText();
    }
    return QFrame::eventFilter(watched, event);
}

// The lower limit rests on the minus button being enabled only above 1: from 1.5 a step down gives
// ceil(0.5) = 1, never less.
void ItemQuantitySelectorDouble::adjustQuantity(int step)
{
    if (m_readOnly)
        return;
    // Off a fraction, a step lands on the whole number on the side it goes to: 2.5 gives 2 or 3.
    m_quantity = step > 0 ? std::floor(m_quantity + step) : std::ceil(m_quantity + step);
    if (m_onChanged)
        m_onChanged(m_quantity);
    m_field->setText(quantityAsString(m_quantity));
    updateButtons();
}

// Keeps the longest start of the text that fits: "12.3456" becomes "12.345" and "1.2.3" becomes
// "1.2". The pattern also matches nothing at all, so "abc" leaves an empty field. `setText` sends
// the cursor to the end, hence its position is put back, capped at the new length.
void ItemQuantitySelectorDouble::keepTypedPrefix(const QString& text)
{
    static const QRegularExpression allowed(QStringLiteral("^\\d*[.,]?\\d{0,3}"));
    const QString kept = allowed.match(text).captured(0);
    if (kept != text) {
        const int cursor = std::min<int>(m_field->cursorPosition(), kept.size());
        m_field->setText(kept);
        m_field->setCursorPosition(cursor);
    }
}

void ItemQuantitySelectorDouble::takeTypedText()
{
    if (m_readOnly)
        return;
    QString text = m_field->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double typed = text.toDouble(&ok);
    // An empty field or a lone separator is no number and leaves the quantity as it was, without a
    // callback. A readable number calls back even when it equals the old one.
    if (!ok)
        return;
    m_quantity = typed;
    if (m_onChanged)
        m_onChanged(m_quantity);
    updateButtons();
}

// A typed amount may lie outside the range: 0.5 disables minus, and one above the upper bound
// disables plus while minus still works down.
void ItemQuantitySelectorDouble::updateButtons()
{
    m_minus->setEnabled(m_quantity > 1);
    m_plus->setEnabled(m_quantity < m_upperBound);
}

}  // namespace brelvo
