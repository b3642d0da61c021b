/*
 * Shows the stock locations of the current site and lets the user add, rename, remove or adopt
 * them. Each redraw merges the stock items with the site's saved names into m_shown, and the rows,
 * the empty text, the adopt button and the row menus are drawn from that. Edits run as coroutines
 * in m_tasks: they ask through a dialog where an answer is needed, call the service, and in most
 * cases report the result in a snack bar. They do not change the list themselves; the watched
 * providers lead to the next redraw. After a wait, a coroutine checks its token before it uses the
 * screen again.
 */
#include "features/inventory/ui/stock/stock_locations_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/screen_names.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace brelvo {

namespace {

// Row keys are this prefix plus the name. The tap handler cuts the prefix off by length, so
// "location-Bar" gives "Bar", and both sides must use the same constant.
const QString kLocationRowPrefix = QStringLiteral("location-");

// Gives an empty list while the provider has no value. The result is a reference into the
// argument, so use it only while that AsyncValue lives.
const QList<StockItem>& itemsOr(const AsyncValue<QList<StockItem>>& items)
{
    // Static so that the returned reference stays valid after the call.
    static const QList<StockItem> none;
    const QList<StockItem>* known = items.valueOrNull();
    return known ? *known : none;
}

QStringList savedLocationsOf(ProviderContainer& container)
{
    // Two things can be missing here: the pointer is null without a value, and the optional inside
    // is empty without a site. Both count as no saved locations.
    const std::optional<Site>* site = container.read(currentSiteProvider).valueOrNull();
    return site && *site ? (*site)->settings.stockLocations : QStringList{};
}

QPushButton* locationDialogButton(const QString& text, const QString& key, bool filled)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setMinimumHeight(48);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one. A choice that moves stock should need its own click.
    button->setAutoDefault(false);
    if (!filled)
        button->setProperty("variant", "text");
    return button;
}

