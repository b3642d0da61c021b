#pragma once

#include "base/clock.h"

#include <QPointer>
#include <QWidget>

namespace brelvo {

class ProgressSpinner;

// A floating message along the bottom of its parent: ink box, canvas text, accent action. A
// failure's notice is on the danger colour, a partial success's on the warning colour, a done
// one's on the success colour. It stays until replaced or dismissed, unless it is given a time.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, success, warning, danger };

    explicit SnackBar(QWidget* parent);

    // Shows `text` along the bottom of `context`'s window, in the window's one snack bar.
    static SnackBar* showOn(QWidget* context, const QString& text, Tone tone = Tone::plain);

    void showMessage(const QString& text, const QString& actionText = {}, Tone tone = Tone::plain);
    void dismiss();
    // The message on show goes after `lasting` on `clock`, unless another replaced it first.
    SnackBar* lastFor(Clock::Duration lasting, Clock& clock);
    // A small progress ring before the message on show, until the next message.
    SnackBar* withProgress(Clock& clock);

    QString text() const { return m_text; }
    Tone tone() const { return m_tone; }
    bool showsProgress() const;
    QRect actionRect() const;

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    int textLeft() const;

    QString m_text;
    QString m_action;
    Tone m_tone = Tone::plain;
    TimerHandle m_lasting;
    QPointer<ProgressSpinner> m_progress;
};

}  // namespace brelvo
