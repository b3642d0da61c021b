#pragma once

#include <QIcon>
#include <QWidget>

namespace brelvo {

// A vertical rail of destinations on the surface colour; the selected one is drawn in the
// accent over an accent-wash indicator.
class NavigationRail : public QWidget {
    Q_OBJECT
public:
    explicit NavigationRail(QWidget* parent = nullptr);

    int addDestination(const QIcon& icon, const QString& label);
    int count() const { return int(m_items.size()); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QRect destinationRect(int index) const;
    QSize sizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Destination {
        QIcon icon;
        QString label;
    };
    std::vector<Destination> m_items;
    int m_current = -1;
};

}  // namespace brelvo
