#pragma once

// Painted pieces of the scheduling and temperature screens whose colours come from the theme on
// each paint: an icon-font glyph in a colour, and a rounded card with a fill and an outline.

#include "core/theme/pos_tokens.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;

namespace brelvo {

using TokenColour = std::function<QColor(const PosTokens&)>;

// Codes, ids and error texts are set in a monospaced face at the widget's own size.
void setMonospace(QWidget* widget);

// One glyph of the icon font, `size` square, in the colour the theme gives.
class ToneGlyph : public QWidget {
public:
    ToneGlyph(char16_t glyph, int size, TokenColour colour, QWidget* parent = nullptr);
    void setGlyph(char16_t glyph, TokenColour colour);
    char16_t glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_glyph;
    TokenColour m_colour;
};

// A rounded card in a fill, with an outline when one is given; with an action the whole card
// answers a tap.
class ToneCard : public QFrame {
public:
    ToneCard(TokenColour fill, std::optional<TokenColour> outline = std::nullopt, double outlineWidth = 1.5,
             int radius = 12, QWidget* parent = nullptr);
    void setLook(TokenColour fill, std::optional<TokenColour> outline);
    void setOnTap(std::function<void()> onTap);
    bool hasOutline() const { return m_outline.has_value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TokenColour m_fill;
    std::optional<TokenColour> m_outline;
    double m_outlineWidth;
    int m_radius;
    std::function<void()> m_onTap;
};

// A small pill in a colour: the colour at 12 % as its fill and 40 % as its edge, an optional
// glyph and the text in the colour, darkened or lightened to read on the surface.
class TintPill : public QWidget {
public:
    TintPill(const QString& text, TokenColour colour, std::optional<char16_t> glyph = std::nullopt, int radius = 10,
             QWidget* parent = nullptr);
    void setLook(const QString& text, TokenColour colour);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    QString m_text;
    TokenColour m_colour;
    std::optional<char16_t> m_glyph;
    int m_radius;
};

}  // namespace brelvo
