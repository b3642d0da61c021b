/*
 * Gives a plain QPushButton a busy state without subclassing it. addBusyRing puts a hidden ring
 * into the button and must run before setButtonBusy has any effect; the place, the kept text and
 * the kept icon live on the button as dynamic properties, and the ring's own visibility is the
 * busy flag.
 */
#include "common_widgets/busy_ring.h"

#include "common_widgets/progress_spinner.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QVariant>

namespace brelvo {

namespace {

const char* const kPlace = "brelvoBusyRingPlace";
const char* const kKeptText = "brelvoBusyRingText";
const char* const kKeptIcon = "brelvoBusyRingIcon";
const QString kRingName = QStringLiteral("button-busy-ring");

ProgressSpinner* ringOf(const QPushButton* button)
{
    return button->findChild<ProgressSpinner*>(kRingName, Qt::FindDirectChildrenOnly);
}

}  // namespace

ProgressSpinner* addBusyRing(QPushButton* button, BusyRingPlace place, Clock& clock, TextTone tone)
{
    // The button must not have a layout already, since a widget takes only one; so call this once
    // per button.
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(place == BusyRingPlace::icon ? 14 : 0, 0, 0, 0);
    auto* ring = new ProgressSpinner(18, clock, button);
    ring->setObjectName(kRingName);
    ring->setTone(tone);
    ring->hide();
    line->addWidget(ring, 0, place == BusyRingPlace::icon ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    button->setProperty(kPlace, int(place));
    return ring;
}

void setButtonBusy(QPushButton* button, bool busy)
{
    ProgressSpinner* ring = ringOf(button);
    // isVisibleTo ignores whether the button itself is on screen. Without this check a second busy
    // call on a "Save" button would keep the emptied label, and "Save" would be lost.
    if (!ring || ring->isVisibleTo(button) == busy)
        return;
    const bool inLabel = button->property(kPlace).toInt() == int(BusyRingPlace::label);
    if (busy) {
        button->setProperty(kKeptText, button->text());
        button->setProperty(kKeptIcon, QVariant::fromValue(button->icon()));
        button->setIcon(QIcon());
        if (inLabel) {
            // The button keeps its width while the label is away.
            button->setMinimumWidth(button->sizeHint().width());
            // Cleared only after the text is kept and the width measured, as both need the full
            // label.
            button->setText(QString());
        }
    } else {
        // An icon set while the ring shows is overwritten here, as is the text of a `label`
        // button.
        button->setIcon(button->property(kKeptIcon).value<QIcon>());
        if (inLabel)
            button->setText(button->property(kKeptText).toString());
    }
    ring->setVisible(busy);
}

bool buttonBusy(const QPushButton* button)
{
    const ProgressSpinner* ring = ringOf(button);
    return ring && ring->isVisibleTo(button);
}

}  // namespace brelvo
