/*
 * Draws check boxes, radio buttons, text fields and non-editable drop-downs in the theme's
 * colours, and leaves the rest to Fusion. Colours come from the tokens of the widget being drawn,
 * looked up at each call, so the style itself holds no theme state. Fields, text boxes and framed
 * drop-downs share paintFieldOutline. For drop-downs, drawing, sub-control rectangles and size
 * must agree, so the three methods use the same insets and the same test for editable ones.
 */
#include "common_widgets/pos_style.h"

#include "common_widgets/pos_icon.h"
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
    // Without a widget the answer is false, and drawPrimitive relies on that. The classes are
    // matched by name through the meta-object, so subclasses count as well.
    return widget && (widget->inherits("QPlainTextEdit") || widget->inherits("QTextEdit")) &&
           !widget->property("inverted").toBool();
}

// A drop-down's text starts where a field's does; its arrow is centred in a narrow strip at the
// end, so a drop-down takes little more than its longest entry beside other controls in a row.
constexpr int kComboTextInset = 12;
// The strip is reserved twice, in subControlRect and in sizeFromContents; both must use this
// constant or the longest entry gets cut off or gains an empty gap.
constexpr int kComboArrowWidth = 30;
constexpr double kComboArrowGlyph = 24;

// A field's rounded outline on the well: the accent's, a little wider, while it has focus; the
// danger colour's when the widget says it is in error.
void paintFieldOutline(QPainter* painter, const QRect& rect, const PosTokens& t, bool focused, const QWidget* widget)
{
    // The error colour wins over focus and keeps the thin line, so a focused field in error looks
    // the same as an unfocused one.
    const bool error = widget && widget->property("error").toBool();
    const QColor outline = error ? t.danger : focused ? t.accent : t.rule;
    const double width = focused && !error ? 1.6 : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, width));
    painter->setBrush(t.well);
    // A pen is centred on its path, so the box is drawn in by half the pen's width to keep the
    // stroke inside the rectangle: 0.8 for the focused 1.6.
    painter->drawRoundedRect(QRectF(rect).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    painter->restore();
}

}  // namespace

// The proxy style takes ownership of the Fusion style it is given.
PosStyle::PosStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PosStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const PosTokens& t = PosTokensContext::of(widget);
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox: {
        // A partly checked box is filled like a ticked one and differs only in its mark, a dash in
        // place of the tick.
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
                // In an 18 pixel indicator the box is 16 wide, so the dash runs from 4 to 12
                // pixels past its left edge.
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
        // A disabled button loses the accent but keeps its dot, so the choice can still be read.
        const QColor colour = selected && enabled ? t.accent : t.rule;
        // The 1.5 inset leaves room for the outer half of the 2 wide pen. An 18 pixel indicator
        // gives a ring 15 wide and a dot with a radius of about 4.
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
        // Other frames break out to Fusion. Past this test the widget is known to exist, which the
        // hasFocus call below depends on.
        if (!isTextBox(widget))
            break;
        [[fallthrough]];
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        if (element == PE_FrameLineEdit)
            return;   // the panel draws its own outline
        const bool focused = (option->state & State_HasFocus) || (element == PE_Frame && widget->hasFocus());
        paintFieldOutline(painter, option->rect, t, focused, widget);
        return;
    }
    case PE_FrameFocusRect:
        return;   // focus shows as the accent outline of the focused control itself
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PosStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // The cast gives null for an option of another kind. An editable drop-down holds a real line
    // edit, so its drawing, rectangles and size are all left to Fusion.
    if (control != CC_ComboBox || !combo || combo->editable) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const PosTokens& t = PosTokensContext::of(widget);
    if (combo->frame)
        paintFieldOutline(painter, combo->rect, t, combo->state & State_HasFocus, widget);
    if (combo->subControls & SC_ComboBoxArrow) {
        // Asking subControlRect keeps the glyph in the strip it reserves, mirrored for
        // right-to-left. The 24 wide glyph leaves 3 on each side of the 30 wide strip.
        const QRectF arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        const QRectF glyph(arrow.center() - QPointF(kComboArrowGlyph / 2, kComboArrowGlyph / 2),
                           QSizeF(kComboArrowGlyph, kComboArrowGlyph));
        QColor colour = t.inkMuted;
        if (!(combo->state & State_Enabled))
            colour.setAlphaF(0.38f);
        paintPosIcon(*painter, PosIcon::arrowDropDown, glyph, colour);
    }
}

QRect PosStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !combo || combo->editable)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect r = combo->rect;
    switch (sub) {
    case SC_ComboBoxArrow:
        // QRect::right is the last pixel inside, hence the + 1. A drop-down from 0 with a width of
        // 200 has right 199, so the strip covers 170 to 199 and the text field below ends at 169.
        return visualRect(combo->direction, r, QRect(r.right() - kComboArrowWidth + 1, r.top(), kComboArrowWidth, r.height()));
    case SC_ComboBoxEditField:
        return visualRect(combo->direction, r, r.adjusted(kComboTextInset, 1, -kComboArrowWidth, -1));
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
        return r;
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

int PosStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // Width and height are equal, which keeps the radio ring a circle.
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
    // Fusion's size is replaced, not enlarged. Contents 100 wide give 142, and taking off the
    // insets of 12 and 30 in subControlRect leaves exactly 100 for the text.
    if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        type == CT_ComboBox && combo && !combo->editable)
        size = QSize(contents.width() + kComboTextInset + kComboArrowWidth, std::max(contents.height() + 12, kTouchRowHeight));
    return size;
}

}  // namespace brelvo
