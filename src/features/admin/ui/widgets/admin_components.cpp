/*
 * Builds the frame around the admin pages and the widgets those pages share. The shell sets up its
 * bar, body and drawer first, then reads the router's location and the signed-in user to set the
 * title, the signed-in line and the highlighted tile. A tapped tile asks the router to navigate,
 * and the highlight moves when the router reports the change. The search bar, stat card and empty
 * state report input through callbacks that may be empty. The row delegate gives list rows a fixed
 * height, the viewport's width and a divider.
 */
#include "features/admin/ui/widgets/admin_components.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_drawer.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/tap_area.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "features/admin/services/admin_shell_view.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// One entry of the rail or the drawer: icon and label, highlighted when selected.
class AdminNavTile : public TapArea {
public:
    AdminNavTile(const AdminNavItem& item, std::function<void()> onTap, QWidget* parent)
        : TapArea(std::move(onTap), parent), m_item(item)
    {
        // The rail and the drawer each hold a tile for the same route, so two tiles share this
        // name.
        setObjectName(QStringLiteral("nav:") + item.routeName);
        setMinimumHeight(48);
        setAccessibleName(item.label);
    }
    // paintEvent reads the flag, so a change shows only after the repaint requested here.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight is inset by 8 at the sides and 2 above and below: a tile of 220 by 48 gets
        // a box of 204 by 44. The icon then spans x 20 to 40 and the label starts at x 52.
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (m_selected) {
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, tokens.accentWash);
        }
        const QColor ink = m_selected ? tokens.accentOnSurface() : tokens.ink;
        paintPosIcon(painter, m_item.icon, QRectF(box.left() + 12, box.center().y() - 10, 20, 20), ink);
        QFont font = this->font();
        font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(box.adjusted(44, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_item.label);
    }

private:
    AdminNavItem m_item;
    bool m_selected = false;
};

}  // namespace

// Joins the shared navigation entries with their icons. Positions in this list are the indexes
// that choose() and follow() work with.
const QList<AdminNavItem>& adminNavItems()
{
    // Built on the first call and kept, so the returned reference stays valid and later calls see
    // the same labels.
    static const QList<AdminNavItem> items = [] {
        // Icons pair with adminNavEntries() by position. Reordering or adding entries there means
        // changing this array too, because icons[i] has no bounds check.
        const PosIcon icons[] = {PosIcon::viewAgenda, PosIcon::storefront, PosIcon::person};
        QList<AdminNavItem> made;
        for (int i = 0; i < adminNavEntries().size(); ++i) {
            const AdminNavEntry& entry = adminNavEntries()[i];
            made.append({entry.label, icons[i], entry.routeName, entry.path});
        }
        return made;
    }();
    return items;
}

int AdminShell::selectedIndexFor(const QString& path)
{
    return AdminShellView::selectedFor(path);
}

// The three setup steps create the widgets that follow() and resizeEvent() use without null
// checks, so both calls must stay after them. The body also has to come before the drawer, because
// m_tiles expects the rail's tiles first.
AdminShell::AdminShell(ProviderContainer& container, QWidget* page, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("AdminShell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The button is made before the drawer exists, so it is handed back and connected once
    // setupDrawer() has run.
    QToolButton* menu = setupBar(column);
    setupBody(column, page);
    setupDrawer();
    connect(menu, &QToolButton::clicked, m_drawer, &PosDrawer::open);

    m_consumer.watch(currentUserProvider, [this](const AsyncValue<std::optional<AppUser>>&) { follow(); });
    connect(&m_container.read(appRouterProvider), &Router::pagesChanged, this, [this] { follow(); });
    // The signal reports later navigation only; this call fills in the title, user line and
    // highlight for the current location.
    follow();
    // Applies the wide or narrow layout at once. There is no real event to pass on, hence the
    // null.
    resizeEvent(nullptr);
}

QToolButton* AdminShell::setupBar(QVBoxLayout* column)
{
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("adminMenu"));
    menu->setIcon(posIcon(PosIcon::menu, TextTone::barInk));
    menu->setToolTip(tr("Menu"));
    menu->setAutoRaise(true);
    menu->setIconSize(QSize(24, 24));
    menu->setMinimumSize(48, 48);
    // Kept so that resizeEvent() can find the toolbar action that belongs to this button.
    m_menuButton = menu;
    m_bar = new AppBarFrame(menu, QString(), this);
    auto* exit = new QPushButton(posIcon(PosIcon::logout, TextTone::barInk), tr("Exit admin"));
    exit->setObjectName(QStringLiteral("exitAdmin"));
    exit->setFlat(true);
    connect(exit, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("selectSite")); });
    m_bar->addTrailing(exit);
    column->addWidget(m_bar);
    return menu;
}

