#pragma once

#include <QToolBar>

class QLabel;

namespace brelvo {

// The bar at the top of a screen: in the bar colours, 56 high, the leading buttons it is given in
// their reserved width, the title in the app-bar style after 16 of space, and the screen's
// actions at the end. The shell's AppBar finds its own leading buttons; screens that sit below
// the shell are handed theirs.
class AppBarFrame : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kTitleSpacing = 16;

    // `leading` may be none: the title then starts after the space alone.
    AppBarFrame(QWidget* leading, const QString& title, QWidget* parent);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    QWidget* leading() const { return m_leading; }
    // Shows `widget` in the title's place (a progress ring while the screen works), or the title
    // again when none. The bar takes the widget and deletes the one shown before.
    void setTitleWidget(QWidget* widget);

    // Adds an action widget at the end, in the order called.
    void addTrailing(QWidget* action);

protected:
    void changeEvent(QEvent* event) override;

private:
    void flushLayout();

    QWidget* m_leading = nullptr;
    QLabel* m_title;
    QAction* m_titleAction = nullptr;
    QAction* m_titleWidgetAction = nullptr;
};

}  // namespace brelvo
