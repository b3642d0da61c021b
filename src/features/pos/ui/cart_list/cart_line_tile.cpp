/*
 * Shows one cart line in two layers: the tile itself paints only the danger colour and trash icon,
 * and a child Body holding the content lies over it and slides left to uncover them. setLook()
 * stores the look that painting and the actions read, and rebuilds the extra rows only when they
 * differ. The mouse handlers turn a press into a tap or into a drag of m_offset, and two tickers
 * carry the offset and the highlight to their ends. A full swipe is reported once its slide has
 * ended, and the tile stays out until springBack().
 */
#include "features/pos/ui/cart_list/cart_line_tile.h"

#include "common_widgets/clear_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/widget_fade.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_line_look.h"
#include "features/pos/ui/product_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brelvo {

namespace {

constexpr int kLineStripeWidth = 4;
constexpr int kLineDragSlop = 10;
constexpr double kLineSwipeSeconds = 0.2;

// Scales the colour's own alpha rather than replacing it: 0.5 scaled by 0.16 gives 0.08.
QColor lineColourWithAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

QLabel* lineLabel(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone);
    return label;
}

constexpr int kTouchTarget = 48;

// The split bill's tick box: drawn where the 30 × 30 marker stands, pressed over a thumb's 48 × 48
// around it, so the marker keeps its size in the row and still takes a thumb.
class TickTarget : public QCheckBox {
public:
    // Stands in no layout: it is a child of the host and follows the anchor by watching the
    // anchor's events.
    TickTarget(QWidget* anchor, QWidget* parent) : QCheckBox(parent), m_anchor(anchor)
    {
        setObjectName(QStringLiteral("cart-line-tick"));
        setFixedSize(kTouchTarget, kTouchTarget);
        anchor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                    || event->type() == QEvent::Show))
            place();
        return QCheckBox::eventFilter(watched, event);
    }
    void showEvent(QShowEvent* event) override
    {
        place();
        QCheckBox::showEvent(event);
    }
    // QCheckBox would take presses on its indicator and label only.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
        option.rect = QRect(QPoint(0, 0), QSize(side, side));
        // Centred on the anchor, not on this widget, because place() may have pushed the box off
        // the anchor's centre at an edge.
        option.rect.moveCenter(mapFrom(parentWidget(), m_anchor->mapTo(parentWidget(), m_anchor->rect().center())));
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }

private:
    // In the tile the marker starts at (14, 8) and is 30 wide, so its centre is (28, 22) and the
    // box of 48 would start at (5, -1); the clamp brings the top to 0.
    void place()
    {
        QWidget* host = parentWidget();
        if (!host)
            return;
        const QPoint centre = m_anchor->mapTo(host, m_anchor->rect().center());
        QRect box(QPoint(0, 0), size());
        box.moveCenter(centre);
        // The upper bound is held at 0 or more: std::clamp needs its bounds in order, and a host
        // lower than the box would give a negative one.
        box.moveTop(std::clamp(box.top(), 0, std::max(0, host->height() - box.height())));
        box.moveLeft(std::max(0, box.left()));
        move(box.topLeft());
        raise();
        update();
    }

    QWidget* m_anchor;
};

}  // namespace

// The tile's content, drawn over the stripe and the highlight; it slides with a swipe.
class CartLineTile::Body : public QWidget {
public:
    // Handles no mouse events itself, so presses on it pass up to the tile.
    explicit Body(CartLineTile& tile) : QWidget(&tile), m_tile(tile) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF box = rect();
        const QColor accent = m_tile.m_look.accent;
        if (m_tile.m_offset < 0)   // over the danger colour while it slides
            painter.fillRect(box, PosTokensContext::of(this).canvas);
        // Halfway through the fade the accent is laid on at 0.08. The stripe follows at full
        // strength, and the press, focus or hover overlay comes last, over both.
        if (m_tile.m_highlight > 0)
            painter.fillRect(box, lineColourWithAlpha(accent, 0.16 * m_tile.m_highlight));
        painter.fillRect(QRectF(box.left(), box.top(), kLineStripeWidth, box.height()), accent);
        if (const auto overlay = ProductButtonStyle::categoryOverlay(accent, m_tile.m_pressed, m_tile.hasFocus(),
                                                                     m_tile.underMouse()))
            painter.fillRect(box, *overlay);
    }

private:
    CartLineTile& m_tile;
};

