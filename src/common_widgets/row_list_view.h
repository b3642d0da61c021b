#pragma once

#include <QListView>

namespace brelvo {

// A list of painted rows whose heights differ. A list view lays rows out again when rows come
// or go, not when a row's data changes; this one does, so a row that gains a line grows. With
// `fitsRows` it is as tall as its rows and does not scroll, for a short list inside a page that
// scrolls as a whole.
class RowListView : public QListView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void setFitsRows(bool fits);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void updateGeometries() override;

private:
    bool m_fitsRows = false;
};

}  // namespace brelvo
