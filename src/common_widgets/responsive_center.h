#pragma once

#include <QMargins>
#include <QWidget>

#include <array>

namespace brelvo {

// Content at a readable width: the child, surrounded by the insets, in a box `maxContentWidth`
// wide centred in the space; where the space is narrower the box takes all of it.
class ResponsiveCenter : public QWidget {
    Q_OBJECT
public:
    static constexpr int usualWidth = 900;
    // The widths screens choose from; 900 unless a screen has reason for another.
    static constexpr std::array<int, 6> standardWidths{900, 720, 600, 640, 700, 1100};

    explicit ResponsiveCenter(QWidget* child, int maxContentWidth = usualWidth, QMargins insets = {},
                              QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

protected:
    void markHeightForWidth(QSizePolicy::Policy vertical);

private:
    QRect childRect(const QRect& space) const;

    QWidget* m_child;
    int m_maxContentWidth;
    QMargins m_insets;
};

// The same for a scrolling column: width 900, as tall as its content.
class ResponsiveSliverCenter : public ResponsiveCenter {
    Q_OBJECT
public:
    explicit ResponsiveSliverCenter(QWidget* child, QMargins insets = {}, QWidget* parent = nullptr);
};

}  // namespace brelvo
