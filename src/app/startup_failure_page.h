#pragma once

#include <QWidget>

namespace brelvo {

// Shown when a step that start-up waits for failed: what failed, and a way on.
class StartupFailurePage : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailurePage(const QString& details, QWidget* parent = nullptr);

signals:
    void tryAgain();
    void quit();
};

}  // namespace brelvo
