/*
 * Shows every palette swatch in a soft and a bold tone on a preview canvas, light or dark whatever
 * the app's own theme. The picker holds the selection, the preview level and the fit; the palette
 * box holds the cells and positions them. Level changes, resizes and showing all pass through
 * relayout(), which hands level and fit to the box before placing. A click on a cell only reports
 * the key and tone: the selected mark moves when select() is called.
 */
#include "common_widgets/swatch_picker.h"

#include "common_widgets/pos_chip.h"
#include "core/theme/text_role.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brelvo {

namespace {

constexpr double kGap = 6;
constexpr int kBoxPadding = 12;
constexpr int kHeading = 16;
constexpr int kHeadingGap = 4;
constexpr int kToneGap = 12;
// Cells are created in this order, and the box's headings and cell indexes rely on soft coming
// first.
constexpr SwatchTone kTones[] = {SwatchTone::soft, SwatchTone::bold};

class SwatchCell : public QAbstractButton {
public:
    SwatchCell(const Swatch& swatch, SwatchTone tone, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_swatch(swatch), m_tone(tone), m_selected(selected)
    {
        const QString wire = SwatchToneX::wire(tone);
        setObjectName(QStringLiteral("swatch-") + swatch.key + QStringLiteral("-") + wire);
        setToolTip(swatch.label + QStringLiteral(" ") + wire);
        setCursor(Qt::PointingHandCursor);
    }
    void setLevel(BrightnessLevel level)
    {
        m_level = level;
        update();
    }
    bool isSelection() const { return m_selected; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    // An empty key equals no swatch, so without a selection no cell is marked.
    bool isOf(const std::optional<QString>& key, SwatchTone tone) const
    {
        return key == m_swatch.key && tone == m_tone;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PaintedSwatch& painted = paintSwatch(m_level, m_swatch, m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, width(), height());
        constexpr double ring = 2.5;
        // The ring is always drawn, transparent when not selected, so selecting a cell moves
        // nothing else in it.
        painter.setPen(QPen(m_selected ? painted.edge : Qt::transparent, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), 9, 9);
        // The ring covers the outer 2.5 px and 1.5 px stay clear. The 2 px edge is centred 1 px
        // further in, so in a 52 px cell its rectangle runs from 5 to 47.
        const double inset = ring + 1.5;
        painter.setPen(QPen(painted.edge, 2));
        painter.setBrush(painted.fill);
        painter.drawRoundedRect(square.adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1), 5, 5);
        if (m_selected) {
            // The tick keeps its 16 px size at every cell size; even a 40 px cell has a 30 px
            // square to hold it.
            const QRectF tick(square.center().x() - 8, square.center().y() - 8, 16, 16);
            QPainterPath mark;
            mark.moveTo(tick.left() + 2, tick.center().y());
            mark.lineTo(tick.left() + 6.5, tick.bottom() - 3);
            mark.lineTo(tick.right() - 2, tick.top() + 3);
            painter.setPen(QPen(painted.ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(mark);
        }
    }

private:
    Swatch m_swatch;
    SwatchTone m_tone;
    bool m_selected;
    BrightnessLevel m_level = BrightnessLevel::light;
};

// The palette box: the preview level's reference canvas, the tone headings and the cells.
class PaletteBox : public QWidget {
public:
    using QWidget::QWidget;
    BrightnessLevel level = BrightnessLevel::light;
    // The cells are children of this box, which deletes them; the list only points to them.
    std::vector<SwatchCell*> cells;   // soft then bold, palette order
    SwatchPicker::Fit fit{9, 52, 2};

    // Needs `level` and `fit` set and one cell per swatch and tone in `cells`. With the fit {9,
    // 52, 2} the headings are at 12 and 154, the cell rows start at 32 and 174, and the box is 540
    // by 296.
    void place()
    {
        const int perTone = static_cast<int>(swatchPalette().size());
        double top = kBoxPadding;
        for (int t = 0; t < 2; ++t) {
            if (t == 1)
                top += kToneGap;
            m_headingTop[t] = top;
            top += kHeading + kHeadingGap;
            for (int i = 0; i < perTone; ++i) {
                const int row = i / fit.columns;
                const int column = i % fit.columns;
                // Cell sizes can be fractional, so each position is rounded from the exact value
                // and the error does not add up along a row. A 42.67 px cell gives columns at 12,
                // 61 and 109.
                cells[t * perTone + i]->setGeometry(
                    qRound(kBoxPadding + column * (fit.cell + kGap)), qRound(top + row * (fit.cell + kGap)),
                    qRound(fit.cell), qRound(fit.cell));
            }
            top += fit.rowsPerTone * fit.cell + (fit.rowsPerTone - 1) * kGap;
        }
        setFixedSize(qRound(2 * kBoxPadding + fit.columns * fit.cell + (fit.columns - 1) * kGap),
                     qRound(top + kBoxPadding));
        // Each cell paints from its own copy of the level, so a changed level has to be handed on
        // here.
        for (auto* cell : cells)
            cell->setLevel(level);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(canvasFor(level));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setFont(textFont(TextRole::labelMedium, font()));
        // The heading ink is solved for the preview level, like the canvas under it, not for the
        // app's theme.
        painter.setPen(paintSwatch(level, kStone(), SwatchTone::soft).ink);
        const QString headings[] = {QStringLiteral("Soft"), QStringLiteral("Bold")};
        for (int t = 0; t < 2; ++t)
            painter.drawText(QRectF(kBoxPadding, m_headingTop[t], width() - 2 * kBoxPadding, kHeading),
                             Qt::AlignLeft | Qt::AlignVCenter, headings[t]);
    }

private:
    double m_headingTop[2] = {0, 0};
};

}  // namespace

// Takes the most columns that leave cells of at least 40 px, and caps the cell at 52. A 1024 px
// window gives 9 columns of 52; at 500 px nine would be 36 px wide, so it gives 6 columns of 52.
// The row count is rounded up, so a part-filled last row still gets its height.
SwatchPicker::Fit SwatchPicker::fit(double windowWidth)
{
    const double w = windowWidth - 128;
    const int perTone = static_cast<int>(swatchPalette().size());
    for (int n : {9, 6, 3}) {
        const double cell = (w - (n - 1) * kGap) / n;
        if (cell >= 40)
            return {n, std::min(cell, 52.0), (perTone + n - 1) / n};
    }
    // Under 260 px even three columns miss the minimum; the cell stays at 40 and the box may be
    // wider than the room.
    return {3, 40, (perTone + 2) / 3};
}

SwatchPicker::SwatchPicker(std::optional<QString> selectedKey, SwatchTone tone, Picked onPicked, QWidget* parent)
    : QWidget(parent),
      m_selectedKey(std::move(selectedKey)),
      m_tone(tone),
      m_onPicked(std::move(onPicked)),
      m_lightChip(new PosChip(QStringLiteral("Light till"))),
      m_darkChip(new PosChip(QStringLiteral("Dark till"))),
      m_box(new PaletteBox)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* toggle = new QHBoxLayout;
    toggle->setSpacing(8);
    toggle->addWidget(new QLabel(QStringLiteral("Preview on")));
    for (auto* chip : {m_lightChip, m_darkChip}) {
        chip->setShowsTick(false);
        toggle->addWidget(chip);
    }
    toggle->addStretch();
    column->addLayout(toggle);
    column->addWidget(m_box, 0, Qt::AlignLeft);
    column->addStretch();
    connect(m_lightChip, &PosChip::clicked, this, [this] { setPreviewLevel(BrightnessLevel::light); });
    connect(m_darkChip, &PosChip::clicked, this, [this] { setPreviewLevel(BrightnessLevel::dark); });

    auto* box = static_cast<PaletteBox*>(m_box);
    for (SwatchTone t : kTones) {
        for (const Swatch& swatch : swatchPalette()) {
            auto* cell = new SwatchCell(swatch, t, false, box);
            // The cell is made unselected and then asks isOf(), the same test select() uses.
            cell->setSelected(cell->isOf(m_selectedKey, m_tone));
            // The key is captured by value, so the handler does not depend on the loop's
            // reference.
            connect(cell, &QAbstractButton::clicked, this, [this, key = swatch.key, t] {
                if (m_onPicked)
                    m_onPicked(key, t);
            });
            box->cells.push_back(cell);
        }
    }
    // Comes last because it places the box, which indexes the full list of cells.
    setPreviewLevel(BrightnessLevel::light);
}

// Does not call the picked handler, so that handler can call this without a loop. An empty key
// clears the mark.
void SwatchPicker::select(std::optional<QString> key, SwatchTone tone)
{
    m_selectedKey = std::move(key);
    m_tone = tone;
    for (SwatchCell* cell : static_cast<PaletteBox*>(m_box)->cells)
        cell->setSelected(cell->isOf(m_selectedKey, m_tone));
}

void SwatchPicker::setPreviewLevel(BrightnessLevel level)
{
    m_level = level;
    // Both chips are set on each change, which keeps them opposite.
    m_lightChip->setChecked(level == BrightnessLevel::light);
    m_darkChip->setChecked(level == BrightnessLevel::dark);
    relayout();
}

void SwatchPicker::relayout()
{
    // Measures the window, not the picker, so the fit does not depend on the width a layout gives
    // the picker.
    m_fit = fit(window()->width());
    auto* box = static_cast<PaletteBox*>(m_box);
    box->level = m_level;
    box->fit = m_fit;
    box->place();
}

void SwatchPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// In the constructor the picker may not yet be in its final window, so the fit is taken again once
// it is shown.
void SwatchPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
}

}  // namespace brelvo
