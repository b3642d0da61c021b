#include "common_widgets/pos_style.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/pos_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace brelvo {

namespace {

// A box of several lines of text, outlined like a one-line field. The inverted log panes draw
// their own (none) through the style sheet.
bool isTextBox(const QWidget* widget)
{
    return widget && (widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit")) &&
           !widget->property("inverted").toBool();
}

}  // namespace

PosStyle::PosStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PosStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const PosTokens& t = PosTokensContext::of(widget);
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox: {
        const bool ticked = option->state & (State_On | State_NoChange);
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(ticked ? Qt::NoPen : QPen(t.rule, 1.5));
        painter->setBrush(ticked ? (enabled ? t.accent : t.inkMuted) : QColor(Qt::transparent));
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
        if (ticked) {
            painter->setPen(QPen(t.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath mark;
            if (option->state & State_NoChange) {
                mark.moveTo(box.left() + box.width() * 0.25, box.center().y());
                mark.lineTo(box.right() - box.width() * 0.25, box.center().y());
            } else {
                mark.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
                mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
                mark.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
            }
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(mark);
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        const bool selected = option->state & State_On;
        const QColor colour = selected && enabled ? t.accent : t.rule;
        const QRectF ring = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            painter->drawEllipse(ring.center(), ring.width() * 0.27, ring.height() * 0.27);
        }
        painter->restore();
        return;
    }
    case PE_Frame:
        if (!isTextBox(widget))
            break;
        [[fallthrough]];
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        if (element == PE_FrameLineEdit)
            return;   // the panel draws its own outline
        const bool focused = (option->state & State_HasFocus) || (element == PE_Frame && widget->hasFocus());
        const bool error = widget && widget->property("error").toBool();
        const QColor outline = error ? t.danger : focused ? t.accent : t.rule;
        const double width = focused && !error ? 1.6 : 1.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(outline, width));
        painter->setBrush(t.well);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
        painter->restore();
        return;
    }
    case PE_FrameFocusRect:
        return;   // focus shows as the accent outline of the focused control itself
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int PosStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 18;
    case PM_DefaultFrameWidth:
        if (widget && (widget->inherits("QLineEdit") || isTextBox(widget)))
            return 8;   // room inside the rounded outline
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize PosStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                 const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    // Fields and check boxes are touched like buttons, so they take a button's height.
    if (type == CT_LineEdit || type == CT_CheckBox)
        size.setHeight(std::max(size.height(), kTouchRowHeight));
    return size;
}

}  // namespace brelvo
