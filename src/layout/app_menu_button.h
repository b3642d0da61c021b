#pragma once

#include <QWidget>

class QToolButton;

namespace brelvo {

// The leading part of every app bar: a back (or, on a full-screen dialog page, close) button
// where the page can go back, and the menu button where a menu is available.
class AppMenuButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSingleWidth = 56;
    static constexpr int kDoubleWidth = 104;

    // None when the page can neither go back nor open a menu.
    static QWidget* leadingFor(QWidget* context);
    static int leadingWidthFor(const QWidget* context);

    QToolButton* backButton() const { return m_back; }
    QToolButton* menuButton() const { return m_menu; }

private:
    explicit AppMenuButton(QWidget* context);
    void rebuild();

    QToolButton* m_back = nullptr;
    QToolButton* m_menu = nullptr;
};

}  // namespace brelvo
