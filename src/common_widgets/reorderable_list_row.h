#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace brelvo {

// One card of a reorderable list: a drag handle, the 1-based position, the title cut to one
// line and an optional trailing element. The handle reports the row's index when a drag starts
// on it; the list moves the row.
class ReorderableListRow : public QFrame {
    Q_OBJECT
public:
    ReorderableListRow(int index, const QString& title, QWidget* trailing, std::function<void()> onTap, bool dimmed,
                       QWidget* parent = nullptr);
    int index() const { return m_index; }
    // The row's place after its list moved it.
    void setIndex(int index);
    QLabel* positionLabel() const { return m_position; }
    QWidget* dragHandle() const { return m_handle; }

signals:
    void dragRequested(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_index;
    QLabel* m_position;
    QWidget* m_handle;
    std::function<void()> m_onTap;
};

}  // namespace brelvo
