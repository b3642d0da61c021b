/*
 * Builds a two-line row whose chevron is painted, not laid out as a widget. The constructor stores
 * the route and the push callback, and a left release inside the tile hands the route's name to
 * that callback. Navigation itself is left to the caller.
 */
#include "common_widgets/setup_tile.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int kTwoLineRowHeight = 72;
}

SetupTile::SetupTile(const QIcon& icon, const QString& title, const QString& subtitle, AppRoute route, Push push,
                     QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel(subtitle)), m_route(route),
      m_push(std::move(push))
{
    setCursor(Qt::PointingHandCursor);
    // Only a minimum, so a subtitle that wraps can make the tile taller.
    setMinimumHeight(kTwoLineRowHeight);
    auto* iconView = new IconView(icon, 24);
    setTextRole(m_title, TextRole::bodyLarge, TextTone::ink);
    setTextRole(m_subtitle, TextRole::bodyMedium, TextTone::muted);
    m_subtitle->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 40, 8);   // the chevron is painted in the right margin
    row->setSpacing(16);
    row->addWidget(iconView);
    row->addLayout(texts, 1);
}

void SetupTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_push)
        m_push(routeName(m_route));
}

void SetupTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At width 400 the chevron spans 364 to 388, clear of the texts, which end at 360. Dividing by
    // 2.0 keeps the half pixel of an odd height: 73 gives 24.5.
    paintPosIcon(painter, PosIcon::chevronRight, QRectF(width() - 36, (height() - 24) / 2.0, 24, 24),
                 PosTokensContext::of(this).inkMuted);
}

}  // namespace brelvo