CartLineTile::CartLineTile(Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_actions(std::move(actions)),
      m_body(new Body(*this)),
      m_row(new QHBoxLayout(m_body)),
      m_markerBox(new QWidget),
      m_tick(nullptr),
      m_markerIcon(new IconView(QIcon(), 22)),
      m_title(new QLabel),
      m_sentMark(new IconView(posIcon(PosIcon::doneAll, TextTone::muted), 18)),
      m_price(new QLabel),
      m_extras(new QVBoxLayout),
      m_highlightTicker(clock,
                        [this](double elapsed) {
                            const double t = std::min(1.0, elapsed / highlightSeconds);
                            const double target = m_look.highlighted ? 1 : 0;
                            // Starts from the strength reached, so a change in mid-fade does not
                            // jump.
                            m_highlight = m_highlightFrom + (target - m_highlightFrom) * easeOutCubic(t);
                            if (t >= 1)
                                m_highlightTicker.stop();
                            m_body->update();
                        }),
      m_offsetTicker(clock, [this](double elapsed) {
          const double t = std::min(1.0, elapsed / kLineSwipeSeconds);
          m_offset = m_offsetFrom + (m_offsetTo - m_offsetFrom) * easeOutCubic(t);
          placeBody();
          if (t >= 1) {
              // Stopped and emptied before the call: done() may begin another slide, whose own
              // stop and callback must not be undone here.
              m_offsetTicker.stop();
              if (auto done = std::exchange(m_offsetDone, {}))
                  done();
          }
      })
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_row->setContentsMargins(kLineStripeWidth + 10, 8, 10, 8);
    m_row->setSpacing(0);
    auto* marker = new QHBoxLayout(m_markerBox);
    marker->setContentsMargins(0, 0, 0, 0);
    m_markerBox->setFixedSize(30, 30);
    m_tick = new TickTarget(m_markerBox, m_body);
    marker->addWidget(m_markerIcon, 0, Qt::AlignCenter);
    // The clicked signal comes from the user's press; setChecked() in setLook() does not send it,
    // so showing a look never reports a tick.
    connect(m_tick, &QCheckBox::clicked, this, [this](bool ticked) {
        if (m_actions.onTicked)
            m_actions.onTicked(m_look.line, ticked);
    });
    m_row->addWidget(m_markerBox, 0, Qt::AlignTop);
    m_row->addSpacing(8);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink);
    // The title's own width is ignored, so a long title is cut at the space the mark and the price
    // leave instead of widening the tile.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(m_title, 1);
    m_sentMark->setToolTip(QStringLiteral("Sent"));
    first->addWidget(m_sentMark);
    setTextRole(m_price, TextRole::titleMedium, TextTone::ink);
    first->addWidget(m_price);
    column->addLayout(first);
    m_extras->setContentsMargins(0, 0, 0, 0);
    m_extras->setSpacing(4);
    column->addLayout(m_extras);
    m_row->addLayout(column, 1);
}

// The comparisons must be made before m_look is replaced, and m_look replaced before
// rebuildExtras(), which reads it. m_hasLook keeps a first look that equals the default one from
// being skipped.
void CartLineTile::setLook(const CartLineTileLook& look)
{
    if (m_hasLook && look == m_look)
        return;
    const bool highlightChanged = !m_hasLook || look.highlighted != m_look.highlighted;
    const bool extrasChanged = !m_hasLook || look.stockNote != m_look.stockNote || look.options != m_look.options
                               || look.note != m_look.note || look.adjustments != m_look.adjustments;
    const bool firstLook = !m_hasLook;
    m_look = look;
    m_hasLook = true;
    setObjectName(QStringLiteral("cart-line-") + look.line.id.value_or(QString()));

    m_title->setText(look.title);
    m_price->setText(look.price);
    m_sentMark->setVisible(look.sent);
    using Kind = SplitMarkerLook::Kind;
    m_markerBox->setVisible(look.marker.kind != Kind::none);
    // The tick box is a child of the body, not of the marker box, so it has to be hidden on its
    // own.
    m_tick->setVisible(look.marker.kind == Kind::tickBox);
    m_tick->setChecked(look.marker.ticked);
    m_markerIcon->setVisible(look.marker.kind == Kind::paid || look.marker.kind == Kind::unpaid);
    if (look.marker.kind == Kind::paid) {
        m_markerIcon->setIcon(posIcon(PosIcon::checkCircle, PosTokensContext::of(this).success));
        m_markerIcon->setFixedSize(22, 22);
        m_markerIcon->setAccessibleName(QStringLiteral("Paid"));
    } else if (look.marker.kind == Kind::unpaid) {
        m_markerIcon->setIcon(posIcon(PosIcon::emptyCircle, palette().color(QPalette::Disabled, QPalette::Text)));
        m_markerIcon->setFixedSize(20, 20);
        m_markerIcon->setAccessibleName(QStringLiteral("Unpaid"));
    }
    setWidgetFade(m_body, look.paid ? 0.5 : 1.0);
    if (extrasChanged)
        rebuildExtras();

    if (highlightChanged) {
        // The first look stands at once; only a later change fades.
        if (firstLook) {
            m_highlight = look.highlighted ? 1 : 0;
        } else {
            m_highlightFrom = m_highlight;
            m_highlightTicker.start();
        }
    }
    // Swiping was turned off while the line is dragged or swiped out, so it goes home. A slide
    // already running is left to finish.
    if (!look.swipeEnabled && m_offset != 0 && !m_offsetTicker.isActive())
        springBack();
    updateGeometry();
    m_body->update();
}

