#pragma once

#include "core/theme/backdrop_pools.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

class RandomSource;

// The animated ground of the sign-in and lock screens: two soft colour pools that arrive in one
// of four ways within 700 ms and then stay still, under a foreground (usually a BackdropCard).
class Backdrop : public QWidget {
    Q_OBJECT
public:
    // Builds the foreground; it may follow the arrival through the animation it is given.
    using Builder = std::function<QWidget*(Backdrop* backdrop, QVariantAnimation* arrival)>;

    Backdrop(Oklch tint, RandomSource& random, Builder builder, QWidget* parent = nullptr);

    static PoolColours poolsFor(const PosTokens& tokens, const Oklch& tint) { return BackdropPools::poolsFor(tokens, tint); }

    Arrival arrival();
    QVariantAnimation& controller() { return m_controller; }
    double progress() const;
    PoolState pool(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void finish();

    Oklch m_tint;
    RandomSource& m_random;
    std::optional<Arrival> m_arrival;
    QVariantAnimation m_controller;
    std::optional<PoolColours> m_colours;
    bool m_started = false;
};

}  // namespace brelvo
