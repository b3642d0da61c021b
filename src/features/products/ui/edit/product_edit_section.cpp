/*
 * Draws one collapsible card and moves it between open and closed. A click on the header calls the
 * host's toggle, and the card itself stays as it is until the host answers through setState, which
 * stores the new state and starts the motion. Each step of the motion goes through setOpenness,
 * which limits the height of a clip widget around the body, from 0 when closed to no limit when
 * open. The colours follow the error flag, in the icon and title as well as in the painted border.
 */
#include "features/products/ui/edit/product_edit_section.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace brelvo {

namespace {
constexpr int kRadius = 8;
constexpr int kPad = 12;
}  // namespace

ProductEditSection::ProductEditSection(Inputs inputs, QWidget* child, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_header(new QWidget(this)), m_body(new QWidget),
      m_clip(new QWidget(this)), m_icon(new IconView(QIcon(), 18, m_header)), m_title(new QLabel(m_inputs.title, m_header))
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the header and body off the border that paintEvent draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_header->setMinimumHeight(48);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(kPad, kPad, kPad, kPad);
    row->setSpacing(0);
    row->addWidget(m_icon);
    row->addSpacing(8);
    setTextRole(m_title, TextRole::titleMedium, TextTone::inherit, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("section-title"));
    row->addWidget(m_title);
    row->addStretch(1);
    if (m_inputs.summary) {
        m_summary = new QLabel(*m_inputs.summary, m_header);
        m_summary->setObjectName(QStringLiteral("section-summary"));
        setTextRole(m_summary, TextRole::labelSmall, m_inputs.summaryActive ? TextTone::accent : TextTone::muted);
        m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The title is never cut for it: the summary takes what room is left and elides.
        m_summary->setMinimumWidth(0);
        m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_summary, 1);
    }
    // Without a toggle the header gets no chevron, hand cursor or event filter, so clicks on it do
    // nothing.
    if (m_inputs.onToggle) {
        row->addSpacing(4);
        m_chevron = new IconView(posIcon(PosIcon::expandMore, TextTone::muted), 20, m_header);
        row->addWidget(m_chevron);
        m_header->setCursor(Qt::PointingHandCursor);
        m_header->setAccessibleName(m_inputs.title);
        m_header->installEventFilter(this);
    }
    column->addWidget(m_header);

    auto* clipColumn = new QVBoxLayout(m_clip);
    clipColumn->setContentsMargins(0, 0, 0, 0);
    m_body->setParent(m_clip);
    auto* bodyColumn = new QVBoxLayout(m_body);
    // No top padding: the header's own bottom padding already parts the two.
    bodyColumn->setContentsMargins(kPad, 0, kPad, kPad);
    if (child)
        bodyColumn->addWidget(child);
    clipColumn->addWidget(m_body, 0, Qt::AlignTop);
    column->addWidget(m_clip);

    setOpenness(m_inputs.expanded ? 1 : 0);
    applyColours();
}

void ProductEditSection::setState(bool expanded, bool hasError)
{
    // Both are worked out before the new state is stored; a repeated call with the same state
    // finds neither true and leaves a running motion alone.
    const bool opening = expanded && !m_inputs.expanded;
    const bool closing = !expanded && m_inputs.expanded;
    m_inputs.expanded = expanded;
    if (m_inputs.hasError != hasError) {
        m_inputs.hasError = hasError;
        applyColours();
    }
    if (opening || closing)
        animateOpenness(opening);
}

void ProductEditSection::setSummary(const QString& summary, bool active)
{
    if (!m_summary || (m_summary->text() == summary && m_inputs.summaryActive == active))
        return;
    m_inputs.summary = summary;
    m_inputs.summaryActive = active;
    m_summary->setText(summary);
    setTextRole(m_summary, TextRole::labelSmall, active ? TextTone::accent : TextTone::muted);
}

void ProductEditSection::handleToggle()
{
    if (!m_inputs.onToggle)
        return;
    // Read before the toggle, because the host may call setState from inside it and change the
    // flag.
    const bool wasOpen = m_inputs.expanded;
    m_inputs.onToggle();
    // The scroll waits as long as the opening motion lasts, so that the content has its full
    // height and the bar its full range.
    if (!wasOpen)
        QTimer::singleShot(toggleMs, this, [this] { scrollIntoView(); });
}

void ProductEditSection::scrollIntoView()
{
    // The nearest scroll area up the parent chain is used, and outside one nothing happens.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(up);
        if (!scroll || !scroll->widget())
            continue;
        const int top = mapTo(scroll->widget(), QPoint(0, 0)).y();
        auto* bar = scroll->verticalScrollBar();
        if (ReducedMotion::requested()) {
            bar->setValue(top);
            return;
        }
        auto* motion = new QVariantAnimation(bar);
        motion->setStartValue(bar->value());
        // Capped at the bar's range: with top at 900 and a maximum of 600 the motion eases to 600
        // instead of hitting the end early and stopping dead.
        motion->setEndValue(std::min(top, bar->maximum()));
        motion->setDuration(toggleMs);
        motion->setEasingCurve(QEasingCurve::OutCubic);
        connect(motion, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        motion->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
}

void ProductEditSection::animateOpenness(bool opening)
{
    if (m_chevron)
        m_chevron->setIcon(posIcon(opening ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted));
    // Stopped before the jump below too, or the old motion would go on writing its own openness.
    if (m_motion)
        m_motion->stop();
    if (ReducedMotion::requested() || !isVisible()) {
        setOpenness(opening ? 1 : 0);
        return;
    }
    if (!m_motion) {
        m_motion = new QVariantAnimation(this);
        m_motion->setDuration(toggleMs);
        connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpenness(v.toDouble()); });
    }
    m_motion->setEasingCurve(opening ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    // Starts from where the card stands now: one reversed at 0.4 opens from 0.4 to 1 with no jump.
    m_motion->setStartValue(m_openness);
    m_motion->setEndValue(opening ? 1.0 : 0.0);
    m_motion->start();
}

void ProductEditSection::setOpenness(double openness)
{
    m_openness = openness;
    if (m_chevron)
        m_chevron->setIcon(posIcon(m_inputs.expanded ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted));
    // The body stays built while closed: its fields keep their text and are still validated.
    if (openness >= 1) {
        // The limit is lifted when fully open, so the body can grow later, say by a new row or an
        // error line.
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        m_clip->setVisible(true);
    } else if (openness <= 0) {
        m_clip->setMaximumHeight(0);
        m_clip->setVisible(false);
    } else {
        m_clip->setVisible(true);
        // A body that asks for 200 pixels is given 100 at openness 0.5; the hint is read afresh at
        // each step.
        m_clip->setMaximumHeight(static_cast<int>(m_body->sizeHint().height() * openness));
    }
    updateGeometry();
}

void ProductEditSection::applyColours()
{
    const TextTone tone = m_inputs.hasError ? TextTone::danger : TextTone::ink;
    m_icon->setIcon(posIcon(m_inputs.icon, tone));
    setTextRole(m_title, TextRole::titleMedium, tone, QFont::DemiBold);
    update();
}

void ProductEditSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        update();
}

bool ProductEditSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that is dragged off the header and let go elsewhere does not count as a click.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            handleToggle();
            return true;
        }
    }
    if (watched == m_header && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void ProductEditSection::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the one-pixel pen on whole pixels: at a width of 100 the path runs
    // from 0.5 to 99.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(card, tokens.surface);
    painter.setPen(QPen(m_inputs.hasError ? tokens.danger : tokens.rule, 1));
    painter.drawPath(card);
}

}  // namespace brelvo
