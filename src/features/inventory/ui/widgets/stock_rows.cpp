/*
 * Paints stock rows from plain records and turns mouse input on them into row taps, icon taps and
 * swipes. The delegate reads whole records straight from the model instead of asking for roles, so
 * it works only on a view that shows a StockRowsModel directly. During a drag the list keeps the
 * swiped key and offset, asks for a repaint, and the delegate reads both back to draw the shifted
 * row. Handlers receive copied keys, never records, because a handler may replace the rows while
 * it runs.
 */
#include "features/inventory/ui/widgets/stock_rows.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace brelvo {

namespace {

// Logical pixels, shared by painting, the size hint and the icon's hit area: changing the side,
// icon or gap also moves where an icon tap lands.
constexpr int kStockRowSide = 16;
constexpr int kStockRowGap = 12;
constexpr int kStockRowLineGap = 2;
constexpr int kStockRowPadding = 10;
constexpr int kStockRowChevron = 20;
constexpr int kStockRowIcon = 24;
constexpr int kStockRowMinHeight = 56;
constexpr int kStockRowHeadingHeight = 36;

QFont stockRowFont(const QWidget* context, TextRole role, bool bold = false)
{
    return textFont(role, context ? context->font() : QFont(), bold ? std::optional(QFont::DemiBold) : std::nullopt);
}

// Measures each piece in the font it will be drawn in; the painter below steps by the same
// advances, which is what makes the line end exactly at its right edge.
int stockRowPiecesWidth(const QList<RowText>& pieces, const QFont& plain, const QFont& bold)
{
    int width = 0;
    for (const RowText& piece : pieces)
        width += QFontMetrics(piece.bold ? bold : plain).horizontalAdvance(piece.text);
    return width;
}

// Right-aligned at `right`; returns the left edge.
int paintStockRowPieces(QPainter& painter, const QList<RowText>& pieces, int right, int top, int height, const QFont& plain,
                const QFont& bold, const PosTokens& tokens)
{
    // With right at 300 and pieces 40 and 25 wide, drawing starts at 235, the second piece at 275,
    // and 235 is returned as the limit for the text on the left.
    int x = right - stockRowPiecesWidth(pieces, plain, bold);
    const int left = x;
    for (const RowText& piece : pieces) {
        const QFont& font = piece.bold ? bold : plain;
        const int width = QFontMetrics(font).horizontalAdvance(piece.text);
        painter.setFont(font);
        painter.setPen(colourOf(piece.tone, tokens));
        // The rectangle has one spare pixel so that a glyph at the edge is not clipped; x still
        // moves on by the bare width, so the pieces stay joined.
        painter.drawText(QRect(x, top, width + 1, height), Qt::AlignLeft | Qt::AlignVCenter, piece.text);
        x += width;
    }
    return left;
}

// Returns the lines joined by newlines, and the delegate counts those newlines to find the height
// of the block.
QString stockRowElidedLines(const QString& text, const QFont& font, int width, int lines)
{
    if (text.contains(QLatin1Char('\n'))) {
        // Lines given by the caller: each cut to the width, at most `lines` of them.
        QStringList given = text.split(QLatin1Char('\n'));
        given = given.mid(0, std::max(1, lines));
        for (QString& line : given)
            line = QFontMetrics(font).elidedText(line, Qt::ElideRight, width);
        return given.join(QLatin1Char('\n'));
    }
    if (lines <= 1)
        return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    // Word-wrapped into at most `lines`, the last cut.
    QStringList out;
    QString rest = text;
    const QFontMetrics metrics(font);
    // Only the lines before the last are wrapped here. For "Milk and cream" in two lines where
    // "Milk and" just fits, cut goes from 14 to the blank at 8, and "cream" is left for the last
    // line.
    while (!rest.isEmpty() && out.size() < lines - 1) {
        int cut = int(rest.size());
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > width) {
            // The search starts one before the cut, so each pass gets shorter and the loop ends. A
            // word with no blank before the cut loses one character at a time until it fits.
            const int space = int(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
            cut = space > 0 ? space : cut - 1;
        }
        // Not even one character fits: stop here and leave the rest to the elided line, instead of
        // adding blank lines.
        if (cut <= 0)
            break;
        out.append(rest.left(cut));
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty())
        out.append(metrics.elidedText(rest, Qt::ElideRight, width));
    return out.join(QLatin1Char('\n'));
}

}  // namespace

