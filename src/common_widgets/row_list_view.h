#pragma once

#include <QListView>

namespace brelvo {

// A list of painted rows whose heights may differ, transparent on its page, each row as wide as
// the list (it never scrolls sideways). With `fitsRows` it is as tall as its rows and does not
// scroll, for a short list inside a page that scrolls as a whole; it grows and shrinks as rows
// come, go or change height.
class RowListView : public QListView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void setFitsRows(bool fits);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_fitsRows = false;
};

}  // namespace brelvo
