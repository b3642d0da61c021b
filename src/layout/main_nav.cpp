/*
 * Draws the application menu and runs the entry the user clicks. Two watched providers, the menu's
 * inputs and the chosen group, feed one rebuild that replaces all rows, so rows are not updated in
 * place. A click on a group header only writes the chosen group, and the change comes back through
 * the watch. A click on an entry becomes a task held by the application, since the navigation may
 * destroy this widget before the task ends. Scroll position and chosen group live in shared
 * providers, which lets the next page's menu look the same.
 */
#include "layout/main_nav.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/window_overlay.h"
#include "core/app_tasks.h"
#include "core/theme/text_role.h"
#include "layout/about_texts.h"
#include "layout/app_menu_activation.h"
#include "layout/app_menu_providers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kNavRowHeight = 48;
// Icons span 16 to 40, so a label starting at 72 leaves a gap of 32 after them.
constexpr int kEntryIndent = 72;
constexpr int kHeaderHeight = 50;
constexpr int kRowIconStart = 16;
constexpr int kRowIconSize = 24;

PosIcon iconOf(MenuIcon icon)
{
    switch (icon) {
    case MenuIcon::shoppingCart: return PosIcon::shoppingCart;
    case MenuIcon::healthAndSafety: return PosIcon::healthAndSafety;
    case MenuIcon::storefront: return PosIcon::storefront;
    case MenuIcon::inventory: return PosIcon::inventory;
    case MenuIcon::nameBadge: return PosIcon::badge;
    case MenuIcon::accountCircle: return PosIcon::accountCircle;
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // can warn when a new enumerator is left out.
    return PosIcon::shoppingCart;
}

// One row of the menu: an optional icon, a label, an optional badge at its end, an optional
// expand mark. Rows with an icon and entry rows put their label at the same indent.
class MenuRow : public QAbstractButton {
public:
    MenuRow(QString label, std::optional<PosIcon> icon, QWidget* parent)
        : QAbstractButton(parent), m_indent(kEntryIndent), m_icon(icon)
    {
        setText(std::move(label));
        setTextRole(this, TextRole::bodyLarge);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kNavRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The count is mirrored in a dynamic property so it can be read from outside the row; an
    // invalid QVariant removes the property again. No repaint is requested, because rows are
    // configured while they are being built.
    void setBadge(std::optional<MenuBadge> badge)
    {
        m_badge = badge;
        setProperty("badge", badge ? QVariant(badge->count) : QVariant());
    }
    void setSelected(bool selected) { setProperty("selected", selected); }
    // None draws no mark, true the "less" icon and false the "more" icon.
    void setExpandMark(std::optional<bool> expanded) { m_expanded = expanded; }

    QSize sizeHint() const override { return {280, kNavRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = property("selected").toBool();
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.accentWash);
            painter.drawRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 24, 24);
        }
        const QColor content = selected ? t.accent : t.ink;
        if (m_icon) {
            paintPosIcon(painter, *m_icon, QRectF(kRowIconStart, (height() - kRowIconSize) / 2.0, kRowIconSize, kRowIconSize),
                         selected ? t.accent : t.inkMuted);
        }
        // `right` is the edge still free for content and moves left as parts are placed. In a row
        // 280 wide it starts at 264; an expand mark takes 240 to 264 and moves it to 232, leaving
        // a label without a badge 160 pixels from its indent of 72.
        int right = width() - 16;
        if (m_expanded) {
            paintPosIcon(painter, *m_expanded ? PosIcon::expandLess : PosIcon::expandMore,
                         QRectF(right - kRowIconSize, (height() - kRowIconSize) / 2.0, kRowIconSize, kRowIconSize),
                         t.inkMuted);
            right -= kRowIconSize + 8;
        }
        if (m_badge) {
            const QFont small = textFont(TextRole::menuBadge, font());
            const QString count = QString::number(m_badge->count);
            const QFontMetrics metrics(small);
            const int h = metrics.height() + 2;
            // At least as wide as it is high, so a single digit sits in a circle and longer counts
            // stretch it into a pill.
            const int w = std::max(h, metrics.horizontalAdvance(count) + 8);
            const QRect badge(right - w, (height() - h) / 2, w, h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(resolveStatusTone(m_badge->tone, this)->text);
            painter.drawRoundedRect(badge, h / 2.0, h / 2.0);
            painter.setFont(small);
            painter.setPen(t.surface);
            painter.drawText(badge, Qt::AlignCenter, count);
            right = badge.left() - 8;
        }
        painter.setFont(font());
        painter.setPen(content);
        // Drawn last, when the mark and badge have taken their room, so a long label is elided
        // instead of running beneath them.
        painter.drawText(QRect(m_indent, 0, right - m_indent, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, right - m_indent));
    }

private:
    int m_indent;
    std::optional<PosIcon> m_icon;
    std::optional<MenuBadge> m_badge;
    std::optional<bool> m_expanded;
};

// Going to another page destroys this menu while the entry still runs.
QCoro::Task<void> activateHolding(std::shared_ptr<MenuNavigator> navigator, MenuItem item, Subtree homeSubtree,
                                  Subtree groupSubtree, PermissionGuard& guard)
{
    // The navigator is a by-value parameter, so the coroutine frame shares its ownership until the
    // entry finishes, although activateMenuItem sees a plain reference. The guard is not held this
    // way and must live long enough by itself.
    QCoro::Task<void> running = activateMenuItem(std::move(item), homeSubtree, groupSubtree, *navigator, guard);
    co_await running;
}

// The two-argument arg() replaces both places in one pass, so a "%2" inside the group would stay
// as it is.
QString rowKey(const QString& group, const QString& label) { return QStringLiteral("menu-%1-%2").arg(group, label); }

}  // namespace

