/*
 * Wraps one child in a layout without margins and paints the background behind it: a flat fill
 * when the tokens give no rim colour, otherwise a radial gradient from canvas to rim. Tokens set
 * through forTokens win over those looked up from the context at each paint.
 */
#include "common_widgets/canvas_vignette.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/backdrop_pools.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace brelvo {

CanvasVignette::CanvasVignette(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

CanvasVignette* CanvasVignette::forTokens(PosTokensPtr tokens, QWidget* child, QWidget* parent)
{
    auto* vignette = new CanvasVignette(child, parent);
    vignette->m_tokens = std::move(tokens);
    return vignette;
}

void CanvasVignette::paintEvent(QPaintEvent*)
{
    const PosTokensPtr tokens = m_tokens ? m_tokens : PosTokensContext::tokens(this);
    QPainter painter(this);
    const std::optional<QColor> rim = vignetteRimFor(*tokens);
    if (!rim) {
        painter.fillRect(rect(), tokens->canvas);
        return;
    }
    // The centre sits at 40% of the height: a 1000 by 500 widget is lit from (500, 200) with
    // radius 600.
    const QPointF centre(width() / 2.0, height() / 2.0 * (1 - 0.2));
    QRadialGradient gradient(centre, 1.2 * std::min(width(), height()));
    gradient.setColorAt(0, tokens->canvas);
    gradient.setColorAt(1, *rim);
    painter.fillRect(rect(), gradient);
}

}  // namespace brelvo
