/*
 * Shows the form categories as cards and lets staff add, change or delete one. redraw() turns the
 * state of formCategoriesProvider into an error, a spinner, an empty view or the cards. Taps go
 * through edit() and remove(), which start coroutines in m_tasks; these ask in a dialog, call the
 * form service and then invalidate the category and form providers. The actions never touch the
 * cards themselves: the new list comes back through the provider's watch. After a dialog the
 * coroutines check a cancellation token before using the page's members, as the page may have
 * closed meanwhile.
 */
#include "features/food_safety/ui/forms/category_editor_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/surface_card.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/form_builder_parts.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "routing/screen_names.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace brelvo {

namespace {

// One square choice of the dialog's icon row.
class IconTile : public QAbstractButton {
public:
    IconTile(QString key, QWidget* parent = nullptr) : QAbstractButton(parent), m_key(std::move(key))
    {
        setObjectName(QStringLiteral("category-icon-") + m_key);
        // Checkable tiles switch themselves on a click and know nothing of each other;
        // askCategory() keeps exactly one of them checked.
        setCheckable(true);
        setFixedSize(48, 48);
        setToolTip(m_key);
        setCursor(Qt::PointingHandCursor);
    }
    const QString& key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        painter.setPen(QPen(chosen ? tokens.accent : tokens.rule, chosen ? 2.5 : 1));
        painter.setBrush(chosen ? tokens.accentWash : tokens.surface);
        // A 2.5 wide pen reaches 1.25 beyond its line, so an inset of 1.5 keeps the frame inside
        // the tile: 48 wide leaves a 45 wide rectangle.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter.setFont(iconFont(24));
        painter.setPen(chosen ? tokens.accentOnSurface() : tokens.inkMuted);
        // The icon is a single character of the icon font, so it depends on the font set just
        // before.
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(categoryIconFor(m_key))));
    }

private:
    QString m_key;
};

// Add or change one category: none when cancelled.
QCoro::Task<std::optional<CategoryDraft>> askCategory(QWidget* over, std::optional<FormCategory> category,
                                                      CancellationToken alive)
{
    // The dialog is a child of the page and can be destroyed while the coroutine waits; the
    // QPointer then turns null and is checked before each later use.
    QPointer<AlertDialog> dialog =
        new AlertDialog(category ? QStringLiteral("Edit category") : QStringLiteral("New category"), std::nullopt,
                        QStringLiteral("Cancel"), QStringLiteral("Save"), over);
    dialog->setObjectName(QStringLiteral("category-dialog"));
    dialog->defaultButton()->setObjectName(QStringLiteral("category-save"));
    dialog->cancelButton()->setObjectName(QStringLiteral("category-cancel"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    auto* name = new QLineEdit(category ? category->name : QString());
    name->setObjectName(QStringLiteral("category-name"));
    name->setMinimumHeight(48);
    name->setPlaceholderText(QStringLiteral("e.g. Opening Checks"));
    name->setAccessibleName(QStringLiteral("Name"));
    // Each insertion goes just above the layout's last item, so that item stays at the bottom and
    // the parts appear in the order they are inserted here.
    layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Name")));
    layout->insertWidget(layout->count() - 1, name);
    layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Icon")));
    auto* icons = new QWidget;
    icons->setObjectName(QStringLiteral("category-icons"));
    auto* flow = new FlowLayout(8, 8, icons);
    flow->setContentsMargins(0, 0, 0, 0);
    // Shared between the tiles' click handlers and this coroutine, which reads it once the dialog
    // ends. A new category, or one without an icon, starts on "category".
    auto chosen = std::make_shared<QString>(category && category->icon ? *category->icon : QStringLiteral("category"));
    QList<IconTile*> tiles;
    for (const QString& key : categoryIconKeys()) {
        auto* tile = new IconTile(key);
        tile->setChecked(key == *chosen);
        flow->addWidget(tile);
        tiles.append(tile);
    }
    // A second loop, because each handler copies the list and needs every tile in it.
    for (IconTile* tile : tiles)
        QObject::connect(tile, &QAbstractButton::clicked, dialog, [tile, tiles, chosen] {
            *chosen = tile->key();
            // Clicking the tile already chosen has just unchecked it; setting every tile anew
            // checks it again.
            for (IconTile* other : tiles)
                other->setChecked(other == tile);
        });
    layout->insertWidget(layout->count() - 1, icons);
    // Save closes only with a name.
    QObject::disconnect(dialog->defaultButton(), &QPushButton::clicked, dialog, nullptr);
    // A name of blanks trims to nothing and leaves the dialog open. The dialog is tested first
    // because name is its child and goes with it.
    const auto save = [dialog, name] {
        if (dialog && !name->text().trimmed().isEmpty())
            dialog->done(AlertDialog::yes);
    };
    QObject::connect(dialog->defaultButton(), &QPushButton::clicked, dialog, save);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, save);
    name->setFocus(Qt::OtherFocusReason);
    // Resumes when the dialog ends or the token is cancelled; any outcome but yes, or a dialog
    // already gone, leaves the draft empty.
    const int outcome = co_await awaitDialog(dialog, alive);
    std::optional<CategoryDraft> draft;
    if (outcome == AlertDialog::yes && dialog)
        draft = CategoryDraft{name->text().trimmed(), *chosen};
    // Deletion waits for the event loop, so the dialog is not destroyed while one of its own
    // signals may still be running.
    if (dialog)
        dialog->deleteLater();
    co_return draft;
}

}  // namespace

