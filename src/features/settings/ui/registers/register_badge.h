#pragma once

// A register's name on a teal tag, wherever cash-ups are listed or shown. The name alone: the
// register's state does not change it.

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace brelvo {

class RegisterBadge : public QWidget {
    Q_OBJECT
public:
    enum class Size { small, large };

    RegisterBadge(QString name, Size size, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    // The name as drawn at the badge's width: one line, cut with an ellipsis.
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The badge's font and its natural size, for rows that paint it themselves.
    static QFont font(Size size, const QFont& base);
    static QSize naturalSize(const QString& name, Size size, const QFont& base);
    // Draws the badge into `box` (its height the natural one); the name is cut to fit.
    static void paint(QPainter& painter, const QRect& box, const QString& name, Size size, const QFont& base);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    Size m_size;
};

}  // namespace brelvo
