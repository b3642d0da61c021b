#pragma once

#include <QWidget>

namespace brelvo {

class EmptyPlaceholderWidget;

// The page for a location no route matches: an empty app bar and the message, with a way home.
class NotFoundScreen : public QWidget {
    Q_OBJECT
public:
    NotFoundScreen(const QString& message, QWidget* parent);
    EmptyPlaceholderWidget* placeholder() const { return m_placeholder; }

private:
    EmptyPlaceholderWidget* m_placeholder;
};

}  // namespace brelvo
