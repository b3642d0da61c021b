#pragma once

// The operator console's frame and the pieces every console page is built of: the page body with
// its title row, the search bar with its filter chips, the figure card, and the list of rows.

#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_list_model.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/row_list_view.h"
#include "core/theme/text_role.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class FlowLayout;
class NavigationRail;
class PosChip;
class PosDrawer;
class ProviderContainer;
class AppBarFrame;

struct AdminNavItem {
    QString label;
    PosIcon icon;
    QString routeName;
    QString path;
};
const QList<AdminNavItem>& adminNavItems();

// The console frame: its app bar, and the Overview, Sites and Users entries as a rail on windows
// at least 900 wide, as a drawer on narrower ones.
class AdminShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kRailWidth = 220;

    AdminShell(ProviderContainer& container, QWidget* page, QWidget* parent = nullptr);
    ~AdminShell() override;

    static int selectedIndexFor(const QString& path);

    bool isWide() const { return width() >= kWideFrom; }
    QWidget* rail() const { return m_rail; }
    PosDrawer* drawer() const { return m_drawer; }
    AppBarFrame* appBar() const { return m_bar; }
    int selectedIndex() const { return m_selected; }
    QLabel* signedInLine() const { return m_signedIn; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* setupBar(QVBoxLayout* column);
    void setupBody(QVBoxLayout* column, QWidget* page);
    void setupDrawer();
    void follow();
    void choose(int index, bool fromDrawer);
    QWidget* navTiles(bool inDrawer);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QWidget* m_menuButton;
    QWidget* m_rail;
    QLabel* m_signedIn;
    PosDrawer* m_drawer;
    QList<QWidget*> m_tiles;   // rail's, then drawer's
    int m_selected = 0;
};

struct AdminFilterOption {
    QString value;
    QString label;
    int count = 0;
};

// The search field, the filter chips under it ("label (count)") and an optional widget beside
// the field. The page owns the text, the selection and the counts and sets them anew.
class AdminSearchBar : public QWidget {
    Q_OBJECT
public:
    AdminSearchBar(const QString& hintText, std::function<void(const QString&)> onChanged,
                   QWidget* trailing = nullptr, bool autofocus = false, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // `onSelected` hears a value, or none when the selected chip is tapped again.
    void setFilters(const QList<AdminFilterOption>& filters, const std::optional<QString>& selected,
                    std::function<void(const std::optional<QString>&)> onSelected);
    QList<PosChip*> chips() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_field;
    QWidget* m_chipBox;
    FlowLayout* m_chipFlow;
    bool m_autofocus;
};

// A page of the console: title and subtitle with the actions at the right, the search bar, the
// content; at most 1100 wide, centred.
class AdminPageBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;

    AdminPageBody(const QString& title, QList<QWidget*> actions, AdminSearchBar* searchBar, QWidget* child,
                  QWidget* parent = nullptr);
    void setSubtitle(const std::optional<QString>& subtitle);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

// One figure: icon and label, the value, an optional hint; muted for figures not recorded yet.
class AdminStatCard : public QWidget {
    Q_OBJECT
public:
    AdminStatCard(const QString& label, const QString& value, PosIcon icon, const std::optional<QString>& hint,
                  std::function<void()> onTap, bool muted = false, QWidget* parent = nullptr);
    QString valueText() const;
    QString hintText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_value;
    QLabel* m_hint = nullptr;
    std::function<void()> m_onTap;
};

// A scrolling list of row widgets over a keyed model: a record that stays keeps its row widget;
// a changed one gets a new widget; rows are separated by a 1-pixel divider.
class AdminRowDelegate : public QStyledItemDelegate {
public:
    explicit AdminRowDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), m_height(rowHeight) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override;
    // A row widget spans the viewport, however narrow the window.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int m_height;
};

template <typename Record>
class AdminRowModel : public KeyedListModel<Record> {
public:
    explicit AdminRowModel(std::function<QString(const Record&)> key) : KeyedListModel<Record>(std::move(key)) {}
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

template <typename Record>
class AdminRowList : public RowListView {
public:
    using Make = std::function<QWidget*(const Record&)>;

    AdminRowList(std::function<QString(const Record&)> key, Make make, int rowHeight, QWidget* parent = nullptr)
        : RowListView(parent), m_key(key), m_model(std::move(key)), m_make(std::move(make))
    {
        setModel(&m_model);
        setItemDelegate(new AdminRowDelegate(rowHeight, this));
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

    void setRecords(const QList<Record>& records)
    {
        m_model.setRecords(records);
        QHash<QString, Record> shown;
        for (int row = 0; row < m_model.rowCount(); ++row) {
            const Record& record = m_model.record(row);
            const QString key = m_key(record);
            const QModelIndex index = m_model.index(row);
            const auto before = m_shown.constFind(key);
            if (!indexWidget(index) || before == m_shown.constEnd() || !(*before == record))
                setIndexWidget(index, m_make(record));
            shown.insert(key, record);
        }
        m_shown = std::move(shown);
    }
    const AdminRowModel<Record>& rows() const { return m_model; }
    QWidget* rowWidget(const QString& key) const { return indexWidget(m_model.indexOf(key)); }

private:
    std::function<QString(const Record&)> m_key;
    AdminRowModel<Record> m_model;
    Make m_make;
    QHash<QString, Record> m_shown;
};

// The content an AsyncDataView hands its data to when the page shows the data itself: the view
// shows the spinner and the failures, the page its own list.
template <typename T>
class AdminDataSink : public QWidget {
public:
    explicit AdminDataSink(std::function<void(const T&)> take) : m_take(std::move(take)) {}
    void setData(const T& value) { m_take(value); }

private:
    std::function<void(const T&)> m_take;
};

// A wrapping label of a text role and tone; a frameless scroll area over `inner`, resized with
// it; the monospace face identifiers are shown in.
QLabel* adminLabel(const QString& text, TextRole role = TextRole::bodyMedium, TextTone tone = TextTone::ink);
QScrollArea* adminScroll(QWidget* inner);
QFont adminMonoFont(int pixelSize);

// The centred empty state of a list: icon, title, text and an optional button.
QWidget* adminEmptyState(PosIcon icon, const QString& title, const QString& text, const QString& buttonText,
                         std::function<void()> onButton);

}  // namespace brelvo
