#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QVBoxLayout;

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
    QLabel* titleLabel() const { return m_title; }
    // A mark before the title (a colour chip, an icon), and a muted line under it.
    void setLeading(QWidget* leading);
    void setSubtitle(const QString& subtitle);
    QWidget* dragHandle() const { return m_handle; }

signals:
    void dragRequested(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_index;
    QLabel* m_position;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QVBoxLayout* m_words;
    QWidget* m_handle;
    std::function<void()> m_onTap;
};

}  // namespace brelvo
