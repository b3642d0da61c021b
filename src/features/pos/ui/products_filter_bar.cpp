/*
 * Builds the bar over the product grid: a search field, a favourites star, the site's filter views
 * and a settings menu. User input goes out through ProductsFilterActions, the provider notifiers
 * or the navigation callback, and the bar does not change its own state in those handlers. The
 * state comes back through provider watches, which light the star, rebuild the tabs or mark the
 * selected one. Depending on the width, the views appear as a scrolling row of tabs or behind a
 * menu button, both fed from the same list and indexed by position in it.
 */
#include "features/pos/ui/products_filter_bar.h"

#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/ui/favorites/favorites_look.h"
#include "features/pos/ui/favorites/manage_favorites_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kMenuRowHeight = 48;

// The favourites star: amber and underlined while the favourites view is on.
class FavoritesTabButton : public QAbstractButton {
public:
    explicit FavoritesTabButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("favorites-tab-button"));
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Favorites"));
    }
    // Called from the provider watch in ProductsFilterBar and not from a click, so the star shows
    // the state the grid works with. That is also why the button is not checkable.
    void setOn(bool on)
    {
        m_on = on;
        update();
    }
    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return {50, 48}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
        paintPosIcon(painter, m_on ? PosIcon::star : PosIcon::starOutline, icon,
                     m_on ? kFavoriteStarAmber : tokens.inkMuted);
        if (m_on)
            painter.fillRect(QRectF(0, height() - 3, width(), 3), tokens.accent);
    }

private:
    bool m_on = false;
};

