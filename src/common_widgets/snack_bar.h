#pragma once

#include <QColor>
#include <QWidget>

namespace brelvo {

// A failure's notice shows on the danger colour, a partial success on the warning colour.
enum class SnackTone { plain, warning, danger };

struct PosTokens;
// Of the theme's canvas and ink, the one that reads better on `fill`.
QColor readableTextOn(const QColor& fill, const PosTokens& tokens);

// A floating message along the bottom of its parent: ink box, canvas text, accent action.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    explicit SnackBar(QWidget* parent);

    // Shows `text` along the bottom of `context`'s window, in the window's one snack bar.
    static SnackBar* showOn(QWidget* context, const QString& text, SnackTone tone = SnackTone::plain);

    void showMessage(const QString& text, const QString& actionText = {}, SnackTone tone = SnackTone::plain);
    void dismiss();
    QString text() const { return m_text; }
    SnackTone tone() const { return m_tone; }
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
    SnackTone m_tone = SnackTone::plain;
};

}  // namespace brelvo
