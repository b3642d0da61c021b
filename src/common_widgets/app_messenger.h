#pragma once

#include "common_widgets/snack_bar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

// The application-wide messenger: code without a screen of its own shows snack bars through
// it, over the root the application installed. Its messages wait behind one that offers an
// action (SnackBar::queueOn).
class AppMessenger {
public:
    void install(QWidget* root) { m_root = root; }
    QWidget* root() const { return m_root; }
    // False when no root is installed, so the caller knows the message was not shown.
    bool showSnackBar(const QString& text, const QString& actionText = {}, std::function<void()> onAction = {},
                      SnackBar::Tone tone = SnackBar::Tone::plain,
                      std::optional<Clock::Duration> lasting = std::nullopt);
    // Hides every snack bar over the root, and drops those waiting.
    void clearSnackBars();

private:
    QPointer<QWidget> m_root;
};

inline AppMessenger appMessengerKey;

}  // namespace brelvo
