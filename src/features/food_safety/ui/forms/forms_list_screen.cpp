/*
 * Lists a site's forms and recent records, and starts what can be done with a form: fill, edit,
 * export, discard its draft or delete it. Providers, the search field and the category chips all
 * lead to `showForms()` and `showRecent()`, which take a fresh `FormsListView` from `view()` and
 * show one state box per section. Cards and tiles are matched by id through `KeyedLooks`. Longer
 * work runs as coroutines in `m_tasks`; each that goes on to use the screen after an await first
 * checks the scope's token, since the screen may be gone by then. Actions do not edit the list
 * themselves: they invalidate providers, and the watches redraw.
 */
#include "features/food_safety/ui/forms/forms_list_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/tap_area.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/form_export_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/due_today_section.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr char16_t kPostAddGlyph = 0xea20;
constexpr char16_t kPolicyGlyph = 0xea17;
constexpr char16_t kTableChartGlyph = 0xe265;
constexpr char16_t kPdfGlyph = 0xe415;

// `key` names the label, not the card. Callers that change or read the words fetch the label with
// `findChild<QLabel*>()`, so it has to stay the only label in the card.
QFrame* messageCard(const QString& words, const QString& key)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* line = new QVBoxLayout(card);
    line->setContentsMargins(16, 20, 16, 20);
    QLabel* label = fsText(words, TextRole::bodyMedium, TextTone::muted, key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    line->addWidget(label);
    return card;
}

}  // namespace

// Compares calendar days, not elapsed hours, so both times must be in the same zone. With now at 2
// March 2024 09:00, 1 March 23:50 gives "Yesterday 23:50" and 29 February gives "29/2/2024",
// without zero padding or clock time. A day after today gets the numeric form as well.
QString formatReportDate(const QDateTime& time, const QDateTime& now)
{
    const QString clock = time.toString(QStringLiteral("HH:mm"));
    const QDate today = now.date();
    if (time.date() == today)
        return QStringLiteral("Today ") + clock;
    if (time.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + clock;
    return QStringLiteral("%1/%2/%3").arg(time.date().day()).arg(time.date().month()).arg(time.date().year());
}

// Keeps ASCII letters, digits, underscores and spaces and drops the rest, so slashes and other
// characters that file systems refuse cannot get in. "Fridge (AM)" from 5 March 2024 as csv
// becomes "Fridge AM_2024-03-05.csv". The trim comes after the filter because dropped characters
// can leave a space at either end.
QString exportFileName(const QString& formName, const QDate& start, const QString& extension)
{
    QString kept;
    for (const QChar c : formName)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u' ')
            kept.append(c);
    return kept.trimmed() + QStringLiteral("_") + QString::number(start.year()) + QStringLiteral("-")
           + QStringLiteral("%1").arg(start.month(), 2, 10, QLatin1Char('0')) + QStringLiteral("-")
           + QStringLiteral("%1").arg(start.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(".") + extension;
}

// Case and outer spaces are forgiven, so " Delete " passes; "deleted" and an empty text do not.
bool confirmsDelete(const QString& typed)
{
    return typed.trimmed().toLower() == QLatin1String("delete");
}

// One form's row: category avatar, words, speak button, fill button and options menu. The
// constructor draws everything once. `setForm()` later changes only the form that actions work on,
// so a change to what is drawn needs a new card.
FormCard::FormCard(const FoodSafetyForm& form, const std::optional<FormCategory>& category, bool hasDraft,
                   std::optional<DraftInProgress> inProgress, const QDateTime& now, FsNav nav,
                   std::function<void(FormCard*, Action)> onAction, QWidget* parent)
    : QFrame(parent),
      m_form(form),
      m_hasDraft(hasDraft),
      m_fill(new QPushButton(hasDraft ? QStringLiteral("Resume") : QStringLiteral("Fill"))),
      m_options(iconButton(PosIcon::moreVert, QStringLiteral("Options"), QStringLiteral("fs-form-options"))),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("fs-form-card"));
    setProperty("card", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(new CategoryAvatar(categoryIconFor(category ? category->icon : std::nullopt),
                                      category ? category->color : std::nullopt, 40),
                   0, Qt::AlignVCenter);
    row->addLayout(setupWords(form, inProgress, now), 1);
    row->addWidget(speakItButton(form.id, nav));
    m_fill->setObjectName(QStringLiteral("fs-form-fill"));
    // "Fill" and "Resume" open the same route with the same parameter; only the button's text
    // depends on the draft. The id is captured by value and stays right for the card's life, since
    // cards are matched by form id.
    connect(m_fill, &QPushButton::clicked, this, [nav, id = form.id] {
        nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), id}});
    });
    row->addWidget(m_fill);
    setupMenu(std::move(onAction));
    row->addWidget(m_options);
}

