/*
 * Turns a history event into the texts, glyph and tone of one row, and draws that row by hand in
 * fixed columns. ActivityRowData::of picks the account or the loyalty branch, then adds the note
 * and the time; the widget only keeps the result and paints it. A tap callback is optional, and
 * without it the row takes neither presses nor keyboard focus.
 */
#include "features/customers/ui/widgets/activity_row.h"

#include "common_widgets/pos_tokens_context.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kRowHeight = 48;
constexpr int kGlyphSize = 20;
constexpr int kGap = 8;

// The sign comes from the entry's type and not from its amount: a debit stored as 12 or as -12
// shows the same "-" text. An entry without a type counts as a credit, and one without an amount
// as zero.
ActivityRowData accountData(const CustomerTransaction& entry, const CurrencyFormatter& money)
{
    const double amount = entry.amount.value_or(0);
    ActivityRowData data{.trailing = money.format(entry.balance)};
    switch (entry.type.value_or(TransactionType::credit)) {
    case TransactionType::credit:
        data.glyph = PosIcon::payments;
        data.tone = TextTone::statusPass;
        data.amount = QStringLiteral("+") + money.format(std::abs(amount));
        data.label = QStringLiteral("Account · payment");
        break;
    case TransactionType::debit:
        data.glyph = PosIcon::payments;
        data.tone = TextTone::statusActionRequired;
        data.amount = QStringLiteral("-") + money.format(std::abs(amount));
        data.label = QStringLiteral("Account · sale");
        break;
    case TransactionType::override:
        data.glyph = PosIcon::tune;
        data.tone = TextTone::muted;
        // An override shows the balance it led to, so amount and trailing text carry the same
        // figure.
        data.amount = QStringLiteral("=") + money.format(entry.balance);
        data.label = QStringLiteral("Account · balance override");
        break;
    }
    return data;
}

// Leaves the trailing text empty. Without a program the label falls back to "Loyalty".
ActivityRowData loyaltyData(const LoyaltyTransaction& entry, const std::optional<LoyaltyProgram>& program)
{
    const QString name = program ? program->name : QStringLiteral("Loyalty");
    ActivityRowData data;
    switch (entry.type) {
    case LoyaltyEventType::earn:
        data.glyph = PosIcon::addCircleOutline;
        data.tone = TextTone::statusPass;
        data.amount = QStringLiteral("+") + QString::number(std::abs(entry.delta));
        data.label = name + QStringLiteral(" · earned");
        break;
    case LoyaltyEventType::redeem:
        data.glyph = PosIcon::giftCard;
        data.tone = TextTone::statusActionRequired;
        data.amount = QStringLiteral("-") + QString::number(std::abs(entry.delta));
        data.label = name + QStringLiteral(" · reward redeemed");
        break;
    case LoyaltyEventType::override_:
        data.glyph = PosIcon::edit;
        data.tone = TextTone::muted;
        // Unlike the two cases above, the number keeps its own sign here, so a delta of -2 reads
        // "=-2".
        data.amount = QStringLiteral("=") + QString::number(entry.delta);
        data.label = name + QStringLiteral(" · stamps adjusted");
        break;
    }
    return data;
}

}  // namespace

QString activityTimeText(const QDateTime& at)
{
    QString text = formatDate(at, QStringLiteral("dd MMM h:mma"));
    // The replacement is case-sensitive, so a month such as "Mar" is left alone while "3:07PM"
    // becomes "3:07pm".
    text.replace(QStringLiteral("AM"), QStringLiteral("am"));
    text.replace(QStringLiteral("PM"), QStringLiteral("pm"));
    return text;
}

ActivityRowData ActivityRowData::of(const ActivityEvent& event, const CurrencyFormatter& money)
{
    ActivityRowData data;
    QString note;
    // An account event without its transaction falls through to the loyalty test. If neither is
    // present, the row keeps its default glyph and tone and shows only the time.
    if (event.source == ActivitySource::account && event.accountTransaction) {
        data = accountData(*event.accountTransaction, money);
        note = event.accountTransaction->note;
    } else if (event.loyaltyTransaction) {
        data = loyaltyData(*event.loyaltyTransaction, event.program);
        note = event.loyaltyTransaction->note.value_or(QString());
    }
    if (!note.isEmpty())
        data.label += QStringLiteral(" · ") + note;
    data.time = activityTimeText(event.at);
    return data;
}

