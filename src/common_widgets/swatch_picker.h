#pragma once

#include "core/theme/swatch.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace brelvo {

class PosChip;

// The category colour chooser: all swatches in both tones, painted as the till paints them,
// previewed on a light or a dark till. It stores nothing; a tap reports the cell's choice.
class SwatchPicker : public QWidget {
    Q_OBJECT
public:
    using Picked = std::function<void(const QString& key, SwatchTone tone)>;

    struct Fit {
        int columns;
        double cell;
        int rowsPerTone;
    };
    // Columns and cell size for a window of that width.
    static Fit fit(double windowWidth);

    SwatchPicker(std::optional<QString> selectedKey, SwatchTone tone, Picked onPicked, QWidget* parent = nullptr);

    // Shows `key` in `tone` as the one chosen, keeping the preview and the cells.
    void select(std::optional<QString> key, SwatchTone tone);
    BrightnessLevel previewLevel() const { return m_level; }
    Fit currentFit() const { return m_fit; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setPreviewLevel(BrightnessLevel level);
    void relayout();

    std::optional<QString> m_selectedKey;
    SwatchTone m_tone;
    Picked m_onPicked;
    BrightnessLevel m_level = BrightnessLevel::light;
    Fit m_fit{9, 52, 2};
    PosChip* m_lightChip;
    PosChip* m_darkChip;
    QWidget* m_box;
};

}  // namespace brelvo