// Slides the bar to a value. The target is clamped to the range, so callers may pass one past the
// ends: 360 on a bar from 0 to 300 stops at 300. The animation belongs to the bar and deletes
// itself when done.
void animateScroll(QScrollBar* bar, int to, int ms)
{
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(std::clamp(to, bar->minimum(), bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// One row for a QWidgetAction: icon, then text. A null iconColour leaves the colour to posIcon.
// The layout has to remain a QHBoxLayout, because buildSettingsMenu casts it to add a switch to
// the row.
QWidget* menuRow(QMenu* menu, PosIcon icon, const QString& text, const QColor* iconColour = nullptr)
{
    auto* row = new QWidget(menu);
    row->setMinimumHeight(kMenuRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconView(iconColour ? posIcon(icon, *iconColour) : posIcon(icon), 24, row));
    auto* label = new QLabel(text, row);
    setTextRole(label, TextRole::bodyLarge);
    // The stretch on the label pushes whatever is added later to the far end of the row.
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

ProductsSearchTextField::ProductsSearchTextField(ProviderContainer& container, QWidget* parent)
    : QLineEdit(parent), m_container(container), m_debouncer(container.read(clockProvider), kDebounce)
{
    setObjectName(QStringLiteral("products-search-field"));
    setPlaceholderText(QStringLiteral("Search products..."));
    setTextRole(this, TextRole::titleLarge);
    addFieldIcon(this, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    m_clear = addFieldButton(this, QLineEdit::TrailingPosition);
    m_clear->setIcon(posIcon(PosIcon::close));
    m_clear->setObjectName(QStringLiteral("products-search-clear"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, &ProductsSearchTextField::clearSearch);
    connect(this, &QLineEdit::textChanged, this, &ProductsSearchTextField::onEdited);
    // Filters the whole application, because a press on some other widget would not be reported to
    // this field. Qt removes the filter when the field is destroyed.
    qApp->installEventFilter(this);
}

// Takes the focus out of the field on a press elsewhere, even on widgets that do not accept focus
// themselves. The event is passed on, so the same press still works its target.
bool ProductsSearchTextField::eventFilter(QObject* watched, QEvent* event)
{
    // Window objects receive mouse presses too, so the widget test must come before the cast.
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // The field's own child widgets, such as its icon buttons, count as inside.
        if (target != this && !isAncestorOf(target))
            clearFocus();
    }
    return QLineEdit::eventFilter(watched, event);
}

void ProductsSearchTextField::onEdited(const QString& text)
{
    m_clear->setVisible(!text.isEmpty());
    // A single character, not counting spaces around it, starts no search. Emptying the field by
    // hand has size 0 and does go on to the debouncer. While clearSearch runs, the change is its
    // own and is left to it.
    if (m_clearing || text.trimmed().size() == 1)
        return;
    // The text is captured by value, since the call runs after the delay and the field may have
    // changed by then.
    m_debouncer.run([this, text] { ProductsFilterActions::searchSettled(m_container, text); });
}

// Empties the field and the search at once, without the debounce. The waiting search has to go
// before searchCleared, or it could fire afterwards and bring the old text back.
void ProductsSearchTextField::clearSearch()
{
    // clear() emits textChanged before it returns, so onEdited runs inside this bracket. It still
    // hides the clear button but queues nothing.
    m_clearing = true;
    clear();
    m_clearing = false;
    m_debouncer.run([] {});   // drops a search still waiting
    ProductsFilterActions::searchCleared(m_container);
}

FilterButton::FilterButton(const QString& name, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected)
{
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFont(textFont(TextRole::titleLarge, font()));
    setProperty("paintsOwnText", true);  // on its own chip
    // Needed for the outline, which darkens under the mouse: Qt then repaints on enter and leave.
    setAttribute(Qt::WA_Hover);
}

void FilterButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize FilterButton::sizeHint() const
{
    // The gap counts on both sides because paintEvent insets the chip by it; without it the text
    // would eat into the padding.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * (kChipPadding + kChipGap), 48};
}

// A chip drawn inside the 48 px target, so chips side by side keep a gap between them: filled
// in the accent while selected, an outlined well otherwise.
void FilterButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(kChipGap, kChipGap, -kChipGap, -kChipGap);
    // Half the height rounds the ends fully.
    const double radius = chip.height() / 2;
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.accent);
    } else {
        painter.setPen(QPen(underMouse() || isDown() ? tokens.inkMuted : tokens.rule, 1));
        painter.setBrush(tokens.well);
    }
    // Centres the 1 px outline on pixel middles, inside the chip's bounds. The selected chip has
    // no outline but uses the same shape, so it does not change size when selected.
    painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(m_selected ? tokens.onAccent : tokens.ink);
    painter.setFont(font());
    painter.drawText(chip, Qt::AlignCenter, text());
}

// Holds the tabs in a strip inside a scroll area whose bars are hidden. The horizontal bar still
// carries the range and position, and arrows, wheel and centring all work through it.
ScrollingTabs::ScrollingTabs(QWidget* parent)
    : QWidget(parent), m_area(new QScrollArea(this)), m_strip(new QWidget), m_stripLayout(new QHBoxLayout(m_strip)),
      m_earlier(new QToolButton(this)), m_more(new QToolButton(this))
{
    // The arrows lie over the row's ends, so showing them never changes the room the row has.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_area, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(0);
    // Lets the strip take the exact size its tabs need, whatever the room.
    m_stripLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The strip was made without a parent; the area takes ownership of it here.
    m_area->setWidget(m_strip);
    // A resizable area would adapt the strip to the viewport. Left at its own width, the strip can
    // be wider than the view, which is what gives the bar a range.
    m_area->setWidgetResizable(false);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);  // level with the search and the star
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    // Two objects are watched for different events: the viewport for the wheel, the strip for
    // layout changes.
    m_area->viewport()->installEventFilter(this);
    m_strip->installEventFilter(this);
    for (auto [button, icon, tip] : {std::tuple{m_earlier, PosIcon::chevronLeft, "Earlier tabs"},
                                     std::tuple{m_more, PosIcon::chevronRight, "More tabs"}}) {
        button->setIcon(posIcon(icon));
        button->setToolTip(QString::fromLatin1(tip));
        button->setAutoRaise(true);
        button->setMinimumSize(28, 28);
    }
    // Keeps the arrows above the scroll area they overlap, so they are seen and get the clicks.
    m_earlier->raise();
    m_more->raise();
    // Moves by 80 % of the view, so some of the tabs seen before stay in sight: 500 px of view
    // scroll by 400.
    connect(m_earlier, &QToolButton::clicked, this, [this] { scrollBy(-0.8 * m_area->viewport()->width()); });
    connect(m_more, &QToolButton::clicked, this, [this] { scrollBy(0.8 * m_area->viewport()->width()); });
    // Both signals matter: the value decides which arrow is enabled, the range whether the arrows
    // show at all.
    connect(m_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollingTabs::updateArrows);
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollingTabs::updateArrows);
    updateArrows();
}

// Replaces the tabs by key, calling make for the widgets it needs. make must return a widget for
// any key in the list.
void ScrollingTabs::setTabs(const QStringList& keys, const std::function<QWidget*(const QString& key)>& make)
{
    if (!m_tabs)
        m_tabs.emplace(m_stripLayout);
    m_tabs->set(keys, make);
    // Sizes the strip now and not at the next layout pass, so the bar's range is current when
    // updateArrows reads it. updateGeometry then tells the parent layout that sizeHint has
    // changed.
    m_strip->adjustSize();
    updateGeometry();
    updateArrows();
}

