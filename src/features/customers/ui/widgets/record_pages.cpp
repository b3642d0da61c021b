/*
 * Paints and assembles the shared pieces of the record pages. For a list, setUpRecordList wires
 * view, model and delegate; the delegate is expected to take its size from recordCardSize and
 * paint through a RecordCardPainter, whose constructor draws the frame and fixes the inner box
 * that the line methods then lay text into. Those methods return the height they used, so the
 * caller stacks lines by adding it to the next top. The remaining functions build widgets and
 * layouts for a single record's page.
 */
#include "features/customers/ui/widgets/record_pages.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_pill.h"
#include "features/customers/ui/widgets/customer_text.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kCardGap = 8;
constexpr int kCardPad = 14;

}  // namespace

// A time near midnight can change day on conversion: 2025-03-04T22:30:00.000Z read in a UTC+10
// zone gives 5/3/2025. Day and month are not padded, the year is filled to four digits.
QString recordCardDay(const QString& stored, const Clock& clock)
{
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return stored;
    const QDate day = at.toTimeZone(clock.timeZone()).date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year(), 4, 10, QLatin1Char('0'));
}

// The gap belongs to the row's own rectangle, so a height of 72 gives 72 for row 0 and 80 for
// later rows. The painter's constructor takes the same gap off the top again; the two must change
// together.
QSize recordCardSize(const QStyleOptionViewItem& option, const QModelIndex& index, int height)
{
    return {option.rect.width(), height + (index.row() > 0 ? kCardGap : 0)};
}

RecordCardPainter::RecordCardPainter(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index)
    : m_painter(painter),
      m_context(option.widget),
      m_tokens(PosTokensContext::of(option.widget)),
      m_base(option.widget ? option.widget->font() : QFont())
{
    const QRect card = option.rect.adjusted(0, index.row() > 0 ? kCardGap : 0, 0, 0);
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(m_tokens.rule, 1));
    m_painter.setBrush(option.state.testFlag(QStyle::State_MouseOver) ? m_tokens.well : m_tokens.surface);
    // A 1-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
    // pixels and inside the card.
    m_painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // A 300 by 72 card leaves an inner box of 272 by 52, starting 14 from the left and 10 from the
    // top.
    m_inner = card.adjusted(kCardPad, 10, -kCardPad, -10);
}

RecordCardPainter::~RecordCardPainter()
{
    // Pairs with the save in the constructor, so the next row starts with the pen, brush and font
    // it would have had without this card.
    m_painter.restore();
}

// The amount is measured first and keeps its full width; the title gets the rest. With an inner
// width of 272 and an amount 60 wide, the amount takes 62 and the title 272 - 62 - 12 = 198.
int RecordCardPainter::titleLine(const QString& title, const QString& amount, const QColor& amountColour)
{
    QFont bold = textFont(TextRole::titleMedium, m_base);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int height = metrics.height();
    const int amountWidth = metrics.horizontalAdvance(amount) + 2;
    m_painter.setFont(bold);
    m_painter.setPen(amountColour);
    m_painter.drawText(QRect(m_inner.right() - amountWidth, m_inner.top(), amountWidth, height),
                       Qt::AlignRight | Qt::AlignVCenter, amount);
    m_painter.setPen(m_tokens.ink);
    // An amount wider than the card would make the remainder negative; it is held at 0.
    const QRect titleBox(m_inner.left(), m_inner.top(), std::max(0, m_inner.width() - amountWidth - 12), height);
    m_painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(title, Qt::ElideRight, titleBox.width()));
    return height;
}

// Uses the same measurement as statusLine, so a caller can work out a card's height before
// anything is painted.
int RecordCardPainter::pillHeight(const QString& status) const
{
    return StatusPill::sizeFor(status, m_base).height();
}

