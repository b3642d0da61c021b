/*
 * Shows an offline icon with a sentence, either as a compact row or as a centred column. The
 * sentence is fixed at construction, while the icon is a pixmap that paintIcon() renders again
 * when the parent or style changes.
 */
#include "common_widgets/needs_internet.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_icon.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace brelvo {

QString needsInternetText(const std::optional<QString>& action)
{
    if (!action)
        return offlineSentence();
    // The action has to read on from "Can't": "print a report" gives "Can't print a report while
    // offline."
    return QStringLiteral("Can't ") + *action + QStringLiteral(" while offline.");
}

// The labels are created without a parent; adding them to the layout of this widget hands them
// over to it.
NeedsInternet::NeedsInternet(const std::optional<QString>& action, bool isInline, QWidget* parent)
    : QWidget(parent), m_icon(new QLabel), m_text(new QLabel(needsInternetText(action))), m_iconSize(isInline ? 18 : 40)
{
    m_text->setWordWrap(true);
    setTextTone(m_text, TextTone::muted);
    m_icon->setFixedSize(m_iconSize, m_iconSize);
    if (isInline) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(m_icon);
        row->addWidget(m_text, 1);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addWidget(m_text);
        m_text->setAlignment(Qt::AlignCenter);
    }
    paintIcon();
}

QString NeedsInternet::text() const
{
    return m_text->text();
}

void NeedsInternet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours are looked up from this widget's place in the tree, so a pixmap painted under an
    // earlier parent may have the wrong ones.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
        paintIcon();
}

void NeedsInternet::paintIcon()
{
    const PosTokens& t = PosTokensContext::of(this);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, then drawn in logical ones: at ratio 2 an 18 pixel icon gets 36 by
    // 36 pixels and stays sharp. The ratio must be set before the painter begins.
    QPixmap pixmap(QSize(m_iconSize, m_iconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before the icon is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintStatusIcon(painter, StatusIcon::cloudOff, QRectF(0, 0, m_iconSize, m_iconSize), t.inkMuted);
    m_icon->setPixmap(pixmap);
}

}  // namespace brelvo
