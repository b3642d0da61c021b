#pragma once

// The shape the printer and terminal setup dialogs share: a card over the window with a title (and a muted
// line under it), a scrolling column of a set width that narrows with the window, and the
// actions along the bottom.

#include <QString>

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace brelvo {

struct SetupDialogFrame {
    QFrame* card = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;  // none unless one was given
    QScrollArea* scroll = nullptr;
    QVBoxLayout* content = nullptr;
    QHBoxLayout* actions = nullptr;  // starts with a stretch
};

SetupDialogFrame buildSetupDialogFrame(QDialog* dialog, const QString& title, int contentWidth,
                                       const QString& subtitle = {});

enum class SetupButtonLook { text, outlined, filled };
QPushButton* setupDialogButton(const QString& text, const QString& key, SetupButtonLook look);

// A field's label above it, in the small strong style.
QLabel* setupFieldLabel(const QString& text);

}  // namespace brelvo
