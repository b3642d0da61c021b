#pragma once

#include "base/clock.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace brelvo {

class ProgressSpinner;

// A floating message along the bottom of its window: ink box, canvas text, accent action. A
// failure's notice is on the danger colour, a partial success's on the warning colour, a done
// one's on the success colour. A message goes after its time (`kShownFor`, `kShownWithActionFor`
// with an action, or what `lastFor` says), on a click or Escape, and with the screen it was shown
// from; it sits above the controls along the bottom of the window, so Save or Next stays
// reachable while it shows.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, success, warning, danger };
    static constexpr std::chrono::seconds kShownFor{4};
    static constexpr std::chrono::seconds kShownWithActionFor{8};

    explicit SnackBar(QWidget* parent);
    ~SnackBar() override;

    // Shows `text` in the one snack bar of `context`'s window, in place of what it showed.
    static SnackBar* showOn(QWidget* context, const QString& text, Tone tone = Tone::plain);
    // The same for a screen that is leaving: the message stays for the screen that comes next.
    static SnackBar* showLeaving(QWidget* context, const QString& text, Tone tone = Tone::plain);
    // The same, after the messages already waiting there, and after the one on show when that
    // offers an action (it keeps its place until answered or its time is up).
    static SnackBar* queueOn(QWidget* context, const QString& text, const QString& actionText = {},
                             std::function<void()> onAction = {}, Tone tone = Tone::plain,
                             std::optional<Clock::Duration> lasting = std::nullopt);

    void showMessage(const QString& text, const QString& actionText = {}, Tone tone = Tone::plain);
    // The message on show offers `label`; a press runs `onAction` once and closes the message.
    SnackBar* withAction(const QString& label, std::function<void()> onAction = {});
    // The same for an action of `receiver`: it does nothing once the receiver is gone.
    SnackBar* withAction(const QString& label, const QObject* receiver, std::function<void()> onAction);
    // The message on show goes after `lasting` (on `clock`, else the window's), unless another
    // replaced it first.
    SnackBar* lastFor(Clock::Duration lasting, Clock& clock);
    SnackBar* lastFor(Clock::Duration lasting);
    // The message on show stays until it is dismissed, replaced or its screen goes.
    SnackBar* keepUntilDismissed();
    // A small progress ring before the message on show, until the next message.
    SnackBar* withProgress(Clock& clock);
    // Closes the message on show; a waiting one follows.
    void dismiss();
    // Closes the message on show and drops the waiting ones.
    void clear();
    // Closes the message on show when it still reads `text`, and drops it from those waiting:
    // advice that no longer holds.
    void withdraw(const QString& text);
    static void withdrawOn(const QWidget* context, const QString& text);

    QString text() const { return m_text; }
    QString actionText() const { return m_action; }
    // How many messages wait behind the one on show.
    qsizetype waitingCount() const { return m_waiting.size(); }
    Tone tone() const { return m_tone; }
    bool showsProgress() const;
    QRect actionRect() const;

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        QString text;
        QString action;
        std::function<void()> onAction;
        Tone tone;
        std::optional<Clock::Duration> lasting;
        QPointer<QWidget> context;
    };

    static SnackBar* of(QWidget* context);
    void startMessage(const QString& text, const QString& actionText, Tone tone);
    void closeMessage();
    void showNext();
    void belongTo(QWidget* context);
    void leaveScreen();
    void screenGone();
    void showNextSoon();
    void place();
    void placeSoon();
    int textLeft() const;

    QString m_text;
    QString m_action;
    Tone m_tone = Tone::plain;
    std::function<void()> m_onAction;
    TimerHandle m_lasting;
    QPointer<ProgressSpinner> m_progress;
    QPointer<QWidget> m_context;  // what the message was shown from: its clock, its screen
    QPointer<QWidget> m_screen;   // the page the message was shown from
    QMetaObject::Connection m_screenGone;
    QList<Waiting> m_waiting;
    bool m_watchingKeys = false;
    bool m_placeQueued = false;
};

// Marks `page` as a screen: a message shown from inside it goes when it is hidden or deleted.
void markAsScreen(QWidget* page);

}  // namespace brelvo
