/*
 * Draws a rounded card with a soft shadow around a child widget. Each resize renders the shadow as
 * a small blurred alpha mask; each paint tints that mask, stretches it over the whole widget and
 * draws the card on top. The widget's outer margin, kShadowRoom, is left to the shadow, and the
 * layout places the child inside the card.
 */
#include "common_widgets/backdrop_card.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/swatch.h"

#include <QPainter>
#include <QVBoxLayout>

#include <vector>

namespace brelvo {

namespace {

constexpr int kBlur = 64;
constexpr int kSpread = -12;
constexpr int kOffsetY = 20;

// Three box blurs approximate a Gaussian of the shadow's blur.
void blurAlpha(QImage& image, int radius)
{
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int outer = horizontal ? h : w, inner = horizontal ? w : h;
            for (int o = 0; o < outer; ++o) {
                const auto at = [&](int i) -> uchar& {
                    const int x = horizontal ? i : o, y = horizontal ? o : i;
                    return image.scanLine(y)[x];
                };
                // The pass writes back in place, so it reads from a copy; otherwise pixels already
                // blurred would feed into the next sums.
                for (int i = 0; i < inner; ++i)
                    line[size_t(i)] = at(i);
                int sum = 0;
                // Positions beyond either end count as the edge pixel, so the divisor stays the
                // full window size.
                for (int i = -radius; i <= radius; ++i)
                    sum += line[size_t(std::clamp(i, 0, inner - 1))];
                for (int i = 0; i < inner; ++i) {
                    at(i) = uchar(sum / (2 * radius + 1));
                    // Slides the window by one pixel instead of summing it anew: with radius 4 at
                    // i = 10 it covers 6 to 14, then takes in 15 and drops 6.
                    sum += line[size_t(std::min(i + radius + 1, inner - 1))] - line[size_t(std::max(i - radius, 0))];
                }
            }
        }
    }
}

}  // namespace

BackdropCard::BackdropCard(QWidget* child, std::optional<int> width, QMargins insets, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowRoom + insets);
    if (child)
        layout->addWidget(child);
    // The given width is that of the visible card, so the shadow's margins are added to it.
    if (width)
        setFixedWidth(*width + kShadowRoom.left() + kShadowRoom.right());
}

QRect BackdropCard::cardRect() const
{
    return rect().marginsRemoved(kShadowRoom);
}

void BackdropCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Drawn small and scaled up: the blur is soft enough that a quarter resolution is invisible.
    constexpr int kScale = 4;
    QImage mask(size() / kScale, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The block ends this painter before blurAlpha writes to the same image.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.3)));
        // The negative spread shrinks the card by 12 on each side before the shift of 20: the
        // shadow starts 32 below the card's top and ends 8 below its bottom.
        const QRectF shadow = QRectF(cardRect().adjusted(-kSpread, -kSpread, kSpread, kSpread).translated(0, kOffsetY));
        painter.drawRoundedRect(QRectF(shadow.topLeft() / kScale, shadow.size() / kScale), kRadius / double(kScale),
                                kRadius / double(kScale));
    }
    // Comes to 4 mask pixels, a window of 9; three passes reach 12 mask pixels, or 48 on the
    // widget.
    blurAlpha(mask, kBlur / 2 / kScale / 2);
    m_shadow = mask;
}

void BackdropCard::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_shadow.isNull()) {
        // The alpha mask tinted with the overlay shadow colour.
        QImage tinted(m_shadow.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(kOverlayShadow());
        QPainter tint(&tinted);
        // Keeps the fill colour but scales its opacity by the mask's alpha.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, m_shadow);
        tint.end();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), tinted);
    }
    painter.setPen(QPen(t.rule, 1));
    painter.setBrush(t.surface);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
    // pixels instead of smearing it over two.
    painter.drawRoundedRect(QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace brelvo