QVBoxLayout* FormCard::setupWords(const FoodSafetyForm& form, const std::optional<DraftInProgress>& inProgress,
                                  const QDateTime& now)
{
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* name = new ElidedLabel(form.name);
    name->setObjectName(QStringLiteral("fs-form-card-name"));
    setTextRole(name, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    // With the `Ignored` policy the name's own length does not count in the layout, so a long name
    // is cut short instead of pushing the buttons out of the card. The minimum of 60 keeps a part
    // of it readable beside the chip.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(60);
    name->setProperty("elides", true);
    titleRow->addWidget(name, 1);
    // The chip depends on `m_hasDraft` alone; `inProgress` merely changes its words and adds a
    // note. Without a draft `m_chip` stays null, which the two chip getters below allow for.
    if (m_hasDraft) {
        auto* chip = new FsToneFrame(toneFill(FormStatus::actionRequired), nullptr, 8);
        auto* chipLine = new QHBoxLayout(chip);
        chipLine->setContentsMargins(8, 2, 8, 2);
        m_chip = fsText(inProgress ? QStringLiteral("In progress") : QStringLiteral("Draft"), TextRole::labelSmall,
                      TextTone::statusActionRequired, QStringLiteral("fs-draft-chip"));
        chipLine->addWidget(m_chip);
        if (inProgress) {
            chip->setToolTip(inProgressNote(*inProgress, now));
            // The label gets the note too, because `draftChipTip()` reads it from there.
            m_chip->setToolTip(chip->toolTip());
        }
        titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    words->addLayout(titleRow);
    if (form.description && !form.description->isEmpty()) {
        auto* about = new ClampedLabel(*form.description, 2);
        about->setObjectName(QStringLiteral("fs-form-card-about"));
        setTextRole(about, TextRole::bodySmall, TextTone::muted);
        words->addWidget(about);
    }
    return words;
}

// Builds the menu, whose items do nothing themselves but hand the card and an `Action` to
// `onAction`. The callback is copied into each item's connection, so it lives on after this method
// returns.
void FormCard::setupMenu(std::function<void(FormCard*, Action)> onAction)
{
    m_menu->setProperty("rows", QStringLiteral("touch"));
    const auto add = [this, onAction](const QIcon& icon, const QString& title, Action action) {
        QAction* item = m_menu->addAction(icon, title);
        connect(item, &QAction::triggered, this, [this, onAction, action] { onAction(this, action); });
        return item;
    };
    add(posIcon(PosIcon::edit, TextTone::ink), QStringLiteral("Edit form"), Action::edit);
    add(glyphIcon(kTableChartGlyph, TextTone::ink), QStringLiteral("Export CSV"), Action::exportCsv);
    add(glyphIcon(kPdfGlyph, TextTone::ink), QStringLiteral("Export PDF"), Action::exportPdf);
    m_menu->addSeparator();
    // Offered only where there is a draft. The second line of this title and the next tells the
    // two destructive items apart: one keeps the form, the other removes it.
    if (m_hasDraft)
        add(posIcon(PosIcon::backspace, TextTone::ink), QStringLiteral("Discard draft\nKeeps the form"), Action::discardDraft);
    add(posIcon(PosIcon::trash, TextTone::danger), QStringLiteral("Delete form\nRemoves it for everyone"), Action::remove);
    m_options->setProperty("menuArrow", false);
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setMenu(m_menu);
}

QString FormCard::draftChipText() const
{
    return m_chip ? m_chip->text() : QString();
}

QString FormCard::draftChipTip() const
{
    return m_chip ? m_chip->toolTip() : QString();
}

// Builds the widgets first, then subscribes, then seeds. `nav` has been moved from by the time the
// section for due forms is made, so that section is given `m_nav`, which therefore has to be
// declared before `m_due` in the class.
FormsListScreen::FormsListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                                 QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_nav(std::move(nav)),
      m_refresh(iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("forms-refresh"), TextTone::barInk)),
      m_refreshRing(new QWidget),
      m_admin(iconButton(PosIcon::moreVert, QStringLiteral("Admin"), QStringLiteral("forms-admin"), TextTone::barInk)),
      m_adminMenu(new QMenu(this)),
      m_search(new QLineEdit),
      m_chipRow(new QWidget),
      m_area(clearScrollArea(QStringLiteral("forms-scroll"), Qt::Vertical)),
      m_due(new DueTodaySection(container, m_nav)),
      m_heading(fsText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("forms-heading"))),
      m_forms(new QVBoxLayout),
      m_recentHeading(fsText(QStringLiteral("Recent records"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("forms-recent-heading"))),
      m_fab(new FloatingActionButton(QStringLiteral("Build with AI"), this)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "FormsListScreen"))
{
    setObjectName(screens::formsListScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupBar(column, std::move(leading));
    setupFilters(column);
    setupContent(column);
    m_fab->setObjectName(QStringLiteral("forms-build-with-ai"));
    m_fab->setIcon(posIcon(PosIcon::autoAwesome, TextTone::onAccent));
    connect(m_fab, &QAbstractButton::clicked, this, [this] { m_nav.to(QStringLiteral("foodSafetyFormBuilderChat")); });
    m_fab->raise();
    // Must follow the setup calls: the callbacks draw into the chips, cards and tiles that those
    // calls create.
    setupWatches();
    // Seeding waits for the next turn of the event loop, when the constructor has finished. With
    // `this` as context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { m_tasks.start(runSeed()); });
}

// The refresh button and the progress ring share one box in the bar. `showRefreshing()` shows one
// or the other, so the ring turns up in the button's place.
void FormsListScreen::setupBar(QVBoxLayout* column, std::function<QWidget*(QWidget*)> leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Forms"), this);
    m_bar->addTrailing(new ConnectivityDot(m_container));
    auto* refreshBox = new QWidget;
    auto* refreshLine = new QHBoxLayout(refreshBox);
    refreshLine->setContentsMargins(0, 0, 0, 0);
    refreshLine->addWidget(m_refresh);
    m_refreshRing->setFixedSize(48, 48);
    auto* ringLine = new QVBoxLayout(m_refreshRing);
    ringLine->addWidget(new ProgressSpinner(20, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_refreshRing->hide();
    refreshLine->addWidget(m_refreshRing);
    m_bar->addTrailing(refreshBox);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    m_adminMenu->setProperty("rows", QStringLiteral("touch"));
    // Ties an entry to its handler with the screen as context, so the connection ends with the
    // screen that the handlers capture.
    const auto adminItem = [this](const QIcon& icon, const QString& title, std::function<void()> run) {
        QAction* item = m_adminMenu->addAction(icon, title);
        connect(item, &QAction::triggered, this, std::move(run));
    };
    adminItem(glyphIcon(kEditNoteGlyph, TextTone::ink), QStringLiteral("Form Builder"),
              [this] { m_nav.to(QStringLiteral("foodSafetyFormBuilder")); });
    adminItem(glyphIcon(kPostAddGlyph, TextTone::ink), QStringLiteral("New from template"), [this] { pickTemplate(); });
    adminItem(posIcon(PosIcon::category, TextTone::ink), QStringLiteral("Manage categories"),
              [this] { m_nav.to(QStringLiteral("foodSafetyCategories")); });
    adminItem(glyphIcon(kPolicyGlyph, TextTone::ink), QStringLiteral("Site rules"),
              [this] { m_nav.to(QStringLiteral("foodSafetySiteRules")); });
    m_admin->setProperty("menuArrow", false);
    m_admin->setPopupMode(QToolButton::InstantPopup);
    m_admin->setMenu(m_adminMenu);
    m_bar->addTrailing(m_admin);
    column->addWidget(m_bar);
}

void FormsListScreen::setupFilters(QVBoxLayout* column)
{
    auto* filterBar = new QWidget;
    auto* filters = new QVBoxLayout(filterBar);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(8);
    m_clear = makeSearchField(m_search, QStringLiteral("forms-search"), QStringLiteral("Search forms by name…"));
    // `m_query` is set before the redraws because `view()` reads the filter from the members. Both
    // sections follow it: the forms are narrowed, and the records and due forms step aside while a
    // filter is on.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_query = typed;
        showForms();
        showRecent();
    });
    filters->addWidget(m_search);
    // The value is empty for "All", `kUngroupedCategory` for "Uncategorised" and otherwise a
    // category id. The callback uses `m_chips` itself, which works because a chip can be tapped
    // only after the assignment is done.
    m_chips =
        std::make_unique<CategoryChips>(new FlowLayout(8, 8, m_chipRow), [this](const std::optional<QString>& value) {
            m_category = value;
            m_chips->choose(value);
            showForms();
            showRecent();
        });
    filters->addWidget(m_chipRow);
    column->addWidget(new FsContentWidth(filterBar, 1100, QMargins(12, 12, 12, 8)));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
}

void FormsListScreen::setupContent(QVBoxLayout* column)
{
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    // The bottom margin leaves room to scroll the last record clear of the floating button, which
    // lies over the content near the lower right corner.
    lines->setContentsMargins(0, 0, 0, 88);
    lines->setSpacing(12);
    // The section hides itself while its list loads; the box hides it while the user filters.
    auto* dueBox = new QWidget;
    dueBox->setObjectName(QStringLiteral("forms-due-box"));
    auto* dueLine = new QVBoxLayout(dueBox);
    dueLine->setContentsMargins(0, 0, 0, 0);
    // `showForms()` reaches this box as `m_due->parentWidget()`, so the section has to stay its
    // direct child. Another wrapper in between would make the filter hide the wrong widget.
    dueLine->addWidget(m_due);
    lines->addWidget(dueBox);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_recentHeading->setFont(bold);
    lines->addWidget(m_heading);
    setupFormsSection(lines);
    lines->addSpacing(8);
    setupRecentSection(lines);
    lines->addStretch(1);
    m_area->setWidget(new FsContentWidth(content, 1100, QMargins(12, 12, 12, 12)));
    column->addWidget(m_area, 1);
}

// Each watch redraws just what its provider feeds. Categories touch the chips, the cards and the
// records, forms touch the cards and the records, and the draft providers touch the cards alone.
// The callbacks ignore the value they are given, because the drawing methods read the whole state
// again from the container.
void FormsListScreen::setupWatches()
{
    m_consumer.watch(formCategoriesProvider, [this](const auto&) {
        showChips();
        showForms();
        showRecent();
    });
    m_consumer.watch(formsProvider, [this](const auto&) {
        showForms();
        showRecent();
    });
    m_consumer.watch(formIdsWithDraftProvider, [this](const auto&) { showForms(); });
    m_consumer.watch(formsInProgressProvider, [this](const auto&) { showForms(); });
    m_consumer.watch(recentFormEntriesProvider, [this](const auto&) { showRecent(); });
}

FormsListScreen::~FormsListScreen() = default;

// The floating button is a child of the screen but in no layout, so it is placed by hand, 16
// pixels from the right and bottom edges. On a screen of 1200 by 800 a button of 160 by 56 lands
// at x 1024 and y 728. Raising it keeps it above the scroll area.
void FormsListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_fab->sizeHint();
    m_fab->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
    m_fab->raise();
}