// Wraps the reference in a shared_ptr whose deleter does nothing, so the caller keeps ownership
// and must keep the navigator alive while entries run.
MainNav::MainNav(ProviderContainer& container, MenuNavigator& navigator, PermissionGuard& guard,
                 QString currentRouteName, QString locationPath, QWidget* parent)
    : MainNav(container, std::shared_ptr<MenuNavigator>(&navigator, [](MenuNavigator*) {}), guard,
              std::move(currentRouteName), std::move(locationPath), parent)
{
}

MainNav::MainNav(ProviderContainer& container, std::shared_ptr<MenuNavigator> navigator, PermissionGuard& guard,
                 QString currentRouteName, QString locationPath, QWidget* parent)
    : QWidget(parent),
      m_consumer(container),
      m_navigator(std::move(navigator)),
      m_guard(guard),
      m_currentRouteName(std::move(currentRouteName)),
      m_locationPath(std::move(locationPath)),
      m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("main-nav"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // The store is read afresh on each change because a new site replaces it; a kept reference
    // would point at the old one.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_consumer.container().read(menuScrollProvider).positions.insert(scrollKey, value);
    });
    m_consumer.watch(menuInputsProvider, [this](const MenuInputs& inputs) {
        m_inputs = inputs;
        rebuild();
    });
    m_consumer.watch(openMenuGroupProvider, [this](const std::optional<QString>& chosen) {
        m_chosenGroup = chosen;
        rebuild();
    });
}

