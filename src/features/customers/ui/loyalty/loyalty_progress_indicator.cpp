/*
 * Reduces a customer's stamps, threshold and enrolment to one look in the constructor, then
 * measures and paints from that look alone. The count and marker claim their width first through
 * trailingWidth(), and the pips or bar get what is left. The size functions and paintEvent repeat
 * the same width and row arithmetic, so a change to one needs the same change in the others, or
 * wrapped pips will not fit the height the layout was asked for.
 */
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kLoyaltyPip = 10;
constexpr int kLoyaltyPipGap = 4;
constexpr int kLoyaltyBarHeight = 6;
constexpr int kLoyaltyMarker = 16;
constexpr int kLoyaltyGap = 8;
constexpr int kLoyaltyMaxPips = 12;

QFont loyaltyCountFont(const QFont& base)
{
    return textFont(TextRole::labelSmall, base, QFont::DemiBold);
}

}  // namespace

// An opted-out card returns before the rest is worked out, so its label, pips and marker keep
// their defaults. For 7 stamps of 10 this gives ten pips, seven of them filled, and "7/10" with no
// marker.
LoyaltyProgressLook LoyaltyProgressLook::of(int stamps, int threshold, bool enrolled)
{
    LoyaltyProgressLook look;
    if (!enrolled) {
        look.optedOut = true;
        return look;
    }
    // A threshold of zero or less gets neither pips nor a division: it falls to the bar with its
    // fraction left at 0.
    look.pips = threshold >= 1 && threshold <= kLoyaltyMaxPips;
    if (look.pips) {
        look.pipCount = threshold;
        // Fill is held within the card while the label keeps the raw count: 12 stamps of 10 fill
        // ten pips and read "12/10".
        look.filledPips = std::min(std::max(stamps, 0), threshold);
    } else if (threshold > 0) {
        // The cast keeps the division from truncating: 15 of 20 gives 0.75 rather than 0.
        look.barFraction = std::clamp(double(stamps) / threshold, 0.0, 1.0);
    }
    look.countLabel = QString::number(stamps) + QLatin1Char('/') + QString::number(threshold);
    look.countWarns = threshold >= 1 && stamps >= threshold;
    if (threshold > 0 && stamps >= threshold)
        look.marker = PosIcon::giftCard;
    else if (threshold > 0 && stamps == threshold - 1)
        look.marker = PosIcon::star;
    return look;
}

LoyaltyProgressIndicator::LoyaltyProgressIndicator(int stamps, int threshold, bool enrolled, QWidget* parent)
    : QWidget(parent), m_look(LoyaltyProgressLook::of(stamps, threshold, enrolled))
{
    setObjectName(QStringLiteral("loyaltyProgress"));
    setAccessibleName(m_look.optedOut ? QStringLiteral("Not enrolled")
                                      : QStringLiteral("%1 stamps").arg(m_look.countLabel));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Can be fixed here because hasHeightForWidth() depends on m_look, which is not changed after
    // construction.
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
}

int LoyaltyProgressIndicator::trailingWidth() const
{
    const QFontMetrics metrics(loyaltyCountFont(font()));
    int width = kLoyaltyGap + metrics.horizontalAdvance(m_look.countLabel);
    if (m_look.marker)
        width += 4 + kLoyaltyMarker;
    return width;
}

int LoyaltyProgressIndicator::pipRows(int trackWidth) const
{
    // The last pip in a row has no gap after it, so one gap is added to the width before dividing:
    // 52 pixels hold (52 + 4) / 14 = 4 pips.
    const int perRow = std::max(1, (trackWidth + kLoyaltyPipGap) / (kLoyaltyPip + kLoyaltyPipGap));
    // Rounds up, so ten pips at four per row take (10 + 3) / 4 = 3 rows.
    return std::max(1, (m_look.pipCount + perRow - 1) / perRow);
}

