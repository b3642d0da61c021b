/*
 * Every text button goes through one helper for its look, enabled state and action, and its
 * constructor then overrides what differs. Segments instead swap their `variant` property on each
 * toggle.
 */
#include "common_widgets/text_buttons.h"

#include "core/theme/text_role.h"

#include <QStyle>

namespace brelvo {

namespace {

// An empty `onPressed` leaves the button disabled and unconnected. The enabled state is read
// before the function is moved away.
void attach(QPushButton* button, std::function<void()> onPressed)
{
    button->setProperty("variant", "text");
    button->setEnabled(bool(onPressed));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onPressed));
}

}  // namespace

ActionTextButton::ActionTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(text, parent)
{
    attach(this, std::move(onPressed));
    // Must follow `attach`, which has just written "text" into the same property.
    setProperty("variant", "barText");
    setTextRole(this, TextRole::titleLarge);
    // A thumb's target, however short the text (a themed sheet's padding gives the height).
    setMinimumWidth(48);
}

PageTextButton::PageTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(text, parent)
{
    attach(this, std::move(onPressed));
    setMinimumSize(48, 48);
}

CustomTextButton::CustomTextButton(const QString& text, const QFont& style, std::function<void()> onPressed,
                                   QWidget* parent)
    : QPushButton(text, parent)
{
    attach(this, std::move(onPressed));
    setFont(style);
    setFixedHeight(48);
}

// Apply once only: a second pass turns "&&" into "&&&&", which shows as two ampersands.
QString literalAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void makeSegment(QPushButton* button)
{
    button->setCheckable(true);
    const auto look = [button](bool checked) {
        button->setProperty("variant", checked ? "segmentChosen" : "segment");
        // Style sheet rules that select on a property are not matched again when it changes, so
        // the button is polished anew.
        button->style()->unpolish(button);
        button->style()->polish(button);
        button->update();
    };
    // `toggled` reports changes only, so the starting look is set by hand.
    look(button->isChecked());
    QObject::connect(button, &QPushButton::toggled, button, look);
}

}  // namespace brelvo
