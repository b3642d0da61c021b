/*
 * Reduces an order to ready-made strings, tones and icons, then measures and paints list rows from
 * that record. OrderRowLook::of does the formatting, the model holds the results, and the delegate
 * fetches them by row number through record() instead of through item roles. sizeHint and paint
 * stack the same lines with the same fonts and gaps, so a line added to one must be added to the
 * other, or rows will clip or leave holes.
 */
#include "features/pos/ui/orders/order_rows.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/pos/model/fulfilment_text.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brelvo {

namespace {

// Taken off both the top and the bottom of a row, so neighbouring cards stand about 8 apart.
constexpr int kRowGapY = 4;       // between cards
constexpr int kRowPad = 12;       // inside a card
constexpr int kRowAvatarGap = 12;
constexpr int kRowLineGap = 2;

// A timestamp that fails to parse is shown as it came, so one bad order can't stop the list from
// building.
QString rowTime(const Cart& order, const QTimeZone& zone)
{
    try {
        return formatDate(DateTimeTz::parseToLocal(order.timestamp, zone), QStringLiteral("h:mm a")).toLower();
    } catch (const std::exception&) {
        return order.timestamp;
    }
}

// Normal means "keep the role's own weight", so this can't force a heavier role back to normal.
// Without a widget the role is applied to a default QFont.
QFont rowFont(const QWidget* context, TextRole role, QFont::Weight weight = QFont::Normal)
{
    QFont font = textFont(role, context ? context->font() : QFont());
    if (weight != QFont::Normal)
        font.setWeight(weight);
    return font;
}

}  // namespace

OrderRowLook OrderRowLook::of(const Cart& order, const CurrencyFormatter& money, const QTimeZone& zone)
{
    OrderRowLook look{.order = order};
    // Trimming first lets a name made only of spaces fall through to the title chosen by source.
    const QString customer = order.customer.value_or(QString()).trimmed();
    look.title = !customer.isEmpty()                      ? customer
                 : order.source == OrderSource::online ? QStringLiteral("Online order")
                                                       : QStringLiteral("Walk-in sale");
    look.total = money.format(order.totalSale());
    look.when = rowTime(order, zone);
    // An order without items shows the time alone, with no dangling separator.
    if (!order.items.isEmpty())
        look.when += QStringLiteral(" \u00b7 ") + order.itemSummary();
    look.fulfilment = fulfilmentOneLine(order, zone);
    const double balance = order.totalBalance();
    // The sign picks the word and the amount is shown unsigned: 12.5 gives "Owing", -3 gives
    // "Refund" with 3. At zero the field stays unset and the row is one line shorter.
    if (balance > 0)
        look.balance = QStringLiteral("Owing ") + money.format(balance);
    else if (balance < 0)
        look.balance = QStringLiteral("Refund ") + money.format(std::fabs(balance));
    look.refund = balance < 0;
    look.badge = orderBadgeFor(order);
    look.avatarTone = look.badge ? look.badge->tone : StatusTone::pass;
    look.channel = orderChannelIcon(order);
    return look;
}

QVariant OrderRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OrderRowLook& row = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.title;
    case Qt::UserRole: return index.row();
    default: return {};
    }
}

void paintOrderAvatar(QPainter& painter, const QRectF& box, StatusTone tone, PosIcon channel, bool online,
                      const QWidget* context)
{
    const QColor ink = resolveStatusTone(tone, context)->ink;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor wash = ink;
    // Only the wash is translucent; the icon below is drawn in the full ink.
    wash.setAlphaF(0.15);
    painter.setBrush(wash);
    painter.drawEllipse(box);
    // The icon scales with the circle: a box 40 wide gets an icon of 22, starting 11 left of and
    // above the centre.
    const double icon = box.width() * 22.0 / 40.0;
    paintPosIcon(painter, channel, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), ink);
    if (online) {
        // The globe's disc sticks out past the circle's lower right by 1.
        constexpr double globe = 14;
        constexpr double padding = 1.5;
        // 14 plus 1.5 on each side makes a disc of 17. On a box from 0 to 40 it runs from 24 to
        // 41.
        const double disc = globe + 2 * padding;
        const QRectF badge(box.right() + 1 - disc, box.bottom() + 1 - disc, disc, disc);
        const PosTokens& tokens = PosTokensContext::of(context);
        // The disc is filled with the card's surface colour first, so the globe reads clearly
        // against the wash and icon beneath it.
        painter.setBrush(tokens.surface);
        painter.drawEllipse(badge);
        paintPosIcon(painter, PosIcon::globe, badge.adjusted(padding, padding, -padding, -padding), tokens.accent);
    }
    painter.restore();
}

