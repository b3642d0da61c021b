#pragma once

// The lock screen behind the staff PIN dialog: the animated backdrop in the shop's tint, the
// shop's logo, name and clock at the top left, the wordmark at the foot, the dialog centred.

#include "common_widgets/product_image.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "core/theme/oklch.h"
#include "core/theme/pos_tokens.h"

#include <QDateTime>
#include <QLabel>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;

namespace brelvo {

class Backdrop;
class ProviderContainer;

// The shop's logo for the lock screen, from its storage key at the given size; none draws no
// logo. A seam so that tests can draw it without the photo bucket.
using StorefrontLogoFactory = std::function<QWidget*(const QString& key, QSize size, QWidget* parent)>;
inline const Provider<StorefrontLogoFactory> storefrontLogoFactoryProvider{[](Ref& ref) {
    ProviderContainer& container = ref.container();
    return StorefrontLogoFactory([&container](const QString& key, QSize size, QWidget* parent) -> QWidget* {
        return new ProductImage(container,
                                ProductImageInputs{.imageKey = key,
                                                   .width = size.width(),
                                                   .height = size.height(),
                                                   .fit = ImageFit::cover,
                                                   .borderRadius = 10,
                                                   .fetchStored = true},
                                parent);
    });
}};

// The local date and time as the lock screen shows it: "9:05 AM  ·  Monday 14 December".
QString lockClockText(const QDateTime& at);

// Where an element stands as the backdrop arrives (animation value 0 to 1), for the delay it
// waits: its opacity and how far below its place it is drawn.
struct Settling {
    double opacity = 1;
    double shiftDown = 0;
};
Settling settlingAt(double value, double delay);

// The clock line: the time taken when it is made and again every 60 s while it is shown.
class LockClock : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTick{60};

    explicit LockClock(Clock& clock, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    Clock& m_clock;
    TimerHandle m_ticks;
};

class LockBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 32;
    static constexpr int kLogoSize = 48;
    static constexpr double kHeaderDelay = 0.15;
    static constexpr double kWordmarkDelay = 0.45;

    LockBackdrop(ProviderContainer& container, QWidget* foreground, QWidget* parent = nullptr);

    // The accent when it has colour enough, else a soft colour of the preset's temperature.
    static Oklch tintFor(const PosTokens& tokens);

    Backdrop* backdrop() const { return m_backdrop; }
    QWidget* header() const { return m_header; }
    QLabel* siteName() const { return m_siteName; }
    LockClock* clock() const { return m_clock; }
    QLabel* wordmark() const { return m_wordmark; }
    QWidget* logo() const { return m_logo; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void showLogo(const std::optional<QString>& key);

    ProviderContainer& m_container;
    Backdrop* m_backdrop = nullptr;
    QWidget* m_layer = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QWidget* m_logo = nullptr;
    QString m_logoKey;
    QLabel* m_siteName = nullptr;
    LockClock* m_clock = nullptr;
    QLabel* m_wordmark = nullptr;
    QGraphicsOpacityEffect* m_headerFade = nullptr;
    QGraphicsOpacityEffect* m_wordmarkFade = nullptr;
    QVariantAnimation* m_arrival = nullptr;
    ProviderConsumer m_consumer;
};

// The lock screen with `dialog` centred over it.
QWidget* lockedPin(ProviderContainer& container, QWidget* dialog);

}  // namespace brelvo
