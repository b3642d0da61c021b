/*
 * Lays out a card as one row, icon, words, then an optional chevron, and turns a left release
 * inside it into tapped. addAction puts a button in that row and links its click to the same
 * signal, so either path reaches the card's listeners.
 */
#include "features/online/ui/online_tap_card.h"

#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace brelvo {

OnlineTapCard::OnlineTapCard(PosIcon icon, const QString& title, const QString& subtitle, bool chevron, QWidget* parent)
    : OnlineCard(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 12, 12, 12);
    m_row->setSpacing(14);
    m_row->addWidget(new IconView(posIcon(icon, TextTone::accent), 24), 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("tap-card-title"));
    m_title->setWordWrap(true);
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink);
    m_subtitle = new QLabel(subtitle);
    m_subtitle->setObjectName(QStringLiteral("tap-card-subtitle"));
    m_subtitle->setWordWrap(true);
    setTextRole(m_subtitle, TextRole::bodySmall, TextTone::muted);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    m_row->addLayout(words, 1);
    if (chevron)
        m_row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20), 0, Qt::AlignVCenter);
}

QPushButton* OnlineTapCard::addAction(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setMinimumHeight(40);
    // Index 2 follows the icon at 0 and the words at 1, so the button lands before a chevron; a
    // second action would land before the first.
    m_row->insertWidget(2, button, 0, Qt::AlignVCenter);
    connect(button, &QPushButton::clicked, this, &OnlineTapCard::tapped);
    return button;
}

void OnlineTapCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that got the press also gets its release, so a press dragged off the card arrives
    // here and is dropped by the rect() test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    OnlineCard::mouseReleaseEvent(event);
}

}  // namespace brelvo