// Returns the widgets in layout order. ProductsFilterBar takes the position in this list as the
// view's index, so the strip must hold nothing but tabs.
QList<QWidget*> ScrollingTabs::tabWidgets() const
{
    QList<QWidget*> tabs;
    for (int i = 0; i < m_stripLayout->count(); ++i)
        tabs.push_back(m_stripLayout->itemAt(i)->widget());
    return tabs;
}

QSize ScrollingTabs::sizeHint() const
{
    return {m_strip->sizeHint().width(), 48};
}

void ScrollingTabs::scrollToCentre(QWidget* tab)
{
    // The tab's geometry is in strip coordinates, the same scale as the bar's value. A tab centred
    // at 500 in a 300 px view asks for 350; tabs near the ends end up off centre because the
    // target is clamped.
    const int centre = tab->geometry().center().x();
    animateScroll(m_area->horizontalScrollBar(), centre - m_area->viewport()->width() / 2, 200);
}

void ScrollingTabs::scrollBy(double dx)
{
    QScrollBar* bar = m_area->horizontalScrollBar();
    animateScroll(bar, bar->value() + int(std::lround(dx)), 250);
}

void ScrollingTabs::updateArrows()
{
    const QScrollBar* bar = m_area->horizontalScrollBar();
    const bool overflows = bar->maximum() > bar->minimum();
    m_earlier->setVisible(overflows);
    m_more->setVisible(overflows);
    // One pixel of slack at the ends: on a range of 0 to 300 the left arrow wakes at 2 and the
    // right one sleeps from 299. Disabled arrows stay visible, so the row does not flicker while
    // scrolling.
    m_earlier->setEnabled(bar->value() > bar->minimum() + 1);
    m_more->setEnabled(bar->value() < bar->maximum() - 1);
}

void ScrollingTabs::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In a 48 px row the arrows are 28 wide and 36 high, placed 6 px from the top. They lie
    // outside the layout and so have to be placed by hand on a resize.
    const int side = std::max(28, height() - 12);
    m_earlier->setGeometry(0, (height() - side) / 2, 28, side);
    m_more->setGeometry(width() - 28, (height() - side) / 2, 28, side);
    updateArrows();
}

bool ScrollingTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == m_area->viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads report pixels, which are used as they are. A wheel reports eighths of a
        // degree, so a common notch of 120 becomes 120 / 8 * 2 = 30 px.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 8 * 2 : wheel->pixelDelta();
        // Mostly vertical movement is turned into sideways scrolling, where turning up goes to
        // earlier tabs. It is consumed even at the ends of the range. Mostly horizontal movement
        // goes on to the scroll area itself.
        if (delta.y() != 0 && std::abs(delta.y()) >= std::abs(delta.x())) {
            QScrollBar* bar = m_area->horizontalScrollBar();
            bar->setValue(bar->value() - delta.y());
            return true;
        }
    }
    // The filter sees the request before the strip has acted on it, so the range is still the old
    // one. Queuing the update lets the new layout settle first.
    if (event->type() == QEvent::LayoutRequest && watched == m_strip)
        QMetaObject::invokeMethod(this, &ScrollingTabs::updateArrows, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

ProductsFilterBar::ProductsFilterBar(ProviderContainer& container, AreaGo go, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_go(std::move(go)),
      m_search(new ProductsSearchTextField(container, this)), m_star(new FavoritesTabButton(this)),
      m_tabs(new ScrollingTabs(this)), m_filtersMenu(new QToolButton(this)), m_settings(new QToolButton(this))
{
    setObjectName(QStringLiteral("products-filter-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The search takes the stretch, so it absorbs the width that the other parts leave.
    layout->addWidget(m_search, 1);
    layout->addSpacing(8);
    layout->addWidget(m_star);
    layout->addSpacing(8);
    layout->addWidget(m_tabs);
    layout->addWidget(m_filtersMenu);
    layout->addWidget(m_settings);
    m_search->setMinimumHeight(48);

    m_filtersMenu->setObjectName(QStringLiteral("filters-menu-button"));
    m_filtersMenu->setIcon(posIcon(PosIcon::filterList));
    m_filtersMenu->setToolTip(QStringLiteral("Filters"));
    m_filtersMenu->setAutoRaise(true);
    m_filtersMenu->setMinimumSize(48, 48);
    connect(m_filtersMenu, &QToolButton::clicked, this, &ProductsFilterBar::showFiltersMenu);

    m_settings->setObjectName(QStringLiteral("products-settings-button"));
    m_settings->setIcon(posIcon(PosIcon::settings));
    m_settings->setAutoRaise(true);
    m_settings->setMinimumSize(48, 48);
    // The menu is built at each click, so its rows reflect the present views and settings.
    // buildSettingsMenu leaves the lifetime to its caller, hence the attribute here.
    connect(m_settings, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildSettingsMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_settings->mapToGlobal(QPoint(0, m_settings->height())));
    });

    connect(m_star, &QAbstractButton::clicked, this, [this] { ProductsFilterActions::favoritesTabPressed(m_container); });
    m_consumer.watch(showFavoritesViewProvider, [this](bool on) { static_cast<FavoritesTabButton*>(m_star)->setOn(on); });
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) {
        const std::optional<Site>* value = site.latestValue();
        // No value yet and a value without a site both give an empty list, which hides the views.
        const QList<SiteFilter> views = value && *value ? sortedFilterViews((*value)->filters) : QList<SiteFilter>{};
        // Site changes that leave the views alone do not touch the tabs. An empty list is let
        // through even when nothing changed: m_views starts empty, and the first empty result
        // still has to reach updateLayout.
        if (views == m_views && !m_views.isEmpty())
            return;
        m_views = views;
        rebuildViews();
    });
    m_consumer.watch(selectedFilterProvider, [this](const std::optional<int>& selected) {
        m_selected = selected;
        showSelection();
    });
}

