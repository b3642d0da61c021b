#pragma once

#include "engine.h"

#include <QWidget>

#include <memory>

namespace brelvo {

// The main window: a top-level window whose only content is the engine's view.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(EngineProject project, QString programDir);
    ~HostWindow() override;

    // Sizes are logical pixels; Qt applies the device-pixel ratio. The window stays hidden
    // until the application has put its first content into the view; `fullScreen` shows it over
    // the whole screen.
    bool open(const QString& title, QPoint origin, QSize size, bool fullScreen = false);
    QString lastError() const { return m_error; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onOpened();
    void onClosing();
    void attachContent(QWidget* child);
    void fitFrameOnScreen();

    EngineProject m_project;
    QString m_programDir;
    std::unique_ptr<Engine> m_engine;
    QWidget* m_view = nullptr;
    QString m_error;
    bool m_fullScreen = false;
    bool m_fitted = false;  // the frame the window manager added has been brought on screen
};

}  // namespace brelvo
