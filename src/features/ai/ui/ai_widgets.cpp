#include "features/ai/ui/ai_widgets.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"

#include <QIconEngine>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace brelvo::ai {

namespace {

class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(char16_t code, TextTone tone) : m_code(code), m_tone(tone) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const PosTokens& tokens = PosTokensContext::of(nullptr);
        const QColor themed = colourOf(m_tone, tokens);
        painter->save();
        painter->setFont(iconFont(std::min(rect.width(), rect.height())));
        painter->setPen(mode == QIcon::Disabled || !themed.isValid() ? tokens.inkMuted : themed);
        painter->drawText(rect, Qt::AlignCenter, QString(QChar(m_code)));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphEngine(m_code, m_tone); }

private:
    char16_t m_code;
    TextTone m_tone;
};

}  // namespace

QIcon glyphIcon(char16_t code, TextTone tone)
{
    return QIcon(new GlyphEngine(code, tone));
}

QLabel* wrappedLabel(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role, tone);
    return label;
}

QScrollArea* clearScrollArea(const QString& name, Qt::Orientation scrolls)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (scrolls == Qt::Vertical)
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

SurfaceCard::SurfaceCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void SurfaceCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SurfaceCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

}  // namespace brelvo::ai
