#pragma once

// The page body the online screens share: their parts in one column, in a box 600 wide (the
// window's width when narrower) inset by 20, centred, scrolling when taller than the screen.

#include <QList>
#include <QScrollArea>

namespace brelvo {

class OnlinePage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kInset = 20;

    explicit OnlinePage(const QList<QWidget*>& children, QWidget* parent = nullptr);

    // The column the parts sit in.
    QWidget* column() const { return m_column; }

private:
    QWidget* m_column;
};

}  // namespace brelvo
