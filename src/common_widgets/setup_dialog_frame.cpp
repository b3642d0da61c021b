#include "common_widgets/setup_dialog_frame.h"

#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace brelvo {

namespace {

// The card takes its content's width, and its content's height up to the window's, whatever
// the window leaves: the scrolling column then keeps the rest reachable. It fits again whenever
// the content changes (a list that arrives after the dialog opened), so the dialog never opens
// at the height of its loading line with its button in a sliver.
class CardFit : public QObject {
public:
    CardFit(QDialog* dialog, QFrame* card, QScrollArea* scroll, int width)
        : QObject(dialog), m_dialog(dialog), m_card(card), m_scroll(scroll), m_width(width)
    {
        dialog->installEventFilter(this);
        if (QWidget* body = scroll->widget())
            body->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content is resized inside the card's own layout pass: a card resized from there
        // starts a pass of its own, and the outer one then puts the actions back where they were
        // for the old height, over the content. It fits once that pass is done.
        if (watched != m_dialog && event->type() == QEvent::Resize)
            fitSoon();
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Show
                 || event->type() == QEvent::LayoutRequest)
            fit();
        return false;
    }

private:
    void fitSoon()
    {
        if (std::exchange(m_fitQueued, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitQueued = false;
                fit();
            },
            Qt::QueuedConnection);
    }

    void fit()
    {
        const int room = std::max(0, m_dialog->width() - 2 * kWindowMargin);
        const int cardWidth = std::min(m_width, room);
        m_card->setMinimumWidth(cardWidth);
        const QWidget* body = m_scroll->widget();
        const QMargins margins = m_card->layout()->contentsMargins();
        const int bodyWidth = std::max(0, cardWidth - margins.left() - margins.right());
        // Wrapped lines are as tall as the width they get, not as their one-line hint says.
        const int bodyHeight = !body                       ? 0
                               : body->hasHeightForWidth() ? body->heightForWidth(bodyWidth)
                                                           : body->sizeHint().height();
        const int chrome = m_card->layout()->sizeHint().height() - m_scroll->sizeHint().height();
        const int wanted = chrome + bodyHeight + 2;
        m_card->setMinimumHeight(std::min(wanted, std::max(0, m_dialog->height() - 2 * kWindowMargin)));
    }

    static constexpr int kWindowMargin = 40;
    QDialog* m_dialog;
    QFrame* m_card;
    QScrollArea* m_scroll;
    int m_width;
    bool m_fitQueued = false;
};

}  // namespace

SetupDialogFrame buildSetupDialogFrame(QDialog* dialog, const QString& title, int contentWidth, const QString& subtitle)
{
    SetupDialogFrame frame;
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    frame.card = inWindowCard(dialog);
    // 24 a side around the content.
    frame.card->setMaximumWidth(contentWidth + 48);
    auto* column = new QVBoxLayout(frame.card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    frame.title = new QLabel(title);
    frame.title->setObjectName(QStringLiteral("print-dialog-title"));
    frame.title->setWordWrap(true);
    setTextRole(frame.title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(frame.title);
    if (!subtitle.isEmpty()) {
        frame.subtitle = new QLabel(subtitle);
        frame.subtitle->setWordWrap(true);
        setTextRole(frame.subtitle, TextRole::bodySmall, TextTone::muted);
        column->addWidget(frame.subtitle);
    }
    frame.scroll = new QScrollArea;
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    frame.content = new QVBoxLayout(body);
    frame.content->setContentsMargins(0, 8, 0, 8);
    frame.content->setSpacing(8);
    frame.scroll->setWidget(body);
    body->setAutoFillBackground(false);  // the card's surface shows through
    column->addWidget(frame.scroll, 1);
    frame.actions = new QHBoxLayout;
    frame.actions->setSpacing(8);
    frame.actions->addStretch(1);
    column->addLayout(frame.actions);
    new CardFit(dialog, frame.card, frame.scroll, contentWidth + 48);
    return frame;
}

QPushButton* setupDialogButton(const QString& text, const QString& key, SetupButtonLook look)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setAutoDefault(false);
    button->setMinimumHeight(48);
    if (look == SetupButtonLook::text)
        button->setProperty("variant", "text");
    else if (look == SetupButtonLook::outlined)
        button->setProperty("variant", "outlined");
    return button;
}

QLabel* setupFieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, TextRole::labelLarge, TextTone::ink);
    return label;
}

}  // namespace brelvo