QColor colourOf(RowTone tone, const PosTokens& tokens)
{
    // There is no default case, so a compiler that checks enums can point out a tone added without
    // a colour. The return after the switch covers values outside the enum.
    switch (tone) {
    case RowTone::ink: return tokens.ink;
    case RowTone::muted: return tokens.inkMuted;
    case RowTone::danger: return tokens.danger;
    case RowTone::warn: return tokens.warn;
    case RowTone::success: return tokens.success;
    case RowTone::accent: return tokens.accentOnSurface();
    }
    return tokens.ink;
}

QString StockRowLook::text() const
{
    QStringList parts;
    for (const QString& part : {heading, title, subtitle})
        if (!part.isEmpty())
            parts.append(part);
    // The pieces of one figure line are joined without a blank, since they are one text split by
    // tone: "12" and " kg" under the title "Flour" read "Flour 12 kg".
    for (const QList<RowText>* line : {&figures, &figuresBelow}) {
        QString joined;
        for (const RowText& piece : *line)
            joined += piece.text;
        if (!joined.isEmpty())
            parts.append(joined);
    }
    return parts.join(QLatin1Char(' '));
}

QVariant StockRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StockRowLook& row = record(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.text();
    if (role == Qt::UserRole)
        return row.key;
    return {};
}

Qt::ItemFlags StockRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const StockRowLook& row = record(index.row());
    // Headings and rows that cannot be tapped stay enabled but cannot become the selection. An
    // enabled row still emits clicked, so tap() checks both conditions again.
    return row.heading.isEmpty() && row.tappable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

void StockRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: a proxy model between the view and the rows would make it invalid
    // here and in sizeHint.
    const auto* model = static_cast<const StockRowsModel*>(index.model());
    const StockRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    // The swipe translation, pen and font must not leak into the next row, so both ways out of
    // this method restore the painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    if (!row.heading.isEmpty()) {
        const QFont font = stockRowFont(context, TextRole::labelMedium, true);
        painter->setFont(font);
        painter->setPen(tokens.inkMuted);
        painter->drawText(rect.adjusted(kStockRowSide, 0, -kStockRowSide, -4), Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(font).elidedText(row.heading, Qt::ElideRight, rect.width() - 2 * kStockRowSide));
        painter->restore();
        return;
    }
    // Null when another kind of view uses the delegate; its rows are then drawn without the swipe.
    const auto* list = qobject_cast<const StockRowList*>(context);
    if (list && list->swipeOffset() != 0 && list->swipingKey() == row.key) {
        // What shows behind the row as it slides away.
        painter->fillRect(rect, tokens.danger);
        const bool toLeft = option.direction != Qt::RightToLeft;
        // QRect::right() is the last pixel inside, hence the + 1: in a row from 0 to 399 the icon
        // covers 360 to 383 and leaves 16 pixels free.
        const int iconLeft = toLeft ? rect.right() - kStockRowSide - kStockRowIcon + 1 : rect.left() + kStockRowSide;
        paintPosIcon(*painter, PosIcon::trash, QRect(iconLeft, rect.top() + (rect.height() - kStockRowIcon) / 2, kStockRowIcon, kStockRowIcon),
                     tokens.canvas);
        // The danger fill and the trash icon are already drawn and stay in place; all that follows
        // moves with the offset. The row then needs its own opaque background, or the danger
        // colour would show through the text.
        painter->translate(toLeft ? -list->swipeOffset() : list->swipeOffset(), 0);
        painter->fillRect(rect, list->property("card").toBool() ? tokens.surface : tokens.canvas);
    }
    if (option.state & QStyle::State_MouseOver && row.tappable)
        painter->fillRect(rect, tokens.well);
    painter->setPen(QPen(tokens.rule, 1));
    painter->drawLine(rect.left() + kStockRowSide + row.indent, rect.bottom(), rect.right() - kStockRowSide, rect.bottom());

    // Room is given out from the right: first the chevron, then the figures, and the title and
    // subtitle get what is left. With rect.right() at 399, right is 383, and a chevron brings it
    // down to 357.
    int right = rect.right() - kStockRowSide;
    if (row.chevron) {
        const QRect box(right - kStockRowChevron + 1, rect.top() + (rect.height() - kStockRowChevron) / 2, kStockRowChevron, kStockRowChevron);
        paintPosIcon(*painter, PosIcon::chevronRight, box, tokens.inkMuted);
        right -= kStockRowChevron + kStockRowGap / 2;
    }
    const QFont figureFont = stockRowFont(context, TextRole::bodyMedium);
    const QFont figureBold = stockRowFont(context, TextRole::bodyMedium, true);
    const QFont smallFont = stockRowFont(context, TextRole::bodySmall);
    const QFont smallBold = stockRowFont(context, TextRole::bodySmall, true);
    const int figureHeight = QFontMetrics(figureBold).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    const int figureBlock = row.figuresBelow.isEmpty() ? figureHeight : figureHeight + kStockRowLineGap + smallHeight;
    int figureTop = rect.top() + (rect.height() - figureBlock) / 2;
    int figuresLeft = right;
    // Both figure lines end at the same right edge, so the wider one sets the limit for the text
    // on the left.
    if (!row.figures.isEmpty())
        figuresLeft = std::min(figuresLeft, paintStockRowPieces(*painter, row.figures, right, figureTop, figureHeight, figureFont,
                                                        figureBold, tokens));
    if (!row.figuresBelow.isEmpty())
        figuresLeft = std::min(figuresLeft, paintStockRowPieces(*painter, row.figuresBelow, right, figureTop + figureHeight + kStockRowLineGap,
                                                        smallHeight, smallFont, smallBold, tokens));

    int left = rect.left() + kStockRowSide + row.indent;
    if (row.icon) {
        const QRect box(left, rect.top() + (rect.height() - kStockRowIcon) / 2, kStockRowIcon, kStockRowIcon);
        paintPosIcon(*painter, *row.icon, box, colourOf(row.iconTone, tokens));
        left += kStockRowIcon + kStockRowGap;
    }
    const int textRight = (row.figures.isEmpty() && row.figuresBelow.isEmpty() ? right : figuresLeft - kStockRowGap);
    // Wide figures or a deep indent can leave less than nothing; a width of 0 keeps the rectangles
    // and the eliding valid.
    const int width = std::max(0, textRight - left);
    const QFont titleFont = stockRowFont(context, TextRole::titleMedium);
    const int titleHeight = QFontMetrics(titleFont).height();
    const QString subtitle =
        row.subtitle.isEmpty() ? QString() : stockRowElidedLines(row.subtitle, smallFont, width, std::max(1, row.subtitleLines));
    // Counts the lines the wrapping produced, not the number allowed, so a short subtitle is still
    // centred together with its title.
    const int subtitleHeight = subtitle.isEmpty() ? 0 : QFontMetrics(smallFont).height() * int(subtitle.count('\n') + 1);
    const int block = titleHeight + (subtitle.isEmpty() ? 0 : kStockRowLineGap + subtitleHeight);
    int y = rect.top() + (rect.height() - block) / 2;
    painter->setFont(titleFont);
    painter->setPen(colourOf(row.titleTone, tokens));
    painter->drawText(QRect(left, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(row.title, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        y += titleHeight + kStockRowLineGap;
        painter->setFont(smallFont);
        painter->setPen(tokens.inkMuted);
        painter->drawText(QRect(left, y, width, subtitleHeight), Qt::AlignLeft | Qt::AlignTop, subtitle);
    }
    painter->restore();
}

QSize StockRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const StockRowsModel*>(index.model());
    const StockRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    if (!row.heading.isEmpty())
        return {option.rect.width(), kStockRowHeadingHeight};
    const int title = QFontMetrics(stockRowFont(context, TextRole::titleMedium)).height();
    const int small = QFontMetrics(stockRowFont(context, TextRole::bodySmall)).height();
    // Reserves all the allowed subtitle lines, whether or not the text fills them, so the row
    // height does not depend on wrapping. With a title 20 high and small text 16 high, two lines
    // need 20 + 2 + 32 = 54, plus 20 of padding: 74. A title alone gives 40 and is raised to 56.
    const int left = row.subtitle.isEmpty() ? title : title + kStockRowLineGap + small * std::max(1, row.subtitleLines);
    const int figures = QFontMetrics(stockRowFont(context, TextRole::bodyMedium, true)).height()
                        + (row.figuresBelow.isEmpty() ? 0 : kStockRowLineGap + small);
    return {option.rect.width(), std::max(kStockRowMinHeight, std::max(left, figures) + 2 * kStockRowPadding)};
}

StockRowList::StockRowList(std::function<void(const QString&)> onTap, QWidget* parent)
    : RowListView(parent), m_onTap(std::move(onTap))
{
    setModel(&m_rows);
    setItemDelegate(new StockRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The base class emits clicked while it handles a release, and m_iconTapped is set for just
    // that time when the release belongs to an icon.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !m_iconTapped)
            tap(m_rows.record(index.row()).key);
    });
}

// The pointer leads into the model's records and holds only until the rows next change, so callers
// copy what they need before running a handler.
const StockRowLook* StockRowList::row(const QString& key) const
{
    const int at = m_rows.rowOf(key);
    return at < 0 ? nullptr : &m_rows.record(at);
}

