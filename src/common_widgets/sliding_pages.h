#pragma once

#include "common_widgets/frame_ticker.h"

#include <QList>
#include <QWidget>

namespace brelvo {

// Pages side by side, one shown at a time, turned only by the code (no swiping): a move to
// another page slides over 200 ms with an ease-in-out curve, on the clock's frames.
class SlidingPages : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMoveSeconds = 0.2;

    explicit SlidingPages(Clock& clock, int startPage = 0, QWidget* parent = nullptr);

    void addPage(QWidget* page);
    // Puts `page` in the place of page `index` (the old one goes).
    void replacePage(int index, QWidget* page);
    QWidget* page(int index) const { return m_pages.value(index); }
    int count() const { return int(m_pages.size()); }
    // The page moved to (or being moved to).
    int target() const { return m_target; }
    QWidget* targetPage() const { return page(m_target); }
    // Where the pages stand, in pages: 1.5 is half-way from the second to the third.
    double offset() const { return m_offset; }
    bool isMoving() const { return m_ticker.isActive(); }

    void animateTo(int index);
    // Shows the page at once.
    void jumpTo(int index);

    QSize sizeHint() const override;

    static double easeInOut(double t);

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void step(double elapsed);
    void place();

    QList<QWidget*> m_pages;
    double m_offset;
    double m_from = 0;
    int m_target;
    FrameTicker m_ticker;
};

}  // namespace brelvo
