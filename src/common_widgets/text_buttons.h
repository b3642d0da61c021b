#pragma once

#include <QPushButton>

#include <functional>

namespace brelvo {

// A text button for an app bar's actions, in the bar's ink, 16 logical pixels clear on each side.
// Disabled without an action.
class ActionTextButton : public QPushButton {
    Q_OBJECT
public:
    ActionTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);
};

// A text button on a page or a banner, in the accent ink (the bar's ink is the canvas's colour in
// one theme or the other), at least a thumb's target. Disabled without an action.
class PageTextButton : public QPushButton {
    Q_OBJECT
public:
    PageTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);
};

// A text button 48 logical pixels high, its text centred in the style given. Disabled without an
// action.
class CustomTextButton : public QPushButton {
    Q_OBJECT
public:
    CustomTextButton(const QString& text, const QFont& style, std::function<void()> onPressed,
                     QWidget* parent = nullptr);
};

// `text` as a button or menu entry shows it: Qt reads a lone "&" there as the mark of a shortcut
// key and drops it ("Preview & Email" would show as "Preview  Email").
QString literalAmpersands(QString text);

// Makes `button` one of two or more checkable choices: outlined, and filled in the accent while
// checked. The look follows the checked state through the button's variant, so its palette (and
// what reads it) carries the colours shown.
void makeSegment(QPushButton* button);

}  // namespace brelvo
