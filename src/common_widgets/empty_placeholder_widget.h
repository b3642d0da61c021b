#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace brelvo {

// What a list shows when it has nothing: the message and a "Go Home" button. The caller
// passes the way home, so this widget stays free of the router.
class EmptyPlaceholderWidget : public QWidget {
    Q_OBJECT
public:
    EmptyPlaceholderWidget(const QString& message, std::function<void()> goHome, QWidget* parent = nullptr);
    QPushButton* homeButton() const { return m_home; }

private:
    QPushButton* m_home;
};

}  // namespace brelvo
