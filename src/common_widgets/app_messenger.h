#pragma once

#include "common_widgets/snack_bar.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brelvo {

// The application-wide messenger: code without a screen of its own shows snack bars through
// it, over the root the application installed.
class AppMessenger {
public:
    void install(QWidget* root) { m_root = root; }
    QWidget* root() const { return m_root; }
    // False when no root is installed, so the caller knows the message was not shown.
    bool showSnackBar(const QString& text, const QString& actionText = {}, std::function<void()> onAction = {},
                      SnackBar::Tone tone = SnackBar::Tone::plain);
    // Hides every snack bar over the root.
    void clearSnackBars();

private:
    QPointer<QWidget> m_root;
};

inline AppMessenger appMessengerKey;

}  // namespace brelvo