QStringList FormsListScreen::chipTexts() const
{
    return m_chips->texts();
}

QString FormsListScreen::headingText() const
{
    // `isVisible()` is false as long as the screen itself is not shown, whereas `isHidden()` tells
    // whether the heading was hidden on its own account. The second test thus gives the right text
    // before the first show as well.
    return m_heading->isVisible() || !m_heading->isHidden() ? m_heading->text() : QString();
}

QString FormsListScreen::formsMessage() const
{
    return m_formsMessage ? m_formsMessage->text() : QString();
}

QString FormsListScreen::recentMessage() const
{
    return m_recentMessage ? m_recentMessage->text() : QString();
}

bool FormsListScreen::recentShown() const
{
    return !m_recentHeading->isHidden();
}

// Returns the first match in list order, or null when no card is on show under that name. Names
// are compared exactly.
FormCard* FormsListScreen::cardNamed(const QString& name) const
{
    for (FormCard* card : cards())
        if (card->form().name == name)
            return card;
    return nullptr;
}

void FormsListScreen::showChips()
{
    // `latestValue()` rather than the bare state, so categories that are already known keep their
    // chips when a reload still carries them.
    const auto* categories = m_container.read(formCategoriesProvider).latestValue();
    // Not loaded and empty are treated alike: there is nothing to choose between, so "All" and
    // "Uncategorised" go as well.
    if (!categories || categories->isEmpty()) {
        m_chips->set({}, m_category);
        m_chipRow->hide();
        return;
    }
    m_chipRow->show();
    // "All" comes first with an empty value, then the categories in the provider's order, then
    // "Uncategorised". The chosen value is passed along so that the rebuilt row marks it again.
    QList<CategoryChip> chips{{QStringLiteral("forms-chip-all"), QStringLiteral("All"), std::nullopt}};
    for (const FormCategory& category : *categories)
        chips.append({QStringLiteral("forms-chip-") + category.id, category.name, category.id,
                      glyphIcon(categoryIconFor(category.icon), TextTone::ink)});
    chips.append({QStringLiteral("forms-chip-uncategorised"), QStringLiteral("Uncategorised"), kUngroupedCategory});
    m_chips->set(chips, m_category);
}

