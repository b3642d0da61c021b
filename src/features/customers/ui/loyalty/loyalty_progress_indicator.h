#pragma once

// The compact picture of one customer's stamp card: a row of pips for a short card, a bar for
// a long one, the count (7/10) and a marker when the reward is ready or one stamp away. An
// opted-out card shows only a dash.

#include "common_widgets/pos_icon.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace brelvo {

// What the indicator draws, decided from its three inputs alone.
struct LoyaltyProgressLook {
    bool optedOut = false;   // then only "—"
    bool pips = false;       // else the bar
    int pipCount = 0;
    int filledPips = 0;
    double barFraction = 0;
    QString countLabel{};
    bool countWarns = false;              // the reward is ready
    std::optional<PosIcon> marker{};      // gift: ready; star: one stamp to go

    static LoyaltyProgressLook of(int stamps, int threshold, bool enrolled);
    bool operator==(const LoyaltyProgressLook&) const = default;
};

class LoyaltyProgressIndicator : public QWidget {
public:
    // The one teal of filled pips and bars, whatever the theme.
    static inline const QColor kStampColour{0x00, 0x89, 0x7b};

    LoyaltyProgressIndicator(int stamps, int threshold, bool enrolled, QWidget* parent = nullptr);
    const LoyaltyProgressLook& look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_look.pips && !m_look.optedOut; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int trailingWidth() const;   // the count and the marker, after the track
    int pipRows(int trackWidth) const;

    LoyaltyProgressLook m_look;
};

}  // namespace brelvo
