#pragma once

#include <QToolBar>

class QLabel;

namespace brelvo {

// The bar at the top of a screen: in the bar colours, 56 high, the standard leading buttons
// (back or close, and the menu) in their reserved width, the title in the app-bar style after
// 16 of space, and the screen's actions at the end.
class AppBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kTitleSpacing = 16;

    // `context` is the screen the bar belongs to; the leading buttons follow its page and menu.
    AppBar(QWidget* context, const QString& title);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    QWidget* leading() const { return m_leading; }

    // Adds an action widget at the end, in the order called.
    void addTrailing(QWidget* action);

protected:
    void changeEvent(QEvent* event) override;

private:
    void flushLayout();

    QWidget* m_leading = nullptr;
    QLabel* m_title;
};

}  // namespace brelvo