// Creates the boxes for the states of the forms section once, hidden, and keeps them.
// `showFormsBody()` then switches between them, so a state change costs no rebuilding.
void FormsListScreen::setupFormsSection(QVBoxLayout* lines)
{
    // Hides the box before it joins the layout and returns it with its own type, so that the
    // result can go straight into a typed member. A new state box has to be added to the list in
    // `showFormsBody()` too, or it stays hidden.
    const auto stateBox = [&]<typename Box>(Box* box) {
        box->hide();
        m_forms->addWidget(box);
        return box;
    };
    m_formsSpinner = stateBox(new ProgressSpinner(36, m_container.read(clockProvider)));
    // `stateBox()` adds without an alignment, so the spinner's is set afterwards.
    m_forms->setAlignment(m_formsSpinner, Qt::AlignCenter);

    m_seedingCard = stateBox(new QFrame);
    m_seedingCard->setProperty("card", true);
    m_seedingCard->setObjectName(QStringLiteral("forms-seeding"));
    auto* seedingLine = new QHBoxLayout(m_seedingCard);
    seedingLine->setContentsMargins(16, 16, 16, 16);
    seedingLine->addWidget(new ProgressSpinner(20, m_container.read(clockProvider)));
    m_seedingText = fsText(QStringLiteral("Setting up your forms…"), TextRole::bodyMedium, TextTone::ink);
    seedingLine->addWidget(m_seedingText, 1);

    m_formsError = fsText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("forms-error"));
    m_formsError->setWordWrap(true);
    stateBox(m_formsError);

    m_seedErrorCard = stateBox(new FsToneFrame(toneFill(FormStatus::fail)));
    m_seedErrorCard->setObjectName(QStringLiteral("forms-seed-error"));
    auto* seedErrorLine = new QVBoxLayout(m_seedErrorCard);
    seedErrorLine->setContentsMargins(16, 16, 16, 12);
    m_seedErrorText = fsText(QStringLiteral("Couldn't finish setting up your forms — check your connection and try again."),
                             TextRole::bodyMedium, TextTone::statusFail);
    m_seedErrorText->setWordWrap(true);
    seedErrorLine->addWidget(m_seedErrorText);
    m_retry = new QPushButton(QStringLiteral("Retry"));
    m_retry->setObjectName(QStringLiteral("forms-seed-retry"));
    m_retry->setIcon(posIcon(PosIcon::refresh, TextTone::onAccent));
    // Runs the same coroutine as the first attempt, which clears the old error and shows the
    // seeding card, and with that hides this button.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_tasks.start(runSeed()); });
    seedErrorLine->addWidget(m_retry, 0, Qt::AlignRight);

    m_emptyCard = stateBox(messageCard({}, QStringLiteral("forms-empty")));
    m_emptyText = m_emptyCard->findChild<QLabel*>();

    auto* cardBox = stateBox(new QWidget);
    auto* cardLines = new QVBoxLayout(cardBox);
    cardLines->setContentsMargins(0, 0, 0, 0);
    cardLines->setSpacing(8);
    m_cardBox = cardBox;
    // The cards live in their own layout inside `cardBox`, so `KeyedLooks` orders them without
    // meeting the state boxes in `m_forms`.
    m_cards = std::make_unique<KeyedLooks<FormCard, FormCardLook>>(cardLines);
    m_forms->setSpacing(8);
    lines->addLayout(m_forms);
}

