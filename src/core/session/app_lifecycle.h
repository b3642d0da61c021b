#pragma once

// The application's lifecycle as a desktop gives it: the window regaining focus resumes,
// minimising hides and then pauses, restoring resumes, and closing the window asks to exit
// (answered at once, so the window closes).

#include "base/di/provider.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace brelvo {

enum class LifecycleState { resumed, inactive, hidden, paused };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr);
    ~AppLifecycle() override;

    // Follows the application's focus and this window's minimising and closing.
    void watch(QWidget* window);

    LifecycleState state() const { return m_state; }

    // What the platform reported; tests call these directly too.
    void resume();
    void deactivate();
    void hide();
    void pause();
    void requestExit();

signals:
    void resumed();
    void paused();
    void hidden();
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LifecycleState m_state = LifecycleState::resumed;
    QPointer<QWidget> m_window;
    bool m_followsApplication = false;
};

inline const Provider<AppLifecycle> appLifecycleProvider{[](Ref&) { return std::make_unique<AppLifecycle>(); }};

}  // namespace brelvo
