/*
 * Keeps one fractional offset, in pages, from which place() derives the geometry and visibility of
 * every page. Animated moves change it frame by frame through step(), and jumps set it directly.
 * Whatever changes the offset or the pages must call place() afterwards.
 */
#include "common_widgets/sliding_pages.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

SlidingPages::SlidingPages(Clock& clock, int startPage, QWidget* parent)
    : QWidget(parent), m_offset(startPage), m_target(startPage), m_ticker(clock, [this](double elapsed) { step(elapsed); })
{
}

void SlidingPages::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    place();
}

void SlidingPages::replacePage(int index, QWidget* page)
{
    // Out of range nothing happens, and the new page is not adopted.
    if (index < 0 || index >= m_pages.size())
        return;
    QWidget* old = m_pages[index];
    page->setParent(this);
    m_pages[index] = page;
    old->hide();
    // Deferred deletion lets the old page ask for its own replacement from one of its handlers.
    old->deleteLater();
    place();
}

void SlidingPages::animateTo(int index)
{
    if (index == m_target && !m_ticker.isActive())
        return;
    // Starting from the current offset lets a move turn back midway without a jump.
    m_from = m_offset;
    m_target = index;
    m_ticker.stop();
    m_ticker.start();
}

void SlidingPages::jumpTo(int index)
{
    m_ticker.stop();
    m_target = index;
    m_offset = index;
    place();
}

QSize SlidingPages::sizeHint() const
{
    // Hidden pages count too, so turning a page does not change the hint.
    QSize size(320, 480);
    for (const QWidget* page : m_pages)
        size = size.expandedTo(page->sizeHint());
    return size;
}

double SlidingPages::easeInOut(double t)
{
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

void SlidingPages::step(double elapsed)
{
    const double t = std::min(1.0, elapsed / kMoveSeconds);
    // From page 0 to 1, 0.05 s gives t = 0.25 and an offset of 0.0625.
    m_offset = m_from + (m_target - m_from) * easeInOut(t);
    if (t >= 1) {
        m_offset = m_target;
        m_ticker.stop();
    }
    place();
}

void SlidingPages::place()
{
    for (qsizetype index = 0; index < m_pages.size(); ++index) {
        // Page 1 at offset 0.25 and width 400 starts at 300; a page a full width away is hidden.
        const int left = qRound((static_cast<double>(index) - m_offset) * width());
        m_pages[index]->setGeometry(left, 0, width(), height());
        m_pages[index]->setVisible(left > -width() && left < width());
    }
}

}  // namespace brelvo