// Pill and day keep their full widths and the detail is cut to what lies between them, 8 clear on
// each side. Both texts use the pill's height as their box, which centres them against it.
int RecordCardPainter::statusLine(int top, StatusTone tone, const QString& status, const QString& detail,
                                  const QString& day)
{
    const QFont small = textFont(TextRole::bodySmall, m_base);
    const QFontMetrics metrics(small);
    const QSize pill = StatusPill::sizeFor(status, m_base);
    StatusPill::paint(m_painter, QRectF(m_inner.left(), top, pill.width(), pill.height()),
                      *resolveStatusTone(tone, m_context), status, m_base, recipeOf(tone).icon);
    m_painter.setFont(small);
    m_painter.setPen(m_tokens.inkMuted);
    const int dayWidth = metrics.horizontalAdvance(day) + 2;
    m_painter.drawText(QRect(m_inner.right() - dayWidth, top, dayWidth, pill.height()),
                       Qt::AlignRight | Qt::AlignVCenter, day);
    const int detailLeft = m_inner.left() + pill.width() + 8;
    const QRect detailBox(detailLeft, top, std::max(0, m_inner.right() - dayWidth - 8 - detailLeft), pill.height());
    m_painter.drawText(detailBox, Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(detail, Qt::ElideRight, detailBox.width()));
    return pill.height();
}

// The view does not take ownership of the model or the delegate, so the caller must keep both
// alive as long as the list. `open` must hold a function: a click on a valid row calls it without
// a check.
void setUpRecordList(QListView* list, const QString& name, QAbstractItemModel* rows, QStyledItemDelegate* cards,
                     std::function<void(int row)> open)
{
    list->setObjectName(name);
    // Moves are then reported with no button held, so the hover state that picks the card's brush
    // can follow the pointer.
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setModel(rows);
    list->setItemDelegate(cards);
    QObject::connect(list, &QListView::clicked, list, [open = std::move(open)](const QModelIndex& index) {
        if (index.isValid())
            open(index.row());
    });
}

// `page` must not have a layout yet, since one is installed here. The labels and icon start
// without a parent and become children of `page` when added to it.
void fillNoRecordsPage(QWidget* page, PosIcon icon, const QString& heading, const QString& headingName,
                       const QString& hint, const QString& hintName)
{
    auto* lines = new QVBoxLayout(page);
    lines->addStretch(1);
    lines->addWidget(new IconView(posIcon(icon, TextTone::muted), 64), 0, Qt::AlignHCenter);
    const auto centred = [lines](const QString& text, TextRole role, TextTone tone, const QString& name) {
        QLabel* label = customerText(text, role, tone, name);
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(label);
    };
    centred(heading, TextRole::titleLarge, TextTone::ink, headingName);
    centred(hint, TextRole::bodyMedium, TextTone::muted, hintName);
    // Equal stretches above and below hold the group in the vertical middle.
    lines->addStretch(1);
}

QToolButton* recordBarButton(PosIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::barInk));
    button->setToolTip(tip);
    button->setMinimumSize(48, 48);
    return button;
}

// `page` is the connection's context, so `back` is no longer called once the page is destroyed.
AppBarFrame* recordPageBar(QWidget* page, const QString& title, const QString& backName, std::function<void()> back)
{
    QToolButton* button = recordBarButton(PosIcon::arrowBack, QStringLiteral("Back"), backName);
    QObject::connect(button, &QToolButton::clicked, page, std::move(back));
    return new AppBarFrame(button, title, page);
}

QScrollArea* recordPageScroll(QWidget* content, const QString& name)
{
    QScrollArea* scroll = clearScrollArea(name, Qt::Vertical);
    // The scroll area owns the wrapper it is given, not `content` directly.
    scroll->setWidget(new ResponsiveCenter(content, ResponsiveCenter::usualWidth, QMargins(12, 12, 12, 12)));
    return scroll;
}

// The returned layout has no parent: the caller must add it to a widget's layout, which also gives
// the pill its parent. Anything added afterwards lands right of the stretch, at the far end.
QHBoxLayout* recordStatusLine(StatusTone tone, const QString& status, const QString& name)
{
    auto* line = new QHBoxLayout;
    auto* pill = new StatusPill(tone, status);
    pill->setObjectName(name);
    line->addWidget(pill);
    line->addStretch(1);
    return line;
}

QFrame* recordRule()
{
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    // A dynamic property, which a style sheet can select on to tell this line from other frames.
    rule->setProperty("rule", true);
    return rule;
}

}  // namespace brelvo