void AdminShell::setupBody(QVBoxLayout* column, QWidget* page)
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_rail = new QWidget;
    m_rail->setObjectName(QStringLiteral("adminRail"));
    m_rail->setFixedWidth(kRailWidth);
    auto* railColumn = new QVBoxLayout(m_rail);
    railColumn->setContentsMargins(0, 12, 0, 12);
    railColumn->setSpacing(2);
    railColumn->addWidget(navTiles(false));
    // The stretch takes the spare height and pushes the signed-in line to the bottom of the rail.
    railColumn->addStretch(1);
    m_signedIn = new QLabel;
    m_signedIn->setObjectName(QStringLiteral("signedInAs"));
    m_signedIn->setContentsMargins(16, 0, 16, 0);
    m_signedIn->setWordWrap(true);
    setTextRole(m_signedIn, TextRole::bodySmall, TextTone::muted);
    // Stays hidden until follow() has a text for it.
    m_signedIn->hide();
    railColumn->addWidget(m_signedIn);
    body->addWidget(m_rail);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setObjectName(QStringLiteral("railRule"));
    body->addWidget(line);
    // The shell becomes the page's owner and deletes it with itself. The page must not be null.
    page->setParent(this);
    body->addWidget(page, 1);
    // Adding the row to the installed column also gives the rail and the line their parent. The
    // stretch leaves all height below the bar to the body.
    column->addLayout(body, 1);
}

void AdminShell::setupDrawer()
{
    m_drawer = new PosDrawer(this);
    // Inside the drawer's own surface, so a chosen row's highlight ends at the drawer's edge.
    auto* drawerBody = new QWidget;
    auto* drawerColumn = new QVBoxLayout(drawerBody);
    drawerColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QLabel(tr("Brelvo admin"));
    header->setContentsMargins(8, 0, 8, 8);
    setTextRole(header, TextRole::titleMedium);
    // Starts from the label's current font so that only the weight is altered.
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    drawerColumn->addWidget(header);
    drawerColumn->addWidget(navTiles(true));
    drawerColumn->addStretch(1);
    m_drawer->setContent(drawerBody);
}

AdminShell::~AdminShell() = default;

// Makes one column of tiles and also appends them to m_tiles. The returned box owns the tiles;
// m_tiles merely points at them, in the order in which the columns were built.
QWidget* AdminShell::navTiles(bool inDrawer)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QList<AdminNavItem>& items = adminNavItems();
    for (int i = 0; i < items.size(); ++i) {
        // The index is captured by value, so each tile keeps its own position after the loop ends.
        auto* tile = new AdminNavTile(items[i], [this, i, inDrawer] { choose(i, inDrawer); }, box);
        layout->addWidget(tile);
        m_tiles.append(tile);
    }
    return box;
}

// Copies the router's location and the current user into the frame. It recomputes everything from
// these two sources, so it can run again at any time after setup.
void AdminShell::follow()
{
    const AsyncValue<std::optional<AppUser>> user = m_container.read(currentUserProvider);
    // The pointer is null while no user value is available; the view is then computed as for no
    // user.
    const std::optional<AppUser>* read = user.latestValue();
    const AdminShellView view =
        AdminShellView::of(m_container.read(appRouterProvider).location(), read ? *read : std::nullopt);
    m_selected = view.selected;
    m_bar->setTitle(view.title);
    m_signedIn->setText(view.signedIn);
    // An empty line is hidden so that its label takes no room in the rail.
    m_signedIn->setVisible(!view.signedIn.isEmpty());
    // The rail's tiles come first and the drawer's repeat the same order, so the remainder gives
    // the entry. With three entries and entry 1 selected, tiles 1 and 4 light up, since 4 % 3 is
    // 1.
    for (int i = 0; i < m_tiles.size(); ++i)
        static_cast<AdminNavTile*>(m_tiles[i])->setSelected(i % adminNavItems().size() == m_selected);
}

// Leaves m_selected alone: the router's pagesChanged signal leads to follow(), which moves the
// highlight. Navigation from elsewhere therefore updates the tiles in the same way.
void AdminShell::choose(int index, bool fromDrawer)
{
    if (fromDrawer)
        m_drawer->close();
    m_container.read(appRouterProvider).goNamed(adminNavItems().at(index).routeName);
}

void AdminShell::resizeEvent(QResizeEvent* event)
{
    // The constructor passes null, which the base class must not receive.
    if (event)
        QWidget::resizeEvent(event);
    // At a width of 900 the rail and its line show and the menu button goes; at 899 it is the
    // other way round.
    const bool wide = isWide();
    m_rail->setVisible(wide);
    // No member points at the line, so it is looked up by name. The name is needed because QLabel
    // is a QFrame too.
    if (QWidget* rule = findChild<QFrame*>(QStringLiteral("railRule")))
        rule->setVisible(wide);
    // A toolbar shows its widgets through their actions.
    for (QAction* action : m_bar->actions())
        if (m_bar->widgetForAction(action) == m_menuButton)
            action->setVisible(!wide);
    // A drawer opened in a narrow window would otherwise stay open beside the rail, which offers
    // the same entries.
    if (wide && m_drawer->isOpen())
        m_drawer->close();
}