// Picks one of three results: the edited category with the draft's name and icon, an existing
// category of the same name with the draft's icon, or a new one. It stores nothing and takes the
// time as an argument, so the result depends on the arguments alone, apart from the new id.
FormCategory categoryToSave(const CategoryDraft& draft, const std::optional<FormCategory>& editing,
                            const QList<FormCategory>& existing, const QString& siteId, const QDateTime& now)
{
    // Decided first, so an edit keeps its own record and is not compared with the other names.
    if (editing)
        return editing->copyWith(now, draft.name, draft.icon);
    // Adding "opening checks" when "Opening Checks" exists updates that record instead of making a
    // second one. No name is passed on, only the icon. The first match wins.
    for (const FormCategory& category : existing)
        if (category.name.toLower() == draft.name.toLower())
            return category.copyWith(now, std::nullopt, draft.icon);
    // Both times take the same now, and the colour keeps its default.
    return FormCategory{.id = nanoid(),
                        .siteId = siteId,
                        .name = draft.name,
                        .icon = draft.icon,
                        .createdAt = now,
                        .updatedAt = now};
}

// The widgets are built before the watch starts, as redraw() uses all of them.
CategoryEditorScreen::CategoryEditorScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CategoryEditorScreen"); })
{
    setObjectName(screens::categoryEditorScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Categories"), this);
    bar->addTrailing(new ConnectivityDot(container));
    QToolButton* add = iconButton(PosIcon::add, QStringLiteral("Add category"), QStringLiteral("category-add"), TextTone::barInk);
    connect(add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    bar->addTrailing(add);
    outer->addWidget(bar);

    auto* scroll = clearScrollArea(QStringLiteral("categories-scroll"), Qt::Vertical);
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    setupBody(m_column);
    scroll->setWidget(new ResponsiveCenter(body, 600, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);

    m_consumer.watch(formCategoriesProvider, [this](const auto&) { redraw(); });
    // Draws the first state without relying on the watch to report it.
    redraw();
}

// Stacks four siblings of which redraw() shows those that fit the state. They are built once and
// then only shown or hidden.
void CategoryEditorScreen::setupBody(QVBoxLayout* column)
{
    m_centred = new QWidget;
    auto* middle = new QVBoxLayout(m_centred);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addStretch(1);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("categories-error"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    setTextRole(m_error, TextRole::bodyMedium, TextTone::danger);
    middle->addWidget(m_error);
    m_spinner = new ProgressSpinner(36, m_container.read(clockProvider));
    middle->addWidget(m_spinner, 0, Qt::AlignCenter);
    middle->addStretch(1);
    column->addWidget(m_centred, 1);
    m_empty = emptyView();
    column->addWidget(m_empty);
    m_cardBox = new QWidget;
    auto* cards = new QVBoxLayout(m_cardBox);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    m_cards = std::make_unique<KeyedLooks<QWidget, CardLook>>(cards);
    column->addWidget(m_cardBox);
    // An empty filler that takes the spare height, so a short list or the empty view stays at the
    // top of the page.
    m_below = new QWidget;
    column->addWidget(m_below, 1);
}

// An error shows its message alone, even over cards drawn before. With no error and no list yet
// the spinner shows; with a list, either the empty view or the cards.
void CategoryEditorScreen::redraw()
{
    const AsyncValue<QList<FormCategory>> categories = m_container.read(formCategoriesProvider);
    // A reload keeps the cards of the categories last read until the new ones come.
    const QList<FormCategory>* shown = categories.hasError() ? nullptr : categories.latestValue();
    if (categories.hasError())
        m_error->setText(failureAfterLead(QStringLiteral("Error loading categories: "), categories.error()));
    m_error->setVisible(categories.hasError());
    m_spinner->setVisible(!categories.hasError() && !shown);
    m_centred->setVisible(!shown);
    m_empty->setVisible(shown && shown->isEmpty());
    m_cardBox->setVisible(shown && !shown->isEmpty());
    m_below->setVisible(shown);
    // Rebuilt along with the looks, so it holds the full records of just the categories on the
    // page.
    m_shown.clear();
    QList<CardLook> looks;
    // Without a list this loops over nothing, and the empty looks then clear the cards.
    for (const FormCategory& category : shown ? *shown : QList<FormCategory>()) {
        m_shown.insert(category.id, category);
        // Only what a card draws goes into its look; the rest of the record is found through
        // m_shown.
        looks.append({.id = category.id, .name = category.name, .color = category.color, .icon = category.icon});
    }
    m_cards->set(looks, &CardLook::id, [this](const CardLook& look) { return cardFor(look); });
}

QWidget* CategoryEditorScreen::cardFor(const CardLook& category)
{
    // The handler holds the id, not the record, so a card kept over a reload opens the category as
    // last read. An id no longer listed does nothing.
    auto* card = new SurfaceCard([this, id = category.id] {
        if (m_shown.contains(id))
            edit(m_shown.value(id));
    });
    card->setObjectName(QStringLiteral("category-card-") + category.id);
    card->setMinimumHeight(64);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 4, 8);
    row->setSpacing(16);
    auto* badge = new CategoryAvatar(categoryIconFor(category.icon), category.color, 40);
    badge->setProperty("decorative", true);
    row->addWidget(badge);
    auto* name = new QLabel(category.name);
    name->setObjectName(QStringLiteral("category-name-") + category.id);
    name->setWordWrap(true);
    setTextRole(name, TextRole::titleMedium, TextTone::ink);
    row->addWidget(name, 1);
    QToolButton* remove = iconButton(PosIcon::trash, QStringLiteral("Delete"), QStringLiteral("category-delete-") + category.id,
                                     TextTone::danger);
    // Looks the category up by id like the card's own tap. The this-> is needed because the local
    // button named remove hides the method.
    connect(remove, &QToolButton::clicked, this, [this, id = category.id] {
        if (m_shown.contains(id))
            this->remove(m_shown.value(id));
    });
    row->addWidget(remove);
    return card;
}

// Returned without a parent and adopted by the layout in setupBody(). Its button takes the same
// path as the one in the app bar: an edit without a category means a new one.
QWidget* CategoryEditorScreen::emptyView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("categories-empty"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 48, 0, 0);
    column->setSpacing(12);
    auto* icon = new IconView(glyphIcon(categoryIconFor(std::nullopt), TextTone::muted), 64);
    icon->setProperty("decorative", true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No categories yet"));
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Add categories to organise your forms."));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    setTextRole(text, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(text);
    auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Add category"));
    add->setObjectName(QStringLiteral("categories-empty-add"));
    add->setMinimumHeight(48);
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    return view;
}

// runEdit takes its category by value: the reference here may be to a temporary from
// m_shown.value(), gone once the coroutine first waits.
void CategoryEditorScreen::edit(const std::optional<FormCategory>& category)
{
    m_tasks.start(runEdit(category));
}

// As with edit(), the coroutine gets its own copy of the record.
void CategoryEditorScreen::remove(const FormCategory& category)
{
    m_tasks.start(runRemove(category));
}

QCoro::Task<void> CategoryEditorScreen::runEdit(std::optional<FormCategory> category)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<CategoryDraft> draft = co_await askCategory(this, category, alive);
    // The token is asked first, since the lines after this read m_container through the page.
    if (!alive || !draft)
        co_return;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // A new category needs a site id, so nothing is saved while there is none.
    if (!siteId)
        co_return;
    QList<FormCategory> existing;
    // Only adding compares names. Waiting for the list to settle keeps one that is still loading
    // from passing for no categories, which would miss a name already in use.
    if (!category) {
        existing = co_await settledValue(m_container, formCategoriesProvider);
        if (!alive)
            co_return;
    }
    const FormCategory saved = categoryToSave(*draft, category, existing, *siteId, m_container.read(clockProvider).now());
    // Storing goes on when the page closes; only the refresh is left to the page.
    FormService& service = m_container.read(formServiceProvider);
    // Both references are taken before the save, because the page may be gone when it returns and
    // m_container can then no longer be reached through it.
    ProviderContainer& container = m_container;
    co_await service.saveCategory(saved);
    // Runs only after the save has succeeded, so the next read finds the change. If the save
    // throws, both lines are skipped and the failure goes to the handler given to m_tasks.
    container.invalidate(formCategoriesProvider);
    container.invalidate(formsProvider);
}

QCoro::Task<void> CategoryEditorScreen::runRemove(FormCategory category)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<bool> confirmed = co_await showAlertDialog(
        this, QStringLiteral("Delete \"") + category.name + QStringLiteral("\"?"),
        QStringLiteral("Forms in this category become Uncategorised. This cannot be undone."), QStringLiteral("Cancel"),
        QStringLiteral("Delete"), [](AlertDialog& dialog) {
            dialog.setObjectName(QStringLiteral("category-delete-dialog"));
            dialog.defaultButton()->setObjectName(QStringLiteral("category-delete-confirm"));
            dialog.defaultButton()->setProperty("tone", "danger");
        });
    // A dismissed dialog gives none and a cancelled one false; neither equals true, so only a
    // clear yes deletes.
    if (!alive || confirmed != true)
        co_return;
    ProviderContainer& container = m_container;
    // Uses the site stored in the category itself, so a change of the current site while the
    // dialog was open makes no difference.
    co_await container.read(formServiceProvider).deleteCategory(category.id, category.siteId);
    container.invalidate(formCategoriesProvider);
    // Forms are read again too, because those in the deleted category have become Uncategorised.
    container.invalidate(formsProvider);
}

}  // namespace brelvo
