/*
 * Turns typed or pasted figures into clean count text and adds up a cash drawer from a list of
 * denominations. The form builds one row per denomination, and an edit in a row reaches the redraw
 * through the field's textChanged signal, which recomputes the row values and the total. Amounts
 * are multiplied and summed as whole cents, so binary fractions do not build up across rows. The
 * rows are fixed at construction; later code reads or clears their fields but does not add or
 * remove any.
 */
#include "features/settings/ui/registers/cash_count_form.h"

#include "core/session/current_site.h"
#include "core/theme/text_role.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace brelvo {

namespace {

// Rounds to the nearest cent, where a plain cast would cut down: 0.29 * 100 is 28.999999999999996
// in a double and must become 29. It also serves as the equality test for denominations, which are
// doubles.
qint64 countCents(double value)
{
    return std::llround(value * 100);
}

}  // namespace

QString filteredCountText(const QString& text, CountInputMode mode)
{
    if (mode == CountInputMode::wholeNumber) {
        QString digits;
        // QChar::isDigit accepts digits of other scripts too, so the code point limit keeps 0 to 9
        // alone. "1a2" becomes "12".
        for (const QChar c : text)
            if (c.isDigit() && c.unicode() < 128)
                digits.append(c);
        return digits;
    }
    // Each part is optional, so the pattern matches any text, if only with an empty result.
    // "12,345" gives "12,34", ".5" stays as it is, and "abc" gives nothing.
    static const QRegularExpression leading(QStringLiteral("^[0-9]*[.,]?[0-9]{0,2}"));
    return leading.match(text).captured(0);
}

CountInputField::CountInputField(int width, CountInputMode mode, QString hint, std::function<void()> onTap,
                                 Qt::Alignment alignment, QWidget* parent)
    : QLineEdit(parent), m_mode(mode), m_onTap(std::move(onTap))
{
    setFixedSize(width, kHeight);
    setAlignment(alignment);
    setPlaceholderText(hint);
    setInputMethodHints(mode == CountInputMode::money ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // Typed and pasted text alike; a programmatic setText is the owner's own.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = filteredCountText(text, m_mode);
        if (kept != text) {
            // setText puts the cursor at the end, so the position is taken first and cut to the
            // shorter text. Since setText does not emit textEdited, this handler does not call
            // itself.
            const int cursor = std::min(cursorPosition(), static_cast<int>(kept.size()));
            setText(kept);
            setCursorPosition(cursor);
        }
    });
}

void CountInputField::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the field handles the press as usual before the callback runs.
    QLineEdit::mousePressEvent(event);
    if (m_onTap && event->button() == Qt::LeftButton)
        m_onTap();
}

QList<double> siteCashUnits(ProviderContainer& container)
{
    // There are two ways to have no site: a null pointer when there is no value to read, and an
    // empty optional inside a value. Both give an empty list, for which the form shows just the
    // total line.
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    if (!site || !*site)
        return {};
    return (*site)->cashUnits;
}

CashCountForm::CashCountForm(QList<double> denominations, const CashCounts& start, QWidget* parent)
    : QWidget(parent), m_total(new QLabel)
{
    setObjectName(QStringLiteral("cash-count-form"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const double denomination : denominations) {
        auto* field = new CountInputField(60, CountInputMode::wholeNumber);
        field->setObjectName(QStringLiteral("count-") + moneyText(denomination));
        // Units are matched by cents, not by comparing doubles. A unit in `start` without a
        // matching denomination gets no row, and if a unit occurs twice the later count stays.
        for (const auto& [unit, count] : start)
            if (countCents(unit) == countCents(denomination))
                field->setText(QString::number(count));
        auto* value = new QLabel;
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(new QLabel(moneyText(denomination)), row, 0, Qt::AlignRight);
        grid->addWidget(new QLabel(QStringLiteral("x")), row, 1);
        grid->addWidget(field, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("=")), row, 3);
        grid->addWidget(value, row, 4);
        m_lines.append(Line{denomination, field, value});
        // Connected after the starting count is set, so filling the rows causes no redraws. The
        // single call at the end of the constructor draws them all.
        connect(field, &QLineEdit::textChanged, this, &CashCountForm::redraw);
        ++row;
    }
    auto* totalTitle = new QLabel(QStringLiteral("TOTAL Cash drawer"));
    setTextRole(totalTitle, TextRole::titleMedium, TextTone::ink);
    auto* clear = new QPushButton(QStringLiteral("(clear all)"));
    clear->setObjectName(QStringLiteral("clear-all"));
    clear->setProperty("variant", "text");
    clear->setMinimumHeight(48);
    connect(clear, &QPushButton::clicked, this, &CashCountForm::clearAll);
    setTextRole(m_total, TextRole::titleMedium, TextTone::ink);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(totalTitle, row, 0, 1, 2);
    grid->addWidget(clear, row, 2, 1, 2);
    grid->addWidget(m_total, row, 4);
    grid->setColumnStretch(4, 1);
    redraw();
}

CashCounts CashCountForm::cashCounts() const
{
    CashCounts counts;
    for (const Line& line : m_lines) {
        bool ok = false;
        const qint64 count = line.field->text().toLongLong(&ok);
        // Empty text does not convert and is left out, while a typed 0 is kept as a count of zero.
        if (ok)
            counts.append({line.denomination, count});
    }
    return counts;
}

double CashCountForm::total() const
{
    qint64 sum = 0;
    // Text that does not convert counts as 0 here. Three of 0.05 and two of 20 give 15 + 4000 =
    // 4015 cents, returned as 40.15.
    for (const Line& line : m_lines)
        sum += countCents(line.denomination) * line.field->text().toLongLong();
    return static_cast<double>(sum) / 100;
}

CountInputField* CashCountForm::field(double denomination) const
{
    for (const Line& line : m_lines)
        if (countCents(line.denomination) == countCents(denomination))
            return line.field;
    return nullptr;
}

void CashCountForm::clearAll()
{
    // No redraw call is needed: clearing a field that held text emits textChanged, which is
    // connected to it.
    for (const Line& line : m_lines)
        line.field->clear();
}

void CashCountForm::redraw()
{
    for (const Line& line : m_lines)
        line.value->setText(moneyText(static_cast<double>(countCents(line.denomination) * line.field->text().toLongLong()) / 100));
    m_total->setText(moneyText(total()));
}

}  // namespace brelvo