// Puts the field, the clear button and the optional trailing widget in one row, with the chip box
// below it.
AdminSearchBar::AdminSearchBar(const QString& hintText, std::function<void(const QString&)> onChanged,
                               QWidget* trailing, bool autofocus, QWidget* parent)
    : QWidget(parent), m_autofocus(autofocus)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("adminSearch"));
    m_field->setPlaceholderText(hintText);
    addFieldIcon(m_field, posIcon(PosIcon::search), QLineEdit::LeadingPosition);
    m_field->setMinimumHeight(48);
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setIcon(posIcon(PosIcon::clear));
    clear->setToolTip(tr("Clear search"));
    clear->setAutoRaise(true);
    clear->setMinimumSize(48, 48);
    clear->hide();
    // Clearing goes through the field's own signal, so the handler below hides the button and
    // reports an empty text.
    connect(clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    // textChanged also fires when code sets the text, so onChanged hears those changes as well as
    // typing. It may be empty.
    connect(m_field, &QLineEdit::textChanged, this, [clear, onChanged = std::move(onChanged)](const QString& text) {
        clear->setVisible(!text.isEmpty());
        if (onChanged)
            onChanged(text);
    });
    row->addWidget(m_field, 1);
    row->addWidget(clear);
    if (trailing)
        row->addWidget(trailing);
    column->addLayout(row);
    m_chipBox = new QWidget;
    m_chipFlow = new FlowLayout(8, 4, m_chipBox);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    // Hidden until setFilters() receives at least one option, so that an unused chip row takes no
    // space.
    m_chipBox->hide();
    column->addWidget(m_chipBox);
}

// Takes the focus on the first show if asked to. Clearing the flag keeps a later show, such as a
// return to the page, from pulling the focus back to the field.
void AdminSearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_autofocus) {
        m_autofocus = false;
        m_field->setFocus();
    }
}

// Updates chips by position and creates new ones only when there are too few. Going from four
// filters to two hides the last two chips; a later call with five reuses all four and adds one.
void AdminSearchBar::setFilters(const QList<AdminFilterOption>& filters, const std::optional<QString>& selected,
                                std::function<void(const std::optional<QString>&)> onSelected)
{
    QList<PosChip*> existing = chips();
    // Runs to the longer of the two lists, so that surplus chips from an earlier call are reached
    // and hidden.
    for (int i = 0; i < std::max<qsizetype>(filters.size(), existing.size()); ++i) {
        if (i >= filters.size()) {
            existing[i]->hide();
            continue;
        }
        const AdminFilterOption& option = filters[i];
        PosChip* chip = i < existing.size() ? existing[i] : nullptr;
        if (!chip) {
            chip = new PosChip(QString(), m_chipBox);
            m_chipFlow->addWidget(chip);
        }
        // A reused chip still has the connection from the previous call. Without this, one tap
        // would run the old callback as well as the new one.
        chip->disconnect(this);
        chip->setObjectName(QStringLiteral("filter:") + option.value);
        chip->setText(option.label + QStringLiteral(" (") + QString::number(option.count) + QLatin1Char(')'));
        // An empty selection equals no value, so every chip is then unchecked.
        chip->setChecked(selected == option.value);
        chip->show();
        // The tap is compared with the selection given in this call, not with the chip's checked
        // state. After a change of selection the owner has to call setFilters() again, or the next
        // tap is judged by the old one.
        connect(chip, &PosChip::clicked, this, [value = option.value, selected, onSelected] {
            if (!onSelected)
                return;
            onSelected(selected == value ? std::nullopt : std::optional<QString>(value));
        });
    }
    m_chipBox->setVisible(!filters.isEmpty());
}

// Reads the chips back from the layout, in the order they were added. Hidden ones are included,
// which is what lets setFilters() reuse them.
QList<PosChip*> AdminSearchBar::chips() const
{
    QList<PosChip*> found;
    for (int i = 0; i < m_chipFlow->count(); ++i)
        if (auto* chip = qobject_cast<PosChip*>(m_chipFlow->itemAt(i)->widget()))
            found.append(chip);
    return found;
}