void StockRowList::tap(const QString& key)
{
    const StockRowLook* found = row(key);
    if (!found || !found->heading.isEmpty() || !found->tappable || !m_onTap)
        return;
    const QString chosen = key;  // the tap may replace the rows
    m_onTap(chosen);
}

// Tappable is not checked here: an icon button also works on a row that does not react to taps
// itself. The handler gets the row's iconKey, not its key.
void StockRowList::tapIcon(const QString& key)
{
    const StockRowLook* found = row(key);
    if (!found || found->iconKey.isEmpty() || !m_onIconTap)
        return;
    const QString chosen = found->iconKey;  // the tap may replace the rows
    m_onIconTap(chosen);
}

const StockRowLook* StockRowList::iconAt(const QPoint& at) const
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return nullptr;
    const StockRowLook& found = m_rows.record(index.row());
    if (found.iconKey.isEmpty() || !found.icon)
        return nullptr;
    // The icon and the room around it, at least a finger wide.
    const QRect rect = visualRect(index);
    // Without an indent this is 16 + 24 + 12 = 52 pixels from the row's starting edge, and an
    // indent of 20 makes it 72.
    const int reach = kStockRowSide + found.indent + kStockRowIcon + kStockRowGap;
    const bool toLeft = layoutDirection() != Qt::RightToLeft;
    return (toLeft ? at.x() < rect.left() + std::max(48, reach) : at.x() > rect.right() - std::max(48, reach)) ? &found
                                                                                                               : nullptr;
}

bool StockRowList::viewportEvent(QEvent* event)
{
    // The tip belongs to the icon alone; over the rest of the row, or with no tip text, the event
    // goes on to the base class.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const StockRowLook* found = iconAt(help->pos()); found && !found->iconTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), found->iconTip, viewport());
            return true;
        }
    }
    return RowListView::viewportEvent(event);
}

void StockRowList::mousePressEvent(QMouseEvent* event)
{
    // Each press starts from rest. The key is set only when there is a swipe handler, the left
    // button is used and the row is no heading; an empty key tells the move handler to leave the
    // drag to the base class.
    m_swiping = false;
    m_swipeKey.clear();
    m_swipeOffset = 0;
    if (m_onSwiped && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && m_rows.record(index.row()).heading.isEmpty()) {
            m_swipeKey = m_rows.record(index.row()).key;
            m_pressAt = event->position().toPoint();
        }
    }
    RowListView::mousePressEvent(event);
}

void StockRowList::mouseMoveEvent(QMouseEvent* event)
{
    if (m_swipeKey.isEmpty() || !(event->buttons() & Qt::LeftButton))
        return RowListView::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - m_pressAt;
    const int towardsStart = layoutDirection() == Qt::RightToLeft ? moved.x() : -moved.x();
    // A swipe starts once the drag is longer than the platform's drag distance and more sideways
    // than vertical. With a distance of 10, a move of 14 across and 5 down starts one, while 14
    // across and 20 down does not. Once started it stays a swipe, whatever direction follows.
    if (!m_swiping && towardsStart > QApplication::startDragDistance() && towardsStart > std::abs(moved.y()))
        m_swiping = true;
    if (!m_swiping)
        return RowListView::mouseMoveEvent(event);
    // Dragging back past the start holds the row at 0, and it cannot go further than the width of
    // the view.
    m_swipeOffset = std::clamp(towardsStart, 0, viewport()->width());
    // The offset is not part of the model, so no data change would trigger this repaint.
    viewport()->update();
}

void StockRowList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_swiping) {
        const StockRowLook* icon = event->button() == Qt::LeftButton ? iconAt(event->position().toPoint()) : nullptr;
        // Copied before the base class handles the release, because code connected to its signals
        // may replace the rows and leave the pointer dangling.
        const QString key = icon ? icon->key : QString();
        m_iconTapped = icon != nullptr;
        RowListView::mouseReleaseEvent(event);
        m_iconTapped = false;
        if (!key.isEmpty())
            tapIcon(key);
        return;
    }
    // In a view 400 pixels wide the row must have moved at least 160; at 159 it goes back and
    // nothing is reported.
    const bool away = m_swipeOffset >= swipeShare * viewport()->width();
    const QString key = m_swipeKey;
    // Comes after the key and distance are taken, since it clears them, and before the handler,
    // which then finds the list at rest.
    endSwipe();
    event->accept();   // a swipe is no tap
    // The rows may have been replaced during the drag, so a key that is gone is not reported.
    if (away && row(key))
        m_onSwiped(key);
}

void StockRowList::endSwipe()
{
    m_swiping = false;
    m_swipeKey.clear();
    m_swipeOffset = 0;
    viewport()->update();
}

}  // namespace brelvo
