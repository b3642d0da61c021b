#pragma once

// The site choice's rows as data, their model and the delegate that paints them. A row's "Open"
// is a persistent editor: a real button, so it takes focus, is read out and is pressed like any
// other, while the card around it is painted.

#include "common_widgets/keyed_list_model.h"
#include "features/auth/model/app_user.h"

#include <QStyledItemDelegate>

#include <functional>

class QListView;

namespace brelvo {

struct SiteRowLook {
    UserSite site{};
    bool unavailable = false;   // its record is gone: no card and no "Open"
    bool opening = false;       // its "Open" shows the progress ring

    bool operator==(const SiteRowLook&) const = default;
};

class SiteRowsModel : public KeyedListModel<SiteRowLook> {
public:
    SiteRowsModel() : KeyedListModel([](const SiteRowLook& row) { return row.site.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class SiteRowDelegate : public QStyledItemDelegate {
public:
    // Between one card and the next.
    static constexpr int rowGap = 12;

    SiteRowDelegate(std::function<void(const UserSite&)> onOpen, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The "Open" button of an available row, named "open:" + the site id.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Gives each available row its button and takes it from a row that turned unavailable.
    static void placeButtons(QListView& list, const SiteRowsModel& model);

protected:
    // The button is not an editor that commits or closes on Return or Escape.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    std::function<void(const UserSite&)> m_onOpen;
};

}  // namespace brelvo