QSize OrderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must use an OrderRowsModel directly, since a proxy model in
    // between would make it invalid. paint relies on the same.
    const auto* model = static_cast<const OrderRowsModel*>(index.model());
    const OrderRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const int title = QFontMetrics(rowFont(context, TextRole::titleMedium, QFont::Bold)).height();
    const int small = QFontMetrics(rowFont(context, TextRole::bodyMedium)).height();
    int lines = title + kRowLineGap + small;
    if (row.fulfilment)
        lines += kRowLineGap + small;
    if (row.balance)
        lines += kRowLineGap + QFontMetrics(rowFont(context, TextRole::bodyMedium, QFont::Bold)).height();
    // A row with little text is still as tall as the avatar, and the extra 2 leaves room for the
    // globe that hangs 1 below the circle.
    int content = std::max(lines, 2 * OrderAvatar::radius + 2);
    // The badge column stands beside the text lines, so the taller of the two counts, not their
    // sum.
    if (row.badge)   // the badge sits under the total
        content = std::max(content, title + kRowLineGap
                                        + StatusPill::sizeFor(row.badge->label, context ? context->font() : QFont()).height());
    // Padding and gap count at top and bottom, which adds 2 * 12 + 2 * 4 = 32 to the content.
    return {option.rect.width(), content + 2 * kRowPad + 2 * kRowGapY};
}

void OrderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const OrderRowsModel*>(index.model());
    const OrderRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The half pixel centres the 1 wide border on whole pixels, which keeps it sharp and inside
    // the row.
    const QRectF card = QRectF(option.rect).adjusted(0.5, kRowGapY + 0.5, -0.5, -kRowGapY - 0.5);
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->setPen(QPen(tokens.rule, 1));
    painter->setBrush(hovered ? tokens.well : tokens.surface);
    painter->drawRoundedRect(card, cardRadius, cardRadius);

    const QRectF inner = card.adjusted(kRowPad, kRowPad, -kRowPad, -kRowPad);
    const QRectF avatar(inner.left(), inner.top(), 2 * OrderAvatar::radius, 2 * OrderAvatar::radius);
    paintOrderAvatar(*painter, avatar, row.avatarTone, row.channel, row.order.source == OrderSource::online, context);

    // Every total ends on the card's right edge, badge or none; the badge sits under it.
    const QFont titleFont = rowFont(context, TextRole::titleMedium, QFont::Bold);
    const QFontMetrics titleMetrics(titleFont);
    double right = inner.right();
    if (row.badge) {
        const QSize pill = StatusPill::sizeFor(row.badge->label, context ? context->font() : QFont());
        const QRectF box(inner.right() - pill.width(), inner.top() + titleMetrics.height() + kRowLineGap, pill.width(),
                         pill.height());
        StatusPill::paint(*painter, box, *resolveStatusTone(row.badge->tone, context), row.badge->label,
                          context ? context->font() : QFont(), recipeOf(row.badge->tone).icon, row.badge->icon);
        // Only the lines below the title stop short of the badge. With the inner edge at 300 and a
        // pill 60 wide, they end at 228.
        right = box.left() - kRowAvatarGap;
    }

    const double left = avatar.right() + kRowAvatarGap;
    double y = inner.top();
    painter->setFont(titleFont);
    painter->setPen(tokens.ink);
    const int totalWidth = titleMetrics.horizontalAdvance(row.total);
    const QRectF totalBox(inner.right() - totalWidth, y, totalWidth, titleMetrics.height());
    painter->drawText(totalBox, Qt::AlignRight | Qt::AlignVCenter, row.total);
    // The total is measured first and the title gets what remains, so a long name is elided and
    // the amount stays whole. A total starting at 250 with text from 60 leaves 182.
    const double titleWidth = std::max(0.0, totalBox.left() - 8 - left);
    painter->drawText(QRectF(left, y, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, int(titleWidth)));
    y += titleMetrics.height() + kRowLineGap;

    const QFont smallFont = rowFont(context, TextRole::bodyMedium);
    const QFontMetrics smallMetrics(smallFont);
    painter->setFont(smallFont);
    painter->setPen(tokens.inkMuted);
    const double width = std::max(0.0, right - left);
    // The time line is always present, while an unset fulfilment is skipped without moving y, just
    // as sizeHint counts it.
    for (const std::optional<QString>& line : {std::optional(row.when), row.fulfilment}) {
        if (!line)
            continue;
        painter->drawText(QRectF(left, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(*line, Qt::ElideRight, int(width)));
        y += smallMetrics.height() + kRowLineGap;
    }
    if (row.balance) {
        const QFont bold = rowFont(context, TextRole::bodyMedium, QFont::Bold);
        painter->setFont(bold);
        painter->setPen(row.refund ? tokens.success : tokens.danger);
        painter->drawText(QRectF(left, y, width, QFontMetrics(bold).height()), Qt::AlignLeft | Qt::AlignVCenter,
                          *row.balance);
    }
    painter->restore();
}

}  // namespace brelvo