// The one place that switches the forms section. `shown` must be one of the boxes in the loop, and
// `message` is the label whose words `formsMessage()` reports, or null when the state has none.
// `body` is the state's name, which `retryButton()` compares with.
void FormsListScreen::showFormsBody(const QString& body, QWidget* shown, QLabel* message)
{
    m_formsBody = body;
    m_formsMessage = message;
    // The casts are needed because a braced list in a range loop must have a single element type.
    for (QWidget* box : {m_formsSpinner, static_cast<QWidget*>(m_seedingCard), static_cast<QWidget*>(m_formsError),
                         static_cast<QWidget*>(m_seedErrorCard), static_cast<QWidget*>(m_emptyCard), m_cardBox})
        box->setVisible(box == shown);
    // Outside the list state the cards are given up, so `cards()` does not return stale ones. The
    // maker merely fills the parameter: with no looks there is nothing to make.
    if (shown != m_cardBox)
        m_cards->set({}, &FormCardLook::id, [](const FormCardLook&) { return nullptr; });
}

QList<FormCard*> FormsListScreen::cards() const
{
    return m_cards->widgets();
}

QPushButton* FormsListScreen::retryButton() const
{
    // The button exists in each state, so the state's name decides whether it counts as on show.
    return m_formsBody == QLatin1String("seedError") ? m_retry : nullptr;
}

// Gathers the providers and the screen's own filter and seeding flags into one snapshot. The rules
// on which state wins are left to `FormsListView::read()`; the drawing methods just follow its
// result.
FormsListView FormsListScreen::view() const
{
    return FormsListView::read(m_container, {.query = m_query,
                                             .category = m_category,
                                             .seeding = m_seeding,
                                             .seedFailed = m_seedError != nullptr});
}

// Safe to call at any time after setup and as often as needed, since it derives everything from a
// new snapshot. The simple states return from the switch, and only the list goes on to build
// cards.
void FormsListScreen::showForms()
{
    using Forms = FormsListView::Forms;
    const FormsListView shown = view();
    m_due->parentWidget()->setVisible(!shown.filtering);
    m_heading->setVisible(!shown.heading.isEmpty());
    m_heading->setText(shown.heading);
    switch (shown.forms) {
    case Forms::loading: showFormsBody(QStringLiteral("loading"), m_formsSpinner, nullptr); return;
    case Forms::seeding: showFormsBody(QStringLiteral("seeding"), m_seedingCard, m_seedingText); return;
    case Forms::error:
        // The words are set before the box is shown, so the previous error does not flash up.
        m_formsError->setText(shown.formsMessage);
        showFormsBody(QStringLiteral("error"), m_formsError, m_formsError);
        return;
    case Forms::seedError: showFormsBody(QStringLiteral("seedError"), m_seedErrorCard, m_seedErrorText); return;
    case Forms::empty:
        m_emptyText->setText(shown.formsMessage);
        showFormsBody(QStringLiteral("empty"), m_emptyCard, m_emptyText);
        return;
    case Forms::list: break;
    }
    showFormsBody(QStringLiteral("list"), m_cardBox, nullptr);
    // One reading of the clock serves the whole pass, so the notes on all cards are measured from
    // the same moment.
    const QDateTime now = m_container.read(clockProvider).now();
    QList<FormCardLook> looks;
    looks.reserve(shown.cards.size());
    // A look carries what the card draws, not the whole form. The forms are kept here by id, for
    // making new cards and for refreshing the kept ones.
    QHash<QString, FoodSafetyForm> byId;
    for (const FormsListView::Card& card : shown.cards) {
        FormCardLook look{.id = card.form.id,
                          .name = card.form.name,
                          .description = card.form.description,
                          .category = card.category,
                          .hasDraft = card.hasDraft,
                          .inProgress = card.inProgress};
        // The finished wording is part of the look, so a card can be compared by the text it would
        // show and not just by the draft behind it.
        if (card.inProgress)
            look.inProgressNote = inProgressNote(*card.inProgress, now);
        looks.append(std::move(look));
        byId.insert(card.form.id, card.form);
    }
    // Gives back the cards for the looks. The maker runs for those that need a new widget, and it
    // may capture locals by reference because it is used during this call; the action callback
    // inside outlives the call and captures only `this`.
    const QList<FormCard*> cards = m_cards->set(looks, &FormCardLook::id, [&](const FormCardLook& look) {
        return new FormCard(byId.value(look.id), look.category, look.hasDraft, look.inProgress, now, m_nav,
                            [this](FormCard* from, FormCard::Action action) { runAction(from, action); });
    });
    // A kept card acts on the form as read now, though it draws only what it shows.
    for (FormCard* card : cards)
        card->setForm(byId.value(card->form().id));
}

// The counterpart of `setupFormsSection()`: heading, spinner, error, empty card and tile box lie
// one below the other, and `showRecent()` shows at most one of the four under the heading.
void FormsListScreen::setupRecentSection(QVBoxLayout* lines)
{
    lines->addWidget(m_recentHeading);
    m_recentSpinner = new ProgressSpinner(36, m_container.read(clockProvider));
    m_recentSpinner->hide();
    lines->addWidget(m_recentSpinner, 0, Qt::AlignCenter);
    m_recentError = fsText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("forms-recent-error"));
    m_recentError->setWordWrap(true);
    m_recentError->hide();
    lines->addWidget(m_recentError);
    m_recentEmpty = messageCard(QStringLiteral("No records yet"), QStringLiteral("forms-recent-empty"));
    m_recentEmpty->hide();
    lines->addWidget(m_recentEmpty);
    m_recentBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_recentBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    lines->addWidget(m_recentBox);
    m_recent = std::make_unique<KeyedLooks<ReportTile, ReportTileLook>>(tiles);
}

