#include "common_widgets/setup_tile.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brelvo {

SetupTile::SetupTile(const QIcon& icon, const QString& title, const QString& subtitle, AppRoute route, Push push,
                     QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel(subtitle)), m_route(route),
      m_push(std::move(push))
{
    setCursor(Qt::PointingHandCursor);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon.pixmap(24, 24));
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
    row->addWidget(iconLabel);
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
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PosTokensContext::of(this).inkMuted, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(width() - 24, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-3, -6));
    chevron.lineTo(c + QPointF(3, 0));
    chevron.lineTo(c + QPointF(-3, 6));
    painter.drawPath(chevron);
}

}  // namespace brelvo