// Stacks the title row, the optional search bar and the content. The search bar may be null, but
// child is expected to be a widget.
AdminPageBody::AdminPageBody(const QString& title, QList<QWidget*> actions, AdminSearchBar* searchBar, QWidget* child,
                             QWidget* parent)
    : QWidget(parent)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    setTextRole(m_title, TextRole::titleLarge);
    titles->addWidget(m_title);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    setTextRole(m_subtitle, TextRole::bodySmall, TextTone::muted);
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    for (QWidget* action : actions)
        header->addWidget(action, 0, Qt::AlignTop);
    column->addLayout(header);
    if (searchBar) {
        column->addSpacing(16);
        column->addWidget(searchBar);
    }
    column->addSpacing(12);
    // The content gets the stretch, so it takes the height left under the header and search bar.
    column->addWidget(child, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* center = new ResponsiveCenter(inner, kMaxWidth, QMargins(16, 16, 16, 0));
    // A page narrows with the window: the widest row of a page loaded later must not widen it.
    center->setMinimumWidth(1);
    layout->addWidget(center, 1);
}

// No subtitle hides the line, while an empty string keeps it visible and blank.
void AdminPageBody::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

// The tap callback decides whether the card acts as a button, and muted tones down the value and
// sets the hint in italics. Without a hint no label is made and m_hint stays null.
AdminStatCard::AdminStatCard(const QString& label, const QString& value, PosIcon icon,
                             const std::optional<QString>& hint, std::function<void()> onTap, bool muted,
                             QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("stat:") + label);
    setFixedWidth(220);
    // The hand cursor marks only those cards that react to a tap.
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new IconView(posIcon(icon), 18));
    auto* name = new QLabel(label);
    setTextRole(name, TextRole::bodySmall, TextTone::muted);
    name->setWordWrap(true);
    top->addWidget(name, 1);
    column->addLayout(top);
    column->addSpacing(8);
    m_value = new QLabel(value);
    m_value->setObjectName(QStringLiteral("statValue"));
    setTextRole(m_value, TextRole::headlineSmall, muted ? TextTone::muted : TextTone::ink);
    QFont font = m_value->font();
    font.setWeight(QFont::DemiBold);
    m_value->setFont(font);
    column->addWidget(m_value);
    if (hint) {
        column->addSpacing(4);
        m_hint = new QLabel(*hint);
        m_hint->setObjectName(QStringLiteral("statHint"));
        m_hint->setWordWrap(true);
        setTextRole(m_hint, TextRole::bodySmall, TextTone::muted);
        if (muted) {
            QFont italic = m_hint->font();
            italic.setItalic(true);
            m_hint->setFont(italic);
        }
        column->addWidget(m_hint);
    }
}

QString AdminStatCard::valueText() const
{
    return m_value->text();
}

// A card without a hint gives an empty string.
QString AdminStatCard::hintText() const
{
    return m_hint ? m_hint->text() : QString();
}

// Acts on release and checks the position, so moving off the card before letting go cancels the
// tap.
void AdminStatCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

void AdminStatCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, tokens.surface);
    painter.setPen(tokens.rule);
    painter.drawPath(path);
}

// Draws the divider and nothing else, because the row's content is a widget placed over the item.
void AdminRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const PosTokens& tokens = PosTokensContext::of(option.widget);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    // bottom() is the last pixel line inside the row: a row at y 0 with height 56 has its divider
    // at y 55.
    painter->fillRect(QRect(0, option.rect.bottom(), width, 1), tokens.rule);
}

// The width of 1 asks for no horizontal room; painting and geometry take the real width from the
// viewport. The height is the same for every row.
QSize AdminRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {1, m_height};
}

// The view places row widgets through this call, as it does editors. Top and height come from the
// item, left edge and width from the viewport, or from the item's width if there is no view.
void AdminRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    editor->setGeometry(QRect(0, option.rect.top(), width, option.rect.height()));
}

// The label has no parent yet; the caller has to place it in a layout or give it one.
QLabel* adminLabel(const QString& text, TextRole role, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

// The scroll area takes ownership of inner, but has no parent itself until the caller places it.
QScrollArea* adminScroll(QWidget* inner)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// The style hint lets Qt choose another fixed-width face where no family has this name. pixelSize
// must be above zero.
QFont adminMonoFont(int pixelSize)
{
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(pixelSize);
    return mono;
}

// An empty text or button text leaves out that widget. The stretches at both ends keep what
// remains vertically centred.
QWidget* adminEmptyState(PosIcon icon, const QString& title, const QString& text, const QString& buttonText,
                         std::function<void()> onButton)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon), 40), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    if (!text.isEmpty()) {
        auto* line = new QLabel(text);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        setTextRole(line, TextRole::bodyMedium, TextTone::muted);
        column->addWidget(line);
    }
    if (!buttonText.isEmpty()) {
        auto* button = new QPushButton(buttonText);
        button->setObjectName(QStringLiteral("emptyButton"));
        // The callback lives in the connection and goes with the button or box. If no button is
        // made, it is dropped unused.
        QObject::connect(button, &QPushButton::clicked, box, [onButton = std::move(onButton)] {
            if (onButton)
                onButton();
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

}  // namespace brelvo