QAbstractButton* ProductsFilterBar::favouritesButton() const
{
    return m_star;
}

// Turns m_views into tabs keyed by position and name, such as "0|Drinks". Swapping two views
// changes both keys, so both get new tabs with the right index.
void ProductsFilterBar::rebuildViews()
{
    // A view keeps its tab while it keeps its place and its name.
    QStringList keys;
    for (int i = 0; i < m_views.size(); ++i)
        keys.append(QString::number(i) + QLatin1Char('|') + m_views[i].name);
    m_tabs->setTabs(keys, [this](const QString& key) -> QWidget* {
        // Just the part before the first bar is read, so a name may contain that character itself.
        const int i = key.section(QLatin1Char('|'), 0, 0).toInt();
        auto* tab = new FilterButton(m_views[i].name, m_selected == i);
        tab->setObjectName(QStringLiteral("filter-tab-%1").arg(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i, tab] {
            // The view is looked up at the click and not captured, because a kept tab can outlive
            // a change to the filter behind its name. value(i) gives a default filter if the index
            // is no longer in the list.
            ProductsFilterActions::filterPressed(m_container, m_views.value(i), i);
            m_tabs->scrollToCentre(tab);
        });
        return tab;
    });
    // Tabs that were kept did not pass through the lambda above, so their selected state is
    // brought up to date here.
    showSelection();
    updateLayout();
}

void ProductsFilterBar::showSelection()
{
    const QList<QWidget*> tabs = m_tabs->tabWidgets();
    // With nothing selected the optional equals no index, and the chips are all switched off.
    for (int i = 0; i < tabs.size(); ++i)
        static_cast<FilterButton*>(tabs[i])->setSelected(m_selected == i);
}

void ProductsFilterBar::updateLayout()
{
    const bool wide = isWide();
    m_tabs->setVisible(wide && !m_views.isEmpty());   // no empty strip between the star and the gear
    // Keeps 380 px of the bar out of the tabs' reach: a 1000 px bar allows them 620. The floor of
    // 0 is there because a widget cannot take a negative maximum.
    m_tabs->setMaximumWidth(std::max(0, width() - 380));
    // The opposite of the tabs' condition: with views, one of the two shows; without any, neither
    // does.
    m_filtersMenu->setVisible(!wide && !m_views.isEmpty());
}

void ProductsFilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void ProductsFilterBar::showFiltersMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const PosTokens& tokens = PosTokensContext::of(this);
    for (int i = 0; i < m_views.size(); ++i) {
        auto* action = new QWidgetAction(menu);
        const bool selected = m_selected == i;
        const QColor colour = selected ? tokens.accent : tokens.inkMuted;
        action->setDefaultWidget(menuRow(menu, selected ? PosIcon::checkBox : PosIcon::checkBoxOutline,
                                         m_views[i].name, &colour));
        action->setText(m_views[i].name);
        connect(action, &QAction::triggered, this,
                [this, i] { ProductsFilterActions::filterPressed(m_container, m_views.value(i), i); });
        menu->addAction(action);
    }
    menu->popup(m_filtersMenu->mapToGlobal(QPoint(0, m_filtersMenu->height())));
}

