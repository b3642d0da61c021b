#pragma once

#include <QWidget>

namespace brelvo {

// A floating message along the bottom of its parent: ink box, canvas text, accent action. A
// failure's notice is on the danger colour, a partial success's on the warning colour.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, warning, danger };

    explicit SnackBar(QWidget* parent);

    // Shows `text` along the bottom of `context`'s window, in the window's one snack bar.
    static SnackBar* showOn(QWidget* context, const QString& text, Tone tone = Tone::plain);

    void showMessage(const QString& text, const QString& actionText = {}, Tone tone = Tone::plain);
    void dismiss();
    QString text() const { return m_text; }
    Tone tone() const { return m_tone; }
    QRect actionRect() const;

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QString m_text;
    QString m_action;
    Tone m_tone = Tone::plain;
};

}  // namespace brelvo