QList<ReportTile*> FormsListScreen::recentTiles() const
{
    return m_recent->widgets();
}

// Draws the records section from a new snapshot. `looks` starts empty and is filled in the list
// state alone, so the `set()` at the end also clears the tiles in the other states.
void FormsListScreen::showRecent()
{
    using Recent = FormsListView::Recent;
    const FormsListView shown = view();
    const QDateTime now = m_container.read(clockProvider).now();
    QList<ReportTileLook> looks;
    QWidget* shownBox = nullptr;  // none while filtering: the records step aside
    // Cleared first, so that states without words leave `recentMessage()` empty instead of naming
    // the label of an earlier state.
    m_recentMessage = nullptr;
    m_recentHeading->setVisible(shown.recent != Recent::hidden);
    switch (shown.recent) {
    case Recent::hidden: break;
    case Recent::loading: shownBox = m_recentSpinner; break;
    case Recent::error:
        m_recentError->setText(shown.recentMessage);
        m_recentMessage = m_recentError;
        shownBox = m_recentError;
        break;
    case Recent::empty:
        // The words of this card are fixed at setup; the label is looked up just so that
        // `recentMessage()` can report them.
        m_recentMessage = m_recentEmpty->findChild<QLabel*>();
        shownBox = m_recentEmpty;
        break;
    case Recent::list:
        shownBox = m_recentBox;
        for (const FormsListView::Record& record : shown.records) {
            ReportTileLook look{.record = record.record, .form = record.form};
            if (record.category)
                look.colour = record.category->color;
            look.icon = categoryIconFor(record.category ? record.category->icon : std::nullopt);
            // The time is moved into the zone of `now` before the days are compared. A record
            // filed at 23:30 UTC on 1 March and read on 2 March in UTC+2 becomes 01:30 on 2 March,
            // and so "Today 01:30" instead of "Yesterday 23:30".
            look.timeText = formatReportDate(record.record.submittedAt.toTimeZone(now.timeZone()), now);
            // Whole minutes since the epoch: 179 seconds give 2 and 180 give 3. Draws within the
            // same minute carry an equal number, a later one a new number. Nothing here starts a
            // redraw when the minute turns.
            look.minute = now.toSecsSinceEpoch() / 60;
            looks.append(std::move(look));
        }
        break;
    }
    for (QWidget* box : {static_cast<QWidget*>(m_recentSpinner), static_cast<QWidget*>(m_recentError),
                         static_cast<QWidget*>(m_recentEmpty), m_recentBox})
        box->setVisible(box == shownBox);
    m_recent->set(looks, [](const ReportTileLook& look) { return look.record.id; },
                  [this, now](const ReportTileLook& look) { return look.make(now, m_nav); });
}

void FormsListScreen::showRefreshing()
{
    m_refresh->setVisible(!m_refreshing);
    m_refresh->setEnabled(!m_refreshing);
    m_refreshRing->setVisible(m_refreshing);
}

void FormsListScreen::refresh()
{
    // Ignores a tap during a running refresh, and does nothing without a current site. The flag is
    // reliable because a `QCoro::Task` runs at once up to its first suspension, which lies after
    // `m_refreshing` is set.
    if (m_refreshing || !m_container.read(currentSiteIdProvider))
        return;
    m_tasks.start(runRefresh());
}

// Sends what waits in the outbox first and invalidates the lists only after that has worked, so
// that the reload comes after the staff's own unsent changes. On a failure the lists stay as they
// are.
QCoro::Task<void> FormsListScreen::runRefresh()
{
    // Token and container are taken into locals before the first await. Afterwards `this` may be
    // gone, and the token is what tells, so it cannot be fetched from a member then.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    m_refreshing = true;
    showRefreshing();
    std::exception_ptr failure;
    try {
        co_await container.read(formServiceProvider).drainOutbox();
    } catch (...) {
        // The exception is kept rather than handled here, so success and failure both pass the
        // check of `alive` before a snack bar is shown on the screen.
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure) {
        SnackBar::showOn(this, QStringLiteral("Refresh failed — check your connection and try again"), SnackBar::Tone::danger)
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
    } else {
        container.invalidate(formsProvider);
        container.invalidate(formCategoriesProvider);
        container.invalidate(recentFormEntriesProvider);
        SnackBar::showOn(this, QStringLiteral("Refreshed"))->lastFor(std::chrono::seconds(2), container.read(clockProvider));
    }
    // Reached after success and failure alike, which brings the button back. The early return
    // above skips it because there is no screen left to update.
    m_refreshing = false;
    showRefreshing();
}

