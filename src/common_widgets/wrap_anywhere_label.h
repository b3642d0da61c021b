#pragma once

// A label for ids, codes and other text that may run long without a space: lines break at spaces
// where they can and inside a word where they must, so nothing is cut at the right edge. `text()`
// is the whole text; "Copy" in its context menu puts it on the clipboard.

#include <QLabel>

namespace brelvo {

class WrapAnywhereLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapAnywhereLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines the text takes at the label's present width.
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out at `width`; the lines' count and their total height.
    std::pair<int, int> laidOut(int width) const;
};

}  // namespace brelvo
