#pragma once

#include <QWidget>

namespace brelvo {

// A floating message along the bottom of its parent: ink box, canvas text, accent action.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    explicit SnackBar(QWidget* parent);

    // Shows `text` along the bottom of `context`'s window, in the window's one snack bar.
    static SnackBar* showOn(QWidget* context, const QString& text);

    void showMessage(const QString& text, const QString& actionText = {});
    void dismiss();
    QString text() const { return m_text; }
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
};

}  // namespace brelvo
