#pragma once

#include "common_widgets/brand_logo.h"
#include "base/clock.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVariantAnimation;

namespace brelvo {

class VersionStamp;

// What the window shows from the first frame until the application root is ready: the logo,
// revealed from the left as start-up progresses, and the version.
class StartupSplash : public QWidget {
    Q_OBJECT
public:
    struct Colours {
        QColor canvas;
        QColor ink;
        QColor inkMuted;
        bool dark = false;
    };

    static inline const QString logoAsset = kBrandLogoAsset;
    static constexpr int logoWidth = 258;

    // Makes a splash the view's only content; completes once its first frame has been drawn.
    static QCoro::Task<StartupSplash*> show(QWidget* view, Clock& clock = Clock::system());
    // Moves the progress pair: the bar jumps to at least `floor` and creeps towards `ceiling`.
    static void step(double floor, double ceiling);
    static std::pair<double, double> currentStep();

    StartupSplash(QImage logo, Clock& clock, QWidget* parent = nullptr);
    ~StartupSplash() override;

    double progress() const { return m_progress; }             // where the bar is heading
    double animatedProgress() const { return m_animated; }     // what is drawn now
    const Colours& colours() const { return m_colours; }

signals:
    void firstFrameDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFloor();
    void creep();
    void moveTo(double progress);
    QImage tinted(const QColor& colour, QSize size, qreal ratio) const;

    QImage m_logo;
    Colours m_colours;
    double m_progress = 0;
    double m_animated = 0;
    TimerHandle m_creep;
    QVariantAnimation* m_animation = nullptr;
    VersionStamp* m_stamp = nullptr;
    bool m_drawn = false;
};

}  // namespace brelvo