QSize LoyaltyProgressIndicator::sizeHint() const
{
    if (m_look.optedOut)
        return QFontMetrics(textFont(TextRole::labelSmall, font())).size(0, QStringLiteral("—"));
    // All pips on one row, without a trailing gap: ten take 10 * 14 - 4 = 136 pixels. A bar has no
    // natural length and asks for 120.
    const int track = m_look.pips ? m_look.pipCount * (kLoyaltyPip + kLoyaltyPipGap) - kLoyaltyPipGap : 120;
    return {track + trailingWidth(), std::max(kLoyaltyMarker, QFontMetrics(loyaltyCountFont(font())).height())};
}

QSize LoyaltyProgressIndicator::minimumSizeHint() const
{
    if (m_look.optedOut)
        return sizeHint();
    // One pip is the narrowest track; a short card then stacks its pips in a single column.
    return {kLoyaltyPip + trailingWidth(), sizeHint().height()};
}

int LoyaltyProgressIndicator::heightForWidth(int width) const
{
    // Same track width as in paintEvent. Three rows need 3 * 10 + 2 * 4 = 38 pixels.
    const int rows = pipRows(std::max(kLoyaltyPip, width - trailingWidth()));
    return std::max(sizeHint().height(), rows * kLoyaltyPip + (rows - 1) * kLoyaltyPipGap);
}

void LoyaltyProgressIndicator::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look.optedOut) {
        painter.setFont(textFont(TextRole::labelSmall, font()));
        painter.setPen(tokens.inkMuted);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
        return;
    }
    const int trackWidth = std::max(kLoyaltyPip, width() - trailingWidth());
    if (m_look.pips) {
        // Must match the figure inside pipRows(), or pips would be drawn in more rows than were
        // counted for centring.
        const int perRow = std::max(1, (trackWidth + kLoyaltyPipGap) / (kLoyaltyPip + kLoyaltyPipGap));
        const int rows = pipRows(trackWidth);
        const int top = (height() - (rows * kLoyaltyPip + (rows - 1) * kLoyaltyPipGap)) / 2;
        for (int pip = 0; pip < m_look.pipCount; ++pip) {
            // The inset is half the 1.5 pen width, which keeps the outline inside the pip's 10
            // pixel cell.
            const QRectF box((pip % perRow) * (kLoyaltyPip + kLoyaltyPipGap) + 0.75,
                             top + (pip / perRow) * (kLoyaltyPip + kLoyaltyPipGap) + 0.75, kLoyaltyPip - 1.5,
                             kLoyaltyPip - 1.5);
            const bool filled = pip < m_look.filledPips;
            painter.setPen(QPen(filled ? kStampColour : tokens.inkMuted, 1.5));
            painter.setBrush(filled ? QBrush(kStampColour) : Qt::NoBrush);
            painter.drawEllipse(box);
        }
    } else {
        const QRectF bar(0, (height() - kLoyaltyBarHeight) / 2.0, trackWidth, kLoyaltyBarHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.well);
        painter.drawRoundedRect(bar, kLoyaltyBarHeight / 2.0, kLoyaltyBarHeight / 2.0);
        if (m_look.barFraction > 0) {
            painter.setBrush(kStampColour);
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * m_look.barFraction, bar.height()),
                                    kLoyaltyBarHeight / 2.0, kLoyaltyBarHeight / 2.0);
        }
    }
    const QFont countFont = loyaltyCountFont(font());
    const int labelLeft = trackWidth + kLoyaltyGap;
    const int labelWidth = QFontMetrics(countFont).horizontalAdvance(m_look.countLabel);
    painter.setFont(countFont);
    painter.setPen(m_look.countWarns ? tokens.warn : tokens.ink);
    painter.drawText(QRect(labelLeft, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_look.countLabel);
    if (m_look.marker)
        paintPosIcon(painter, *m_look.marker,
                     QRectF(labelLeft + labelWidth + 4, (height() - kLoyaltyMarker) / 2.0, kLoyaltyMarker, kLoyaltyMarker),
                     tokens.warn);
}

}  // namespace brelvo