// Runs once after construction and again on each Retry. Without a site it returns before touching
// the flags, so the section shows neither seeding nor an error on its account.
QCoro::Task<void> FormsListScreen::runSeed()
{
    const std::optional<QString> site = m_container.read(currentSiteIdProvider);
    if (!site)
        co_return;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    m_seeding = true;
    // The old error is cleared together with setting the flag and before the redraw, so a retry
    // goes from the error card to the seeding card at once.
    m_seedError = nullptr;
    showForms();
    std::exception_ptr failure;
    try {
        co_await container.read(foodSafetyFirstRunServiceProvider).seedSiteIfNeeded(*site);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    // Null on success. `view()` needs just the yes or no of it, and both members are set before
    // the redraw so that the snapshot sees a consistent pair.
    m_seedError = failure;
    m_seeding = false;
    showForms();
}

void FormsListScreen::runAction(FormCard* card, FormCard::Action action)
{
    // A copy, because a redraw can replace the card while a dialog is still open. The coroutines
    // below take the form by value for the same reason: their parameters live in the coroutine's
    // frame.
    const FoodSafetyForm form = card->form();
    switch (action) {
    case FormCard::Action::edit:
        m_nav.to(QStringLiteral("foodSafetyFormBuilderEdit"), {{QStringLiteral("formId"), form.id}});
        return;
    case FormCard::Action::discardDraft: m_tasks.start(discardDraft(form)); return;
    case FormCard::Action::remove: m_tasks.start(deleteForm(form, card->hasDraft())); return;
    case FormCard::Action::exportCsv: m_tasks.start(runExport(form, false)); return;
    case FormCard::Action::exportPdf: m_tasks.start(runExport(form, true)); return;
    }
}

// Asks first, then looks the draft up, so the draft that is thrown away is the one that exists at
// the moment of the answer. If none is found by then, nothing is discarded and the closing message
// still appears.
QCoro::Task<void> FormsListScreen::discardDraft(FoodSafetyForm form)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const bool yes = co_await fsConfirm(
        this, QStringLiteral("Discard the draft?"),
        QStringLiteral("The part-filled answers on \"%1\" are thrown away. Nothing was filed from them.\n\nThe form itself "
                       "stays exactly where it is, and every report already filed with it is kept.")
            .arg(form.name),
        QStringLiteral("Keep it"), QStringLiteral("Discard draft"), true);
    // The answer alone is not enough: the screen can close while the question is open.
    if (!yes || alive.isCancelled())
        co_return;
    FormService& service = container.read(formServiceProvider);
    if (const std::optional<FormEntry> draft = co_await service.getDraftForForm(form.id); draft && !alive.isCancelled())
        co_await service.discardDraft(draft->id);
    if (alive.isCancelled())
        co_return;
    // Reloads the ids behind `hasDraft`, whose watch then redraws the cards.
    container.invalidate(formIdsWithDraftProvider);
    SnackBar::showOn(this, QStringLiteral("Draft discarded. \"%1\" is still here.").arg(form.name))
        ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
}

// Takes a form off the list after a typed confirmation, along with the draft that was found before
// the question. `hasDraft` comes from the card and decides only whether the note about the draft
// is shown.
QCoro::Task<void> FormsListScreen::deleteForm(FoodSafetyForm form, bool hasDraft)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<FormEntry> draft = co_await container.read(formServiceProvider).getDraftForForm(form.id);
    if (alive.isCancelled())
        co_return;
    const bool yes = co_await fsConfirm(
        this, QStringLiteral("Delete the \"%1\" form?").arg(form.name),
        QStringLiteral("This deletes the form itself — the blank check your staff fill in. It comes off the list for "
                       "everyone, and nobody can file it again."),
        QStringLiteral("Cancel"), QStringLiteral("Delete form"), true, [hasDraft](AlertDialog& dialog, QVBoxLayout& column) {
            column.addWidget(noteLabel(QStringLiteral("Reports already filed with it are not touched: they stay in Records "
                                                      "and in your exports.")));
            if (hasDraft) {
                auto* box = new FsToneFrame(toneFill(FormStatus::actionRequired), nullptr, 8);
                box->setObjectName(QStringLiteral("fs-delete-draft-note"));
                auto* line = new QVBoxLayout(box);
                line->setContentsMargins(12, 10, 12, 10);
                QLabel* note = fsText(QStringLiteral("The part-filled draft on it goes too. If binning that draft was all you "
                                                   "wanted, cancel and choose \"Discard draft\" instead — the form stays."),
                                    TextRole::bodySmall, TextTone::statusActionRequired);
                note->setWordWrap(true);
                line->addWidget(note);
                column.addWidget(box);
            }
            QLabel* ask = fsText(QStringLiteral("Type \"delete\" to confirm:"), TextRole::bodyMedium, TextTone::ink);
            QFont bold = ask->font();
            bold.setBold(true);
            ask->setFont(bold);
            column.addWidget(ask);
            auto* typed = new QLineEdit;
            typed->setObjectName(QStringLiteral("fs-delete-typed"));
            typed->setPlaceholderText(QStringLiteral("delete"));
            typed->setMinimumHeight(48);
            column.addWidget(typed);
            QPushButton* confirm = dialog.defaultButton();
            // The button starts disabled and follows each edit of the field: "delete" enables it
            // and one more letter disables it again. With the button as context, the connection
            // ends with it.
            confirm->setEnabled(false);
            confirm->setDefault(false);
            QObject::connect(typed, &QLineEdit::textChanged, confirm,
                             [confirm](const QString& now) { confirm->setEnabled(confirmsDelete(now)); });
            // The content is still being put together at this point, so the focus is asked for on
            // the next turn of the event loop. With `typed` as context, nothing happens if the
            // field is gone by then.
            QTimer::singleShot(0, typed, [typed] { typed->setFocus(); });
        });
    if (!yes || alive.isCancelled())
        co_return;
    FormService& service = container.read(formServiceProvider);
    // The form goes before its draft: if this call throws, the draft is still there. From here on
    // the code uses locals and the container but no member of the screen, so it does not check
    // `alive` again.
    co_await service.deactivateForm(form.id);
    if (draft)
        co_await service.discardDraft(draft->id);
    container.invalidate(formsProvider);
}

