#pragma once

// Small pieces the food-safety assistant's screens share: a wrapped label in a text role and a
// card on the surface colour with a rule border.

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace brelvo::fsai {

inline QLabel* label(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* shown = new QLabel(text);
    shown->setWordWrap(true);
    setTextRole(shown, role, tone, weight);
    return shown;
}

class SurfaceCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tokens.rule, 1));
        painter.setBrush(tokens.surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

}  // namespace brelvo::fsai