// Lists the rows below the title in a fixed order: stock, options, note, adjustments. Two
// adjustments of one name get distinct keys, so both have a row. The last field holds `out` for a
// stock note and `negative` for an adjustment.
void CartLineTile::rebuildExtras()
{
    using Kind = Extra::Kind;
    QList<Extra> extras;
    if (m_look.stockNote)
        extras.append({QStringLiteral("stock"), Kind::stock, m_look.stockNote->text, {}, m_look.stockNote->out});
    if (!m_look.options.isEmpty())
        extras.append({QStringLiteral("options"), Kind::options, m_look.options, {}, false});
    if (!m_look.note.isEmpty())
        extras.append({QStringLiteral("note"), Kind::note, m_look.note, {}, false});
    QStringList names;
    for (const CartLineTileLook::Adjustment& adjustment : m_look.adjustments)
        names.append(QStringLiteral("adjustment:") + adjustment.name);
    const QStringList keys = distinctKeys(names);
    for (qsizetype i = 0; i < m_look.adjustments.size(); ++i) {
        const CartLineTileLook::Adjustment& adjustment = m_look.adjustments[i];
        extras.append({keys[i], Kind::adjustment, adjustment.name, adjustment.amount, adjustment.negative});
    }
    if (!m_extraRows)
        m_extraRows.emplace(m_extras);
    m_extraRows->set(extras, &Extra::key, [this](const Extra& extra) { return extraRow(extra); });
}

QWidget* CartLineTile::extraRow(const Extra& extra)
{
    switch (extra.kind) {
    case Extra::Kind::stock: {
        auto* pill = new StatusPill(extra.flag ? StatusTone::fail : StatusTone::actionRequired, extra.text);
        pill->setObjectName(QStringLiteral("cart-line-stock-note"));
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new IconView(posIcon(PosIcon::inventory), 14));
        row->addWidget(pill);
        row->addStretch();
        return holder;
    }
    case Extra::Kind::options: {
        QLabel* options = lineLabel(extra.text, TextRole::bodyMedium, TextTone::muted);
        options->setWordWrap(true);
        return options;
    }
    case Extra::Kind::note: {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new IconView(posIcon(PosIcon::notes, TextTone::muted), 14), 0, Qt::AlignTop);
        QLabel* note = lineLabel(extra.text, TextRole::bodyMedium, TextTone::ink);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        row->addWidget(note, 1);
        return holder;
    }
    // Leaves the switch; the adjustment's row is built below it.
    case Extra::Kind::adjustment: break;
    }
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lineLabel(extra.text + QStringLiteral(" (incl)"), TextRole::bodySmall, TextTone::muted), 1);
    const StatusTone tone = adjustmentTone(extra.flag);
    QLabel* chip = lineLabel(extra.amount, TextRole::labelMedium, textToneOf(tone));
    setTextRole(chip, TextRole::labelMedium, textToneOf(tone), QFont::Medium);
    chip->setContentsMargins(6, 1, 6, 1);
    // A label paints no background of its own, so the chip needs auto fill and a Window colour.
    // The tone is resolved for the tile, as the chip has no parent yet.
    chip->setAutoFillBackground(true);
    QPalette fill = chip->palette();
    fill.setColor(QPalette::Window, resolveStatusTone(tone, this)->fill);
    chip->setPalette(fill);
    row->addWidget(chip);
    return holder;
}