void MainNav::rebuild()
{
    // Read before the content is swapped: the swap can move the scroll bar, and the handler on it
    // would then overwrite the stored position.
    const int scrolled = m_consumer.container().read(menuScrollProvider).positions.value(scrollKey, 0);
    m_content = new QWidget;
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 8);
    m_rows->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("Brelvo Menu"), m_content);
    title->setObjectName(QStringLiteral("menu-title"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    title->setFixedHeight(kHeaderHeight);
    title->setContentsMargins(16, 0, 16, 0);
    m_rows->addWidget(title);

    const QList<MenuGroup> groups = menuGroups(m_inputs);
    const std::optional<QString> open = openGroupId(groups, m_chosenGroup, m_currentRouteName, m_locationPath);
    // When no group is open the optional is empty and equals no id, so every group is built
    // collapsed.
    for (const MenuGroup& group : groups)
        addGroup(group, open == group.id);

    auto* help = new MenuRow(QStringLiteral("Help"), PosIcon::help, m_content);
    help->setObjectName(QStringLiteral("menu-help"));
    connect(help, &QAbstractButton::clicked, this, [this] { m_navigator->pushNamed(routeName(AppRoute::help)); });
    m_rows->addWidget(help);
    auto* about = new MenuRow(QStringLiteral("About"), PosIcon::info, m_content);
    about->setObjectName(QStringLiteral("menu-about"));
    connect(about, &QAbstractButton::clicked, this, &MainNav::showAbout);
    m_rows->addWidget(about);
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    m_rows->addStretch();

    // The old rows may be mid-click (a group header that reopened the menu), so they go later.
    if (QWidget* previous = m_scroll->takeWidget()) {
        // takeWidget has passed ownership to this method. Had the old content stayed in place,
        // setWidget would have deleted it at once.
        previous->hide();
        previous->deleteLater();
    }
    m_scroll->setWidget(m_content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void MainNav::addGroup(const MenuGroup& group, bool expanded)
{
    if (group.items.isEmpty())
        return;
    // A group with one item needs no expanding: its row shows the group's label and icon but
    // carries the item's badge and starts the item directly. The divider and the expanded state
    // are ignored here.
    if (group.items.size() == 1) {
        const MenuItem& only = group.items.front();
        auto* row = new MenuRow(group.label, iconOf(group.icon), m_content);
        row->setObjectName(rowKey(group.id, only.label));
        row->setBadge(only.badge);
        row->setSelected(only.routeName() == m_currentRouteName);
        // Item and group are captured as copies, because the list they come from is local to
        // rebuild and gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, only, group] { activate(only, group.subtree); });
        m_rows->addWidget(row);
        return;
    }
    if (group.dividerAbove) {
        auto* divider = new QFrame(m_content);
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(QStringLiteral("menu-divider-") + group.id);
        m_rows->addWidget(divider);
    }
    auto* header = new MenuRow(group.label, iconOf(group.icon), m_content);
    header->setObjectName(QStringLiteral("menu-group-") + group.id);
    header->setExpandMark(expanded);
    // Only a collapsed header sums up its group; once expanded, the items show their own badges.
    if (!expanded)
        header->setBadge(rollupBadge(group));
    const QString id = group.id;
    // Closing stores an empty id, not none, which would count as the user never having touched a
    // group. The captured state cannot go stale, as a change of group builds a new header.
    connect(header, &QAbstractButton::clicked, this, [this, id, expanded] {
        m_consumer.container().read(openMenuGroupProvider.notifier()).set(expanded ? QString() : id);
    });
    m_rows->addWidget(header);
    if (!expanded)
        return;
    for (const MenuItem& item : group.items) {
        auto* row = new MenuRow(item.label, std::nullopt, m_content);
        row->setObjectName(rowKey(group.id, item.label));
        row->setBadge(item.badge);
        // An item without a route is never marked as the current page.
        row->setSelected(item.route && item.routeName() == m_currentRouteName);
        const Subtree subtree = group.subtree;
        connect(row, &QAbstractButton::clicked, this, [this, item, subtree] { activate(item, subtree); });
        m_rows->addWidget(row);
    }
}

void MainNav::activate(const MenuItem& item, Subtree groupSubtree)
{
    // The application's task list holds the running entry, not this widget. The window is passed
    // as a QPointer, which turns null if the window is destroyed meanwhile.
    m_consumer.container()
        .read(appTasksProvider)
        .start(reportingFailure(activateHolding(m_navigator, item, m_inputs.homeSubtree, groupSubtree, m_guard),
                                QPointer<QWidget>(window()), "MainNav"));
}

void MainNav::showAbout()
{
    const AboutTexts about = AboutTexts::forThisBuild();
    // Parented to the window, not the menu, so a rebuild or the loss of the menu leaves the box
    // standing.
    auto* box = new QDialog(window());
    box->setObjectName(QStringLiteral("menu-about-box"));
    box->setWindowTitle(QStringLiteral("About ") + about.applicationName);
    box->setModal(true);
    // No pointer to the box is kept, so closing it has to free it; the next click builds a new
    // one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(inWindowCard(box));
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* icon = new QLabel;
    // Rendering at the screen's pixel ratio keeps the icon sharp on dense displays.
    icon->setPixmap(posIcon(PosIcon::shoppingCart, TextTone::accent).pixmap(QSize(48, 48), devicePixelRatioF()));
    column->addWidget(icon);
    auto* heading = new QLabel(about.applicationName + u'\n' + about.version);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    auto* lines = new QLabel(about.lines.join(u'\n'));
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lines);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setProperty("variant", "text");
    connect(close, &QPushButton::clicked, box, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    // open() returns at once, without the nested event loop exec() would run.
    box->open();
}

}  // namespace brelvo
