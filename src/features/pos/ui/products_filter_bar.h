#pragma once

#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/site.h"
#include "utils/debouncer.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QHBoxLayout;
class QMenu;

namespace brelvo {

// Goes to a named route of the till's area with its path parameters.
using AreaGo = std::function<void(const QString& name, const QMap<QString, QString>& pathParameters)>;

// The grid's search: starts at two letters, 300 ms after the last change.
class ProductsSearchTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{300};

    ProductsSearchTextField(ProviderContainer& container, QWidget* parent = nullptr);
    // The clear button's action.
    void clearSearch();

protected:
    // A press anywhere else takes the focus away from the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(const QString& text);

    ProviderContainer& m_container;
    Debouncer m_debouncer;
    QAction* m_clear;
    bool m_clearing = false;
};

// A filter view's chip; the selected one is filled in the accent.
class FilterButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kChipGap = 4;       // between the chip and its target's edge
    static constexpr int kChipPadding = 14;  // between the chip's edge and its text
    FilterButton(const QString& name, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_selected;
};

// A row of tabs that scrolls sideways, with arrows at the ends while it is wider than its room.
class ScrollingTabs : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingTabs(QWidget* parent = nullptr);
    // The tabs of `keys` in their order: a key that stays keeps its tab; `make` builds a new one.
    void setTabs(const QStringList& keys, const std::function<QWidget*(const QString& key)>& make);
    QList<QWidget*> tabWidgets() const;
    void scrollToCentre(QWidget* tab);
    QToolButton* earlier() const { return m_earlier; }
    QToolButton* more() const { return m_more; }
    QScrollArea* area() const { return m_area; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateArrows();
    void scrollBy(double dx);

    QScrollArea* m_area;
    QWidget* m_strip;
    QHBoxLayout* m_stripLayout;
    std::optional<KeyedWidgets<QWidget>> m_tabs;
    QToolButton* m_earlier;
    QToolButton* m_more;
};

// Above the grid: the search, the favourites star, the site's filter views (tabs from 600 px of
// the bar's own width, a menu below) and the display settings.
class ProductsFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 600;

    ProductsFilterBar(ProviderContainer& container, AreaGo go, QWidget* parent = nullptr);

    ProductsSearchTextField* searchField() const { return m_search; }
    QAbstractButton* favouritesButton() const;
    ScrollingTabs* tabs() const { return m_tabs; }
    QToolButton* filtersMenuButton() const { return m_filtersMenu; }
    QToolButton* settingsButton() const { return m_settings; }
    // The settings menu as a press opens it, parented to the bar.
    QMenu* buildSettingsMenu();
    bool isWide() const { return width() >= kWideFrom; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildViews();
    void showSelection();
    void updateLayout();
    void showFiltersMenu();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AreaGo m_go;
    QList<SiteFilter> m_views;   // sorted
    std::optional<int> m_selected;
    ProductsSearchTextField* m_search;
    QAbstractButton* m_star;
    ScrollingTabs* m_tabs;
    QToolButton* m_filtersMenu;
    QToolButton* m_settings;
};

}  // namespace brelvo