// Slides the line home from wherever it is. The empty callback replaces that of a swipe-out still
// under way, so that swipe is not reported.
void CartLineTile::springBack()
{
    m_dragging = false;
    animateOffset(0);
}

bool CartLineTile::hasHeightForWidth() const
{
    return m_row->hasHeightForWidth();   // a wrapped note or options row
}

// The layout belongs to the body, so the tile passes its answers on. A marker of 30 with margins
// of 8 and 8 comes to 46 and is raised to 48.
int CartLineTile::heightForWidth(int width) const
{
    // Each line is a thumb's target, also when it is one short row.
    return std::max(kTouchTarget,
                    m_row->hasHeightForWidth() ? m_row->totalHeightForWidth(width) : m_row->totalSizeHint().height());
}

QSize CartLineTile::sizeHint() const
{
    const QSize hint = m_row->totalSizeHint();
    return {hint.width(), heightForWidth(std::max(width(), hint.width()))};
}

// No least width, so a long price or title never keeps the list from narrowing.
QSize CartLineTile::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void CartLineTile::paintEvent(QPaintEvent*)
{
    if (m_offset >= 0)
        return;
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.danger);
    // For a tile of 300 × 48 the icon stands at x 257, y 10.
    const QRectF icon(width() - 15 - 28, (height() - 28) / 2.0, 28, 28);
    paintPosIcon(painter, PosIcon::trash, icon, tokens.canvas);
}

void CartLineTile::resizeEvent(QResizeEvent*)
{
    placeBody();
}

// Turns the offset into geometry, so a change of m_offset has to be followed by this call. The
// tile is repainted too, as its own painting depends on the offset.
void CartLineTile::placeBody()
{
    m_body->setGeometry(int(std::lround(m_offset)), 0, width(), height());
    update();
}

// Begins at the present offset, so it can take over from a drag or another slide, whose callback
// is dropped uncalled.
void CartLineTile::animateOffset(double target, std::function<void()> done)
{
    m_offsetFrom = m_offset;
    m_offsetTo = target;
    m_offsetDone = std::move(done);
    m_offsetTicker.stop();
    m_offsetTicker.start();
}

void CartLineTile::mousePressEvent(QMouseEvent* event)
{
    // A line that is out or still sliding takes no new press; the move and release handlers do
    // nothing without m_pressX.
    if (event->button() != Qt::LeftButton || m_offsetTicker.isActive() || m_offset != 0) {
        event->ignore();
        return;
    }
    m_pressX = event->globalPosition().x();
    m_dragging = false;
    m_pressed = true;
    m_body->update();
}

void CartLineTile::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressX)
        return;
    const double dx = event->globalPosition().x() - *m_pressX;
    // At a dx of -10 it is still a press, at -11 a drag, which can no longer end as a tap even
    // when brought back to 0.
    if (!m_dragging && m_look.swipeEnabled && dx < -kLineDragSlop) {
        m_dragging = true;
        m_pressed = false;
    }
    if (m_dragging) {
        // With a width of 300, a dx of -400 stops at -300 and one of 20 at 0: the line never goes
        // right.
        m_offset = std::clamp(dx, -double(width()), 0.0);
        placeBody();
    }
}

void CartLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressX)
        return;
    m_pressX.reset();
    const bool wasDragging = std::exchange(m_dragging, false);
    const bool wasPressed = std::exchange(m_pressed, false);
    m_body->update();
    if (wasDragging) {
        // A drag that just reaches the share already counts as a swipe.
        if (-m_offset < width() * swipeShare) {
            animateOffset(0);
            return;
        }
        // Copied, because setLook() can replace m_look during the slide, and the line that was
        // swiped is the one to report.
        const CartItem line = m_look.line;
        animateOffset(-width(), [this, line] {
            if (m_actions.onSwiped)
                m_actions.onSwiped(line);
        });
        return;
    }
    if (wasPressed && rect().contains(mapFromGlobal(event->globalPosition().toPoint())) && m_actions.onTap)
        m_actions.onTap(m_look.line);
}

// The keys do what a tap does. Without onTap they go on to the base class like other keys.
void CartLineTile::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && m_actions.onTap) {
        m_actions.onTap(m_look.line);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Hover and focus belong to the tile but are painted by the body, which would not be repainted for
// them otherwise.
bool CartLineTile::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_body->update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace brelvo
