/*
 * Keeps a process-wide table from card key to widget, so that a flow can find a card it did not
 * build itself. Its pointers are guarded: a destroyed card reads as null, and the lookup that
 * meets it drops the entry. The reveal polls the table frame by frame, then eases the scroll area
 * nearest above the card.
 */
#include "features/print/ui/setup/setup_card_keys.h"

#include "common_widgets/eased_scroll.h"
#include "common_widgets/frame_ticker.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

constexpr int kRevealFrames = 30;

QHash<QString, QPointer<QWidget>>& setupCards()
{
    static QHash<QString, QPointer<QWidget>> cards;
    return cards;
}

QScrollArea* scrollAreaAround(QWidget* card)
{
    for (QWidget* above = card->parentWidget(); above; above = above->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(above))
            return scroll;
    return nullptr;
}

}  // namespace

void setSetupCardKey(QWidget* card, const QString& key)
{
    setupCards().insert(key, card);
}

QWidget* setupCard(const QString& key)
{
    QHash<QString, QPointer<QWidget>>& cards = setupCards();
    const auto found = cards.constFind(key);
    if (found == cards.cend())
        return nullptr;
    if (!*found) {
        cards.remove(key);
        return nullptr;
    }
    return found->data();
}

QCoro::Task<void> revealSetupCard(QString key, Clock& clock, CancellationToken cancel)
{
    QPointer<QWidget> card;
    for (int frame = 0; frame < kRevealFrames && !card; ++frame) {
        co_await clock.sleep(FrameTicker::interval);
        if (cancel.isCancelled())
            co_return;
        QWidget* found = setupCard(key);
        // A filed card may sit on a hidden page; isVisible() needs its ancestors shown too, so the
        // wait goes on until the card shows.
        if (found && found->isVisible())
            card = found;
    }
    if (!card)
        co_return;
    QPointer<QScrollArea> scroll = scrollAreaAround(card);
    if (!scroll || !scroll->widget())
        co_return;
    co_await easeScrollTo(scroll, tenthFromTop(*scroll, *card), std::chrono::milliseconds(300), clock, cancel);
}

}  // namespace brelvo