ActivityRow::ActivityRow(ActivityRowData data, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("activity-row"));
    setAccessibleName(m_data.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        // Focus comes by the Tab key and not by clicking, so a mouse tap does not leave the row
        // shaded as focused.
        setFocusPolicy(Qt::TabFocus);
    }
}

void ActivityRow::setData(ActivityRowData data)
{
    if (data == m_data)
        return;
    m_data = std::move(data);
    setAccessibleName(m_data.label);
    // A repaint is enough: the size hints are built from constants and do not depend on the data.
    update();
}

QSize ActivityRow::sizeHint() const
{
    // Makes 468 wide: 268 for the glyph and fixed columns, 160 for the label, and 40 that covers
    // four gaps plus the 4 pixel margin at each end.
    return {kGlyphSize + kTimeWidth + kAmountWidth + kTrailingWidth + 160 + 5 * kGap, kRowHeight};
}

QSize ActivityRow::minimumSizeHint() const
{
    return {kGlyphSize + kTimeWidth + kAmountWidth + kTrailingWidth + 4 * kGap, kRowHeight};
}

void ActivityRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& tokens = PosTokensContext::of(this);
    if (m_pressed || hasFocus()) {
        QColor shade = tokens.ink;
        shade.setAlphaF(0.06);
        painter.fillRect(rect(), shade);
    }
    const QColor rowColour = colourOf(m_data.tone, tokens);
    const int middle = height() / 2;
    int x = 4;
    paintPosIcon(painter, m_data.glyph, QRectF(x, middle - kGlyphSize / 2.0, kGlyphSize, kGlyphSize), rowColour);
    x += kGlyphSize + kGap;

    // Measures with the same font it draws with, so a text too long for its column ends in an
    // ellipsis instead of running into the next one.
    const auto draw = [&](const QString& text, int left, int width, Qt::Alignment align, TextRole role,
                          std::optional<QFont::Weight> weight, const QColor& colour) {
        const QFont font = textFont(role, this->font(), weight);
        painter.setFont(font);
        painter.setPen(colour);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
        painter.drawText(QRect(left, 0, width, height()), int(align | Qt::AlignVCenter), shown);
    };
    draw(m_data.time, x, kTimeWidth, Qt::AlignLeft, TextRole::bodySmall, std::nullopt, colourOf(TextTone::muted, tokens));
    x += kTimeWidth + kGap;
    // The amount and trailing columns are placed from the right edge, and the label gets what is
    // left between them and the time.
    const int trailingLeft = width() - 4 - kTrailingWidth;
    const int amountLeft = trailingLeft - kGap - kAmountWidth;
    // At width 468 the amount starts at 300 and the label at 132, leaving 300 - 8 - 132 = 160. At
    // the minimum of 300 the sum is -8, which is held at zero.
    draw(m_data.label, x, std::max(0, amountLeft - kGap - x), Qt::AlignLeft, TextRole::bodyMedium, std::nullopt,
         colourOf(TextTone::ink, tokens));
    draw(m_data.amount, amountLeft, kAmountWidth, Qt::AlignRight, TextRole::bodyMedium, QFont::DemiBold, rowColour);
    draw(m_data.trailing, trailingLeft, kTrailingWidth, Qt::AlignRight, TextRole::bodyMedium, QFont::Bold,
         colourOf(TextTone::ink, tokens));
}

void ActivityRow::mousePressEvent(QMouseEvent* event)
{
    if (!m_onTap || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void ActivityRow::mouseReleaseEvent(QMouseEvent* event)
{
    // m_pressed is set only when there is a callback, so m_onTap can be called below without
    // another test.
    if (!m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // Letting go outside the row cancels the tap. The callback comes last, after the state is
    // reset, so nothing here touches the row if the callback removes it.
    if (rect().contains(event->position().toPoint()))
        m_onTap();
}

void ActivityRow::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace brelvo
