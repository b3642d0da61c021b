#include "common_widgets/window_overlay.h"

#include "core/theme/swatch.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace brelvo {

namespace {

constexpr float kScrimOpacity = 0.54f;
constexpr int kWindowMargin = 40;

class OverlayFilter : public QObject {
public:
    OverlayFilter(QDialog* dialog, QWidget* card, OverlayScrim scrim)
        : QObject(dialog), m_dialog(dialog), m_card(card), m_scrim(scrim)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* host = m_dialog->parentWidget();
        if (watched == host) {
            if (event->type() == QEvent::Resize)
                m_dialog->setGeometry(host->rect());
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            m_dialog->setGeometry(host->rect());
            m_dialog->raise();
            return false;
        case QEvent::Paint:
            if (m_scrim == OverlayScrim::dim) {
                QColor colour = kOverlayShadow();
                colour.setAlphaF(kScrimOpacity);
                QPainter(m_dialog).fillRect(m_dialog->rect(), colour);
            }
            return true;
        case QEvent::MouseButtonPress:
            // A tap outside the card is a dismissal; the dialog's reject() decides if it counts.
            if (!m_card || !m_card->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                m_dialog->reject();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QDialog* m_dialog;
    QPointer<QWidget> m_card;
    OverlayScrim m_scrim;
};

// Keeps a card as wide as the window leaves room for, up to the card's maximum width: a centred
// card is otherwise only as wide as its content asks.
class CardFill : public QObject {
public:
    CardFill(QFrame* card, QDialog* dialog) : QObject(card), m_card(card), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        if (QWidget* host = dialog->parentWidget())
            host->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == m_dialog && event->type() == QEvent::Show) ||
            (watched == m_dialog->parentWidget() && event->type() == QEvent::Resize))
            fit();
        return false;
    }

private:
    void fit()
    {
        if (QWidget* host = m_dialog->parentWidget())
            m_card->setMinimumWidth(std::clamp(host->width() - 2 * kWindowMargin, 0, m_card->maximumWidth()));
    }

    QFrame* m_card;
    QDialog* m_dialog;
};

}  // namespace

void layInWindow(QDialog* dialog, QWidget* card, OverlayScrim scrim)
{
    QWidget* context = dialog->parentWidget();
    if (!context)
        return;
    // Over the whole window, as a modal dialog must be: over only the widget that opened it,
    // the rest of the window (the cart beside the payment keypad) still took taps. It still
    // goes with the widget that opened it.
    QWidget* host = context->window();
    if (host != context) {
        dialog->setParent(host);
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { delete dialog; });
    }
    dialog->setWindowFlags(Qt::Widget);
    dialog->setProperty("overlay", true);
    auto* filter = new OverlayFilter(dialog, card, scrim);
    host->installEventFilter(filter);
    dialog->installEventFilter(filter);
    dialog->setGeometry(host->rect());
}

QFrame* inWindowCard(QDialog* dialog, CardWidth width)
{
    auto* card = new QFrame(dialog);
    card->setObjectName(QStringLiteral("dialogCard"));
    card->setProperty("dialogCard", true);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
    outer->addWidget(card, 0, Qt::AlignCenter);
    layInWindow(dialog, card);
    if (width == CardWidth::fill)
        new CardFill(card, dialog);   // over the window layInWindow moved it to
    return card;
}

}  // namespace brelvo