// Asks for the days, builds the file in memory and hands it to the share sheet. The site is read
// before the date question, so the export stays with the site that was current when it was chosen.
QCoro::Task<void> FormsListScreen::runExport(FoodSafetyForm form, bool pdf)
{
    const std::optional<QString> site = m_container.read(currentSiteIdProvider);
    if (!site)
        co_return;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QDate today = container.read(clockProvider).now().date();
    // Proposes the span from 30 days ago to today, both included: on 31 March that is 1 to 31
    // March. The last two dates passed are the limits for the choice, so a day in the future
    // cannot be picked.
    const std::optional<DayRange> range =
        co_await pickDayRange(this, {today.addDays(-30), today}, QDate(2020, 1, 1), today,
                              pdf ? QStringLiteral("Export PDF date range") : QStringLiteral("Export CSV date range"));
    if (!range || alive.isCancelled())
        co_return;
    const QTimeZone zone = container.read(clockProvider).timeZone();
    // Both ends are midnight at the start of the chosen day, in the clock's zone and not the
    // machine's. 1 and 31 March give 1 March 00:00 and 31 March 00:00.
    const ExportRange chosen{QDateTime(range->first, QTime(0, 0), zone), QDateTime(range->second, QTime(0, 0), zone)};
    const QString name = exportFileName(form.name, range->first, pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
    const QString failureLead = QStringLiteral("Export failed: ");
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        FormExportService& exports = container.read(formExportServiceProvider);
        // The PDF arrives as bytes, while the CSV result goes through `csvBytes()` first; from
        // here on the two formats share one path.
        bytes = pdf ? co_await exports.buildPdf(*site, form.id, chosen)
                    : FormExportService::csvBytes(co_await exports.buildCsv(*site, form.id, chosen));
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before either outcome is shown, because both the snack bar and the share sheet are
    // given the screen.
    if (alive.isCancelled())
        co_return;
    if (failure) {
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Export failed: "), failure), SnackBar::Tone::danger)
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
        co_return;
    }
    co_await shareTelling(container.read(shareSheetProvider), this, bytes, name,
                          pdf ? QStringLiteral("application/pdf") : QStringLiteral("text/csv"), QString(), failureLead);
}

void FormsListScreen::pickTemplate()
{
    m_tasks.start(chooseTemplate());
}

// Shows the example forms in a bottom sheet and opens the form builder with the one that was
// tapped. Closing the sheet without a tap leaves `chosen` empty and ends the task quietly.
QCoro::Task<void> FormsListScreen::chooseTemplate()
{
    const CancellationToken alive = m_tasks.token();
    // The sheet belongs to the window, not to this screen, and can be deleted during the await;
    // the `QPointer` then turns null instead of dangling.
    QPointer<BottomSheet> sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("fs-template-picker"));
    // Shared between the rows and this coroutine, so the value stays valid whichever of the two
    // ends first.
    auto chosen = std::make_shared<std::optional<QString>>();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(4);
    QLabel* heading = fsText(QStringLiteral("Start from a template"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("fs-template-heading"));
    column->addWidget(heading);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const FoodSafetyForm& form : ExampleForms::all()) {
        const std::optional<DefaultFormCategory> category = FoodSafetyFirstRunService::defaultCategoryFor(form.id);
        // The choice is stored before the sheet closes, because closing is what lets the coroutine
        // go on and read it. The id is copied, as the loop's form does not outlive the setup.
        auto* row = new TapArea([sheet, chosen, id = form.id] {
            *chosen = id;
            if (sheet)
                sheet->close();
        });
        row->setObjectName(QStringLiteral("fs-template-") + form.id);
        row->setMinimumHeight(56);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(12);
        line->addWidget(new CategoryAvatar(categoryIconFor(category ? std::optional(category->icon) : std::nullopt),
                                           category ? std::optional(category->color) : std::nullopt, 40),
                        0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(fsText(form.name, TextRole::bodyLarge, TextTone::ink));
        if (form.description && !form.description->isEmpty()) {
            auto* about = new ClampedLabel(*form.description, 2);
            setTextRole(about, TextRole::bodySmall, TextTone::muted);
            words->addWidget(about);
        }
        line->addLayout(words, 1);
        rows->addWidget(row);
    }
    QScrollArea* scroll = clearScrollArea(QStringLiteral("fs-template-list"), Qt::Vertical);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Caps the sheet's content at four fifths of the window, 720 of 900 pixels. The list holds the
    // stretch and scrolls within that height while the heading stays in place.
    body->setMaximumHeight(int(window()->height() * 0.8));
    sheet->setContent(body);
    if (!co_await openSheetUntilClosed(sheet))
        co_return;   // gone with its window: nothing of it may be touched
    // `*chosen` is the optional and `**chosen` the id inside it, which may be read only after this
    // test.
    if (alive.isCancelled() || !*chosen)
        co_return;
    m_nav.to(QStringLiteral("foodSafetyFormBuilder"), {}, {{QStringLiteral("template"), **chosen}});
}

}  // namespace brelvo