// "Move them to": one choice per destination; none when dismissed.
QCoro::Task<std::optional<QString>> pickDestination(QWidget* over, QStringList destinations, CancellationToken alive)
{
    // Guarded because the dialog is a child of the window and can be destroyed with it during the
    // wait below.
    QPointer<QDialog> dialog = new QDialog(over->window());
    dialog->setObjectName(QStringLiteral("move-to-dialog"));
    dialog->setModal(true);
    QFrame* card = inWindowCard(dialog);
    card->setMinimumWidth(280);
    card->setMaximumWidth(420);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Move them to"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    // Shared between the click handlers and this coroutine. It stays empty on dismissal, but is
    // then not read because the outcome is not Accepted.
    auto chosen = std::make_shared<QString>();
    for (const QString& name : destinations) {
        QPushButton* option = locationDialogButton(name, QStringLiteral("move-to-") + name, false);
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, name] {
            *chosen = name;
            dialog->done(QDialog::Accepted);
        });
        column->addWidget(option);
    }
    const int outcome = co_await awaitDialog(dialog, alive);
    if (dialog)
        dialog->deleteLater();
    if (outcome != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

// Where a removed location's items go: none (cancelled), the empty text (no location) or a name.
QCoro::Task<std::optional<QString>> askWhereItemsGo(QWidget* over, QString name, int items, QStringList destinations,
                                                    CancellationToken alive)
{
    QPointer<QDialog> dialog = new QDialog(over->window());
    dialog->setObjectName(QStringLiteral("remove-location-dialog"));
    dialog->setModal(true);
    QFrame* card = inWindowCard(dialog);
    card->setMinimumWidth(300);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Remove ") + name + QStringLiteral("?"));
    title->setWordWrap(true);
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    auto* text = new QLabel(items == 1 ? QStringLiteral("1 item is in it. Where does it go?")
                                       : QString::number(items) + QStringLiteral(" items are in it. Where do they go?"));
    text->setWordWrap(true);
    setTextRole(text, TextRole::dialogBody, TextTone::ink);
    column->addWidget(text);
    column->addWidget(noteLabel(QStringLiteral("Nothing is deleted either way -- only where you keep it changes.")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    // Empty until a choice is made. An empty string inside means "no location", which is a real
    // answer and not the same as cancelling.
    auto answer = std::make_shared<std::optional<QString>>();
    QPushButton* cancel = locationDialogButton(QStringLiteral("Cancel"), QStringLiteral("remove-location-cancel"), false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    actions->addWidget(cancel);
    QPushButton* clear =
        locationDialogButton(QStringLiteral("Leave them with no location"), QStringLiteral("remove-location-clear"), false);
    QObject::connect(clear, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = QString();
        dialog->done(QDialog::Accepted);
    });
    actions->addWidget(clear);
    // Runs the nested destination picker. The Move button's handler shares it, and its token ends
    // the picker when this question ends first.
    auto scope = std::make_shared<TaskScope>([](std::exception_ptr failure) { reportInterfaceError(failure, "RemoveLocation"); });
    // With no other location there is nowhere to move the items, so only Cancel and leaving them
    // without one are offered.
    if (!destinations.isEmpty()) {
        QPushButton* move = locationDialogButton(QStringLiteral("Move them"), QStringLiteral("remove-location-move"), true);
        QObject::connect(move, &QPushButton::clicked, dialog, [dialog, answer, destinations, scope] {
            scope->start([dialog, answer, destinations, scope]() -> QCoro::Task<void> {
                const std::optional<QString> picked = co_await pickDestination(dialog, destinations, scope->token());
                // Dismissing the picker leaves this question open with its answer untouched. The
                // guard covers the dialog having gone while the picker was up.
                if (picked && dialog) {
                    *answer = *picked;
                    dialog->done(QDialog::Accepted);
                }
            });
        });
        actions->addWidget(move);
    }
    column->addLayout(actions);
    const int outcome = co_await awaitDialog(dialog, alive);
    // The question is over, so a picker still waiting on this scope must not go on to answer it.
    scope->cancel();
    if (dialog)
        dialog->deleteLater();
    if (outcome != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

}  // namespace

// Turns each location into a row in the given order. One with 3 items that is not saved reads "3
// items · not in your list yet".
QList<StockRowLook> stockLocationRows(const QList<StockLocation>& locations)
{
    QList<StockRowLook> rows;
    for (const StockLocation& location : locations) {
        QString subtitle = location.items == 1 ? QStringLiteral("1 item") : QString::number(location.items) + QStringLiteral(" items");
        if (!location.saved)
            subtitle += QStringLiteral(" · not in your list yet");
        // Room at the right for the row's menu button.
        rows.append(StockRowLook{.key = kLocationRowPrefix + location.name,
                                 .title = location.name,
                                 .subtitle = subtitle,
                                 .figures = {RowText{QStringLiteral("      ")}}});
    }
    return rows;
}

// For Bar with 3 items this gives "Bar removed — 3 moved to Cellar", or "Bar removed — 3 left with
// no location" when there is no destination.
QString removedLocationMessage(const QString& name, int moved, const std::optional<QString>& destination)
{
    const QString head = name + QStringLiteral(" removed — ") + QString::number(moved);
    return destination ? head + QStringLiteral(" moved to ") + *destination : head + QStringLiteral(" left with no location");
}

// Takes the new name, not the old one. For Cellar, 0 gives "Renamed to Cellar", 1 gives "Cellar —
// 1 item moved with it" and 4 gives "Cellar — 4 items moved with it".
QString renamedLocationMessage(const QString& name, int moved)
{
    if (moved == 0)
        return QStringLiteral("Renamed to ") + name;
    return name + QStringLiteral(" — ") + (moved == 1 ? QStringLiteral("1 item moved") : QString::number(moved) + QStringLiteral(" items moved"))
           + QStringLiteral(" with it");
}

StockLocationsScreen::StockLocationsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockLocationsScreen"); })
{
    setObjectName(screens::stockLocationsScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Storage locations"), this));

    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* intro = noteLabel(QStringLiteral(
        "Where you keep stock. A stocktake walks them in this order, and every item can say which one it is in."));
    setTextRole(intro, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(intro);
    m_empty = new QLabel(QStringLiteral("No locations yet. Add one, or set one on an item and it will appear here."));
    m_empty->setObjectName(QStringLiteral("locations-empty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_empty);
    // Tapping a row renames that location, the same as Rename in its menu.
    m_list = new StockRowList([this](const QString& key) { addOrRename(key.mid(kLocationRowPrefix.size())); });
    m_list->setObjectName(QStringLiteral("locations-list"));
    m_list->setFitsRows(true);
    column->addWidget(m_list);
    m_adopt = new QPushButton;
    m_adopt->setObjectName(QStringLiteral("adopt-locations"));
    m_adopt->setProperty("variant", "outlined");
    m_adopt->setMinimumHeight(48);
    connect(m_adopt, &QPushButton::clicked, this, [this] { m_tasks.start(runAdopt()); });
    column->addWidget(m_adopt, 0, Qt::AlignLeft);
    // Blank space at the end of the content, where the floating button lies over the scroll area.
    column->addSpacing(64);
    column->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(body, 600, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);

    // A child of the screen but in no layout, so resizeEvent has to place it.
    auto* fab = new FloatingActionButton(QStringLiteral("Add a location"), this);
    fab->setObjectName(QStringLiteral("add-location"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { addOrRename(std::nullopt); });
    m_fab = fab;

    // These three providers are what locations() reads, so a change in one of them redraws. They
    // are watched only now because redraw uses the widgets built above.
    m_consumer.watch(stockItemsListFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteIdProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
    // Draws the first state at once, whatever the providers hold so far.
    redraw();
}

// Computed afresh from the providers on each call. Without a current site it is empty, and the
// screen then shows its empty text.
QList<StockLocation> StockLocationsScreen::locations() const
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        return {};
    // The items are passed straight into merge, so the reference from itemsOr is used within the
    // same expression that reads the provider.
    return StockLocationsService::merge(itemsOr(m_container.read(stockItemsListFutureProvider)),
                                        savedLocationsOf(m_container), *siteId);
}

void StockLocationsScreen::redraw()
{
    m_shown = locations();
    m_list->setRows(stockLocationRows(m_shown));
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    // Counts locations that items use but the site's list lacks. With 0 the button is hidden, so
    // its "Add the 0" text is not seen.
    const auto unsaved = std::count_if(m_shown.begin(), m_shown.end(), [](const StockLocation& l) { return !l.saved; });
    m_adopt->setVisible(unsaved > 0);
    m_adopt->setText(unsaved == 1 ? QStringLiteral("Add the 1 you are already using to the list")
                                  : QStringLiteral("Add the %1 you are already using to the list").arg(unsaved));
    // Must follow setRows, since the menu buttons are attached to the indexes of the rows just
    // set.
    placeMenus();
    // Tells the layout that the list's size hint may have changed with its rows.
    m_list->updateGeometry();
}

// Null when no row has that name or the row has no button yet.
QToolButton* StockLocationsScreen::menuButton(const QString& name) const
{
    const QModelIndex index = m_list->rows().indexOf(kLocationRowPrefix + name);
    return index.isValid() ? qobject_cast<QToolButton*>(m_list->indexWidget(index)) : nullptr;
}

void StockLocationsScreen::placeMenus()
{
    for (const StockLocation& location : m_shown) {
        const QModelIndex index = m_list->rows().indexOf(kLocationRowPrefix + location.name);
        auto* button = qobject_cast<QToolButton*>(m_list->indexWidget(index));
        // A row that still has its button keeps it, so repeated redraws do not build new menus for
        // it.
        if (!button) {
            button = iconButton(PosIcon::moreVert, QStringLiteral("More"), QStringLiteral("location-menu-") + location.name);
            button->setPopupMode(QToolButton::InstantPopup);
            // QToolButton does not take ownership of its menu, so the button is made the parent
            // and the two are deleted together.
            auto* menu = new QMenu(button);
            const QString name = location.name;
            QAction* rename = menu->addAction(QStringLiteral("Rename"));
            rename->setObjectName(QStringLiteral("rename"));
            connect(rename, &QAction::triggered, this, [this, name] { addOrRename(name); });
            QAction* removing = menu->addAction(QStringLiteral("Remove"));
            removing->setObjectName(QStringLiteral("remove"));
            // Only the name is captured. The location is looked up in m_shown when clicked, so its
            // item count comes from the latest redraw and not from when the button was made.
            connect(removing, &QAction::triggered, this, [this, name] {
                for (const StockLocation& shown : std::as_const(m_shown))
                    if (shown.name == name)
                        remove(shown);
            });
            button->setMenu(menu);
            m_list->setIndexWidget(index, button);
        }
    }
}

void StockLocationsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    // Keeps the button 16 from the right and bottom edges. In a 400 by 700 screen, a 180 by 56
    // button goes to x 204, y 628.
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    // Keeps it above the scroll area, which covers the same corner.
    m_fab->raise();
}

// Without a name this adds a location; with one it renames that location.
void StockLocationsScreen::addOrRename(const std::optional<QString>& name)
{
    m_tasks.start(runAddOrRename(name));
}

void StockLocationsScreen::remove(const StockLocation& location)
{
    m_tasks.start(runRemove(location));
}

// Asks for a name, then adds or renames. The parameter is a copy because the coroutine outlives
// the call that started it.
QCoro::Task<void> StockLocationsScreen::runAddOrRename(std::optional<QString> name)
{
    const CancellationToken alive = m_tasks.token();
    QPointer<AlertDialog> dialog = new AlertDialog(name ? QStringLiteral("Rename this location") : QStringLiteral("Add a location"),
                                                   std::nullopt, QStringLiteral("Cancel"), QStringLiteral("Save"), this);
    dialog->setObjectName(QStringLiteral("location-dialog"));
    dialog->defaultButton()->setObjectName(QStringLiteral("location-save"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    auto* box = new QLineEdit(name.value_or(QString()));
    box->setObjectName(QStringLiteral("location-name-field"));
    box->setMinimumHeight(48);
    box->setPlaceholderText(QStringLiteral("Name"));
    box->setInputMethodHints(Qt::ImhNoPredictiveText);
    // Each insert goes just before the card's last item, so the label, the field and the note end
    // up in that order above it.
    layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Name")));
    layout->insertWidget(layout->count() - 1, box);
    if (name)
        layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Everything in it moves with it.")));
    // Enter in the field counts as Save.
    QObject::connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    box->setFocus(Qt::OtherFocusReason);
    const int outcome = co_await awaitDialog(dialog, alive);
    // The field belongs to the dialog, so it is read only while the dialog exists and before
    // deleteLater. Cancelling gives an empty text, as does a name of only spaces, and the check
    // below stops on both.
    const QString text = outcome == AlertDialog::yes && dialog ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || text.isEmpty())
        co_return;
    StockLocationsService& service = m_container.read(stockLocationsServiceProvider);
    if (!name) {
        // The screen is not used after this wait, so no token check follows.
        co_await service.add(text);
        co_return;
    }
    // An unchanged name needs neither a service call nor a message.
    if (text == *name)
        co_return;
    const int moved = co_await service.rename(*name, text);
    if (alive)
        SnackBar::showOn(this, renamedLocationMessage(text, moved));
}

// Removes a location, first asking where its items go if it has any. The location is taken by
// value because the caller passes an entry of m_shown, which a redraw replaces during the wait.
QCoro::Task<void> StockLocationsScreen::runRemove(StockLocation location)
{
    const CancellationToken alive = m_tasks.token();
    StockLocationsService& service = m_container.read(stockLocationsServiceProvider);
    // Nothing has to be moved, so an empty location goes without a question or a message.
    if (location.items == 0) {
        co_await service.remove(location.name);
        co_return;
    }
    // Offers the other locations as they are now, including those not saved in the site's list.
    QStringList destinations;
    for (const StockLocation& other : locations())
        if (other.name != location.name)
            destinations.append(other.name);
    const std::optional<QString> answer = co_await askWhereItemsGo(this, location.name, location.items, destinations, alive);
    if (!alive || !answer)
        co_return;
    // The dialog's empty string becomes nullopt here, which the message function reads as "no
    // location".
    const std::optional<QString> destination = answer->isEmpty() ? std::nullopt : answer;
    const int moved = co_await service.remove(location.name, destination);
    if (alive)
        SnackBar::showOn(this, removedLocationMessage(location.name, moved, destination));
}

// Saves the locations that items already use to the site's list. The message gives the count the
// service returns, which may differ from the one on the button.
QCoro::Task<void> StockLocationsScreen::runAdopt()
{
    const CancellationToken alive = m_tasks.token();
    const int added = co_await m_container.read(stockLocationsServiceProvider).adoptInUse();
    if (alive)
        SnackBar::showOn(this, added == 1 ? QStringLiteral("Added 1 location to your list")
                                          : QStringLiteral("Added %1 locations to your list").arg(added));
}

}  // namespace brelvo