QMenu* ProductsFilterBar::buildSettingsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("products-settings-menu"));
    // Adds one clickable row; an empty run makes it a disabled one. The lambda captures by
    // reference and must not be kept beyond this function, while run itself is moved into the
    // connection.
    auto addRow = [&](PosIcon icon, const QString& text, std::function<void()> run, const QColor* colour = nullptr) {
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(menuRow(menu, icon, text, colour));
        action->setText(text);
        if (run)
            connect(action, &QAction::triggered, this, std::move(run));
        else
            action->setEnabled(false);
        menu->addAction(action);
        return action;
    };
    addRow(PosIcon::addCircleOutline, QStringLiteral("Add product"), [this] {
        if (m_go)
            m_go(QStringLiteral("productAdd"), {});
    });
    menu->addSeparator();
    addRow(PosIcon::tab, m_views.isEmpty() ? QStringLiteral("Create filter view") : QStringLiteral("Manage filter views"),
           [this] {
               if (m_go)
                   m_go(QStringLiteral("filters"), {});
           });
    addRow(
        PosIcon::star, QStringLiteral("Manage favorites"),
        [this] {
            // The dialog's parent is the window and not the menu, which deletes itself on closing
            // and would take the dialog along.
            auto* dialog = new ManageFavoritesDialog(m_container, window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        },
        &kFavoriteStarAmber);
    addRow(PosIcon::palette, QStringLiteral("Appearance"), [this] {
        if (m_go)
            m_go(QStringLiteral("appearance"), {});
    });

    auto* grouping = new QWidgetAction(menu);
    QWidget* groupingRow = menuRow(menu, PosIcon::viewAgenda, QStringLiteral("Group by category"));
    auto* toggle = new PosSwitch(groupingRow);
    toggle->setObjectName(QStringLiteral("group-by-category-switch"));
    // Set before the signal is connected, so showing the present state does not write it back to
    // the provider.
    toggle->setChecked(m_container.read(productsGroupByCategoryProvider));
    connect(toggle, &QAbstractButton::toggled, this,
            [this](bool on) { m_container.read(productsGroupByCategoryProvider.notifier()).set(on); });
    // Lands at the end of the row, after the label that takes the stretch.
    static_cast<QHBoxLayout*>(groupingRow->layout())->addWidget(toggle);
    grouping->setDefaultWidget(groupingRow);
    grouping->setText(QStringLiteral("Group by category"));
    menu->addAction(grouping);

    menu->addSeparator();
    auto* scale = new QWidgetAction(menu);
    auto* scaleBox = new QWidget(menu);
    auto* scaleLayout = new QVBoxLayout(scaleBox);
    scaleLayout->setContentsMargins(0, 0, 0, 8);
    scaleLayout->addWidget(menuRow(menu, PosIcon::zoomIn, QStringLiteral("Product button size:")));
    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(20, 0, 12, 0);
    auto* minus = new QToolButton(scaleBox);
    minus->setObjectName(QStringLiteral("grid-scale-decrement"));
    minus->setIcon(posIcon(PosIcon::remove));
    minus->setIconSize(QSize(18, 18));
    auto* value = new QLabel(scaleBox);
    value->setObjectName(QStringLiteral("grid-scale-value"));
    setTextRole(value, TextRole::bodyLarge);
    auto* plus = new QToolButton(scaleBox);
    plus->setObjectName(QStringLiteral("grid-scale-increment"));
    plus->setIcon(posIcon(PosIcon::add));
    plus->setIconSize(QSize(18, 18));
    steps->addWidget(minus);
    steps->addWidget(value);
    steps->addWidget(plus);
    steps->addStretch(1);
    scaleLayout->addLayout(steps);
    // The label follows the scale for as long as the menu lives.
    auto* watcher = new QObject(scaleBox);
    // Shared ownership lets the handler below hold the subscription. Without that the subscription
    // would end with this function and the label would stop following.
    auto subscription = std::make_shared<ProviderSubscription>(
        m_container.listen(productsGridScaleProvider, [value](int percent) { value->setText(QString::number(percent) + "%"); }));
    connect(watcher, &QObject::destroyed, [subscription]() mutable { subscription.reset(); });
    // Fills in the present scale; the listener above takes care of later changes.
    value->setText(QString::number(m_container.read(productsGridScaleProvider)) + "%");
    // The buttons are not menu actions, so the menu stays open and the grid resizes behind it.
    connect(minus, &QToolButton::clicked, this, [this] { m_container.read(productsGridScaleProvider.notifier()).decrement(); });
    connect(plus, &QToolButton::clicked, this, [this] { m_container.read(productsGridScaleProvider.notifier()).increment(); });
    scale->setDefaultWidget(scaleBox);
    menu->addAction(scale);
    return menu;
}

}  // namespace brelvo
