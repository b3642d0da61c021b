/*
 * Lets a user create or edit a food safety form: its details, its sections with their fields, and
 * its schedules. Sections and fields are changed in the draft taken from m_builder, and
 * rebuildSections then turns the draft into looks from which the cards are drawn. What belongs to
 * a card alone, such as being expanded or having a field half added, sits in m_cards under the
 * section's id. Name and description stay in their boxes until save hands them over. Dialogs,
 * loading and saving run as tasks in m_tasks, whose token tells a resumed coroutine whether the
 * screen still exists.
 */
#include "features/food_safety/ui/forms/form_builder_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/surface_card.h"
#include "common_widgets/text_buttons.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/food_safety/ui/forms/form_builder_parts.h"
#include "features/food_safety/ui/forms/form_builder_schedules.h"
#include "features/food_safety/ui/forms/form_builder_widgets.h"
#include "routing/screen_names.h"
#include "utils/error_handlers.h"
#include "utils/id_gen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr char16_t kAddGlyph = 0xe145;

}  // namespace

FormBuilderScreen::FormBuilderScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                     std::optional<QString> formId, std::optional<QString> templateId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_builder(container, std::move(formId), std::move(templateId), *this),
      m_draft(m_builder.draft()),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FormBuilderScreen"); })
{
    setObjectName(screens::formBuilderScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr,
                            m_builder.formId() ? QStringLiteral("Edit Form") : QStringLiteral("New Form"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    setupSave();
    outer->addWidget(m_bar);

    // showState picks pages by number, so the order of adding matters: 0 is the spinner, 1 the
    // problem text, 2 the form.
    m_stack = new QStackedWidget;
    auto* spinner = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinner);
    spinnerColumn->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    m_stack->addWidget(spinner);
    m_errorLabel = formText(QString(), TextRole::bodyLarge);
    m_errorLabel->setObjectName(QStringLiteral("builder-error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_errorLabel);

    auto* scroll = clearScrollArea(QStringLiteral("builder-scroll"), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    setupDetails(column);
    setupSections(column);
    column->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(body, 600, QMargins(16, 16, 16, 32)));
    m_stack->addWidget(scroll);
    outer->addWidget(m_stack, 1);

    // The handle is kept in a member, so the supplier names go on loading while the screen is
    // open.
    m_suppliersHeld = container.read(formSupplierListProvider).keepLoading();
    // A watch reports changes; the direct call after it fills the box with what is there already.
    m_consumer.watch(formCategoriesProvider, [this](const auto&) { refillCategories(); });
    refillCategories();
    showState();
    // A false result means there is nothing to load, so the draft is drawn at once. Otherwise the
    // load waits for the event loop, and the timer is tied to this screen, so it does not fire
    // once the screen is destroyed.
    if (!m_builder.start()) {
        rebuildSections();
        showState();
    } else {
        // Loads after the first frame.
        QTimer::singleShot(0, this, [this] { m_tasks.start(m_builder.load(m_tasks.token())); });
    }
}

void FormBuilderScreen::setupSave()
{
    // Save, or while saving a small ring in its place.
    auto* saveSlot = new QWidget;
    // A stacked layout asks for the room of its larger page, so the bar does not shift when the
    // ring replaces the button.
    auto* slotLayout = new QStackedLayout(saveSlot);
    auto* save = new ActionTextButton(QStringLiteral("Save"), [this] { this->save(); });
    save->setObjectName(QStringLiteral("builder-save"));
    m_saveAction = save;
    slotLayout->addWidget(save);
    auto* ringHolder = new QWidget;
    auto* ringRow = new QHBoxLayout(ringHolder);
    ringRow->setContentsMargins(16, 0, 16, 0);
    auto* ring = new ProgressSpinner(24, m_container.read(clockProvider));
    ring->setObjectName(QStringLiteral("builder-saving"));
    ring->setTone(TextTone::barInk);
    ringRow->addWidget(ring, 0, Qt::AlignCenter);
    m_savingRing = ringHolder;
    slotLayout->addWidget(ringHolder);
    m_bar->addTrailing(saveSlot);
}

// The form's name, description and category.
void FormBuilderScreen::setupDetails(QVBoxLayout* column)
{
    column->addWidget(formText(QStringLiteral("Form Details"), TextRole::titleMedium));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("builder-name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Cooling Log"));
    m_name->setMinimumHeight(48);
    column->addWidget(captioned(QStringLiteral("Name *"), m_name));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("builder-description"));
    m_description->setPlaceholderText(QStringLiteral("Brief description shown to staff and used by the AI"));
    m_description->setFixedHeight(64);
    column->addWidget(captioned(QStringLiteral("Description"), m_description));
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("builder-category"));
    m_category->setMinimumHeight(48);
    // activated fires only when the user picks an entry, so clearing and refilling the box in
    // refillCategories does not write back to the builder.
    connect(m_category, &QComboBox::activated, this, [this] {
        const QString value = m_category->currentData().toString();
        // The "new category" entry is an action, not a value. Refilling first puts the box back on
        // the current category, so cancelling the dialog leaves the right entry showing.
        if (value == newCategoryValue) {
            refillCategories();
            promptNewCategory();
            return;
        }
        // "Uncategorised" carries an empty string as its data, which becomes no category here.
        m_builder.setCategoryId(value.isEmpty() ? std::nullopt : std::optional(value));
    });
    column->addWidget(captioned(QStringLiteral("Category"), m_category,
                                QStringLiteral("Groups this form in the list and the filter chips")));
}

// Its sections under "Add Section", then its schedules.
void FormBuilderScreen::setupSections(QVBoxLayout* column)
{
    auto* sectionsHead = new QHBoxLayout;
    sectionsHead->addWidget(formText(QStringLiteral("Sections"), TextRole::titleMedium), 1);
    auto* addSectionButton = new QPushButton(glyphIcon(kAddGlyph, TextTone::accent), QStringLiteral("Add Section"));
    addSectionButton->setObjectName(QStringLiteral("builder-add-section"));
    addSectionButton->setProperty("variant", "text");
    addSectionButton->setMinimumHeight(48);
    connect(addSectionButton, &QPushButton::clicked, this, &FormBuilderScreen::addSection);
    sectionsHead->addWidget(addSectionButton);
    column->addLayout(sectionsHead);
    m_noSections = formText(QStringLiteral("No sections yet. Tap \"Add Section\" to start."), TextRole::bodyMedium,
                         TextTone::muted);
    m_noSections->setObjectName(QStringLiteral("builder-no-sections"));
    column->addWidget(m_noSections);
    auto* sections = new QVBoxLayout;
    sections->setSpacing(12);
    column->addLayout(sections);
    m_sections = std::make_unique<KeyedLooks<QWidget, SectionLook>>(sections);
    // Left empty for now; showState fills it the first time the form page is shown.
    m_schedulesSlot = new QVBoxLayout;
    column->addSpacing(12);
    column->addLayout(m_schedulesSlot);
}

// The builder's category and draft must be set before this call, since the last two steps read
// them while only the name and description come in as arguments.
void FormBuilderScreen::filled(const QString& name, const QString& description)
{
    m_name->setText(name);
    m_description->setPlainText(description);
    refillCategories();
    rebuildSections();
}

void FormBuilderScreen::showMessage(const QString& text, bool failure)
{
    if (failure)
        SnackBar::showOn(this, text, SnackBar::Tone::danger);
    else
        SnackBar::showOn(this, text);
}

void FormBuilderScreen::showState()
{
    const FormBuilderView view = m_builder.view();
    // Adding the button to the stacked layout made the slot its parent, so the layout is reached
    // from the button. Saving changes only this slot; the page below is chosen separately.
    if (auto* slot = qobject_cast<QStackedLayout*>(m_saveAction->parentWidget()->layout()))
        slot->setCurrentWidget(view.saving ? m_savingRing : m_saveAction);
    if (view.page == FormBuilderView::Page::loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (view.page == FormBuilderView::Page::problem) {
        m_errorLabel->setText(view.problem);
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    // Made once, when the form page first appears, and kept through later calls. It takes the form
    // id as it is at that moment, and gets the typed name as a function so that it reads the box's
    // current text.
    if (!m_schedules) {
        m_schedules =
            new FormSchedulesSection(m_container, m_builder.formId(), [this] { return m_name->text().trimmed(); });
        m_schedulesSlot->addWidget(m_schedules);
    }
}

// The entries are rebuilt from the provider, and the selection from the builder. While the
// categories are loading, or if the chosen id is not among them, index 0 is shown but the builder
// keeps its id.
void FormBuilderScreen::refillCategories()
{
    const QList<FormCategory>* categories = m_container.read(formCategoriesProvider).valueOrNull();
    m_category->clear();
    m_category->addItem(QStringLiteral("Uncategorised"), QString());
    int shown = 0;
    for (const FormCategory& category : categories ? *categories : QList<FormCategory>{}) {
        m_category->addItem(category.name, category.id);
        if (category.id == m_builder.categoryId())
            shown = m_category->count() - 1;
    }
    m_category->addItem(QStringLiteral("＋ New category…"), newCategoryValue);
    m_category->setCurrentIndex(shown);
}

// The id is stored before the refill reads it. If the list does not hold a new category yet, the
// watch on formCategoriesProvider selects it when it arrives.
void FormBuilderScreen::chooseCategory(const std::optional<QString>& id)
{
    m_builder.setCategoryId(id);
    refillCategories();
}

void FormBuilderScreen::addSection()
{
    // The fresh id is the key for the card and its state, so both follow the section when it
    // moves.
    m_draft.addSection(nanoid());
    rebuildSections();
}

// A field already being added is kept, not replaced, and the card is opened because a collapsed
// card has no room for the panel.
void FormBuilderScreen::startAdd(int s)
{
    if (s < 0 || s >= m_draft.sections.size())
        return;
    CardState& card = m_cards[m_draft.sections[s].id];
    if (!card.pending)
        card.pending = std::make_shared<PendingElement>();
    card.expanded = true;
    rebuildSections();
}

void FormBuilderScreen::cancelAdd(int s)
{
    if (s >= 0 && s < m_draft.sections.size())
        m_cards[m_draft.sections[s].id].pending.reset();
    rebuildSections();
}

void FormBuilderScreen::confirmAdd(int s)
{
    if (s < 0 || s >= m_draft.sections.size())
        return;
    CardState& card = m_cards[m_draft.sections[s].id];
    if (!card.pending)
        return;
    // The panel stays open with its entries when no field can be made, for example while the label
    // is blank.
    const std::optional<FormElement> field = addedField(*card.pending);
    if (!field)
        return;
    m_draft.addElement(s, *field);
    // Dropping the pending field removes the panel at the next rebuild and enables "Add Field"
    // again.
    card.pending.reset();
    rebuildSections();
}

// The value is what the tile's menu reports. "to:2" moves the field to the section at index 2; a
// "to:" without a readable number moves nothing.
void FormBuilderScreen::tileChoice(int s, int i, const QString& value)
{
    if (value == QStringLiteral("edit"))
        editField(s, i);
    else if (value == QStringLiteral("up"))
        m_draft.moveElementUp(s, i);
    else if (value == QStringLiteral("down"))
        m_draft.moveElementDown(s, i);
    else if (value == QStringLiteral("delete"))
        m_draft.deleteField(s, i);
    else if (value.startsWith(QStringLiteral("to:"))) {
        bool read = false;
        const int target = value.mid(3).toInt(&read);
        if (read)
            m_draft.moveFieldToSection(s, i, target);
    }
    // Editing only opens the sheet here; runEditField rebuilds once the sheet has given a result.
    if (value != QStringLiteral("edit"))
        rebuildSections();
}

// To be called after each change to the draft's structure or to a card's state. It describes every
// section as a look and hands the looks to m_sections, which asks sectionCard for the cards it
// needs.
void FormBuilderScreen::rebuildSections()
{
    m_noSections->setVisible(m_draft.sections.isEmpty());
    QSet<QString> present;
    QList<SectionLook> looks;
    const int count = static_cast<int>(m_draft.sections.size());
    for (int s = 0; s < count; ++s) {
        const DraftSection& section = m_draft.sections[s];
        present.insert(section.id);
        // Looking up a new section's id creates its default state, so sectionCard finds an entry.
        const CardState& state = m_cards[section.id];
        // index and count are part of the look because the section's move buttons depend on them:
        // a section added at the end has to enable "down" on the one before it. The pending field
        // goes in as its address, so opening or closing the panel alters the look while typing in
        // it does not.
        SectionLook look{.id = section.id,
                         .title = section.title,
                         .index = s,
                         .count = count,
                         .expanded = state.expanded,
                         .pending = state.pending.get(),
                         .fields = section.fields};
        for (int i = 0; i < section.fields.size(); ++i)
            look.moves.append({m_draft.mayMoveUp(s, i), m_draft.mayMoveDown(s, i)});
        looks.append(std::move(look));
    }
    m_sections->set(looks, &SectionLook::id, [this](const SectionLook& look) { return sectionCard(look); });
    // A card that went releases its pending field.
    for (auto it = m_cards.begin(); it != m_cards.end();)
        it = present.contains(it.key()) ? std::next(it) : m_cards.erase(it);
}

// look.index is good only while the card is being built. The handlers outlive this call, so they
// capture the section's id and search for its place when they run.
QWidget* FormBuilderScreen::sectionCard(const SectionLook& look)
{
    const int s = look.index;
    const DraftSection& section = m_draft.sections[s];
    const QString id = section.id;
    CardState& state = m_cards[id];
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("builder-section-") + id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 4, 4, 12);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    auto* title = new QLineEdit(section.title);
    title->setObjectName(QStringLiteral("builder-section-title-") + id);
    title->setPlaceholderText(QStringLiteral("Section title"));
    title->setFrame(false);
    title->setProperty("clear", true);
    title->setMinimumHeight(48);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Typing goes straight into the draft without a rebuild, so the box keeps its cursor and
    // focus.
    connect(title, &QLineEdit::textChanged, this, [this, id](const QString& text) {
        for (DraftSection& draft : m_draft.sections)
            if (draft.id == id)
                draft.title = text;
    });
    header->addWidget(title, 1);
    // Gives -1 when the section has been deleted, for instance by work queued before this one.
    const auto sectionIndex = [this, id] {
        for (int at = 0; at < m_draft.sections.size(); ++at)
            if (m_draft.sections[at].id == id)
                return at;
        return -1;
    };
    // A rebuild may replace the card whose button is still handling its click. Queuing the work
    // lets that signal finish first, and Qt drops it if the screen is destroyed before then.
    const auto later = [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    QToolButton* up = iconButton(PosIcon::arrowUpward, QStringLiteral("Move section up"),
                                 QStringLiteral("builder-section-up-") + id);
    // Of three sections, index 0 cannot go up and index 2 cannot go down, since 2 + 1 is not below
    // 3.
    up->setEnabled(s > 0);
    connect(up, &QToolButton::clicked, this, [this, sectionIndex, later] {
        later([this, sectionIndex] {
            m_draft.moveSectionUp(sectionIndex());
            rebuildSections();
        });
    });
    header->addWidget(up);
    QToolButton* down = iconButton(PosIcon::arrowDownward, QStringLiteral("Move section down"),
                                   QStringLiteral("builder-section-down-") + id);
    down->setEnabled(s + 1 < look.count);
    connect(down, &QToolButton::clicked, this, [this, sectionIndex, later] {
        later([this, sectionIndex] {
            m_draft.moveSectionDown(sectionIndex());
            rebuildSections();
        });
    });
    header->addWidget(down);
    QToolButton* remove = iconButton(PosIcon::trash, QStringLiteral("Remove section"),
                                     QStringLiteral("builder-section-remove-") + id, TextTone::danger);
    connect(remove, &QToolButton::clicked, this, [this, sectionIndex, later] {
        later([this, sectionIndex] {
            m_draft.deleteSection(sectionIndex());
            rebuildSections();
        });
    });
    header->addWidget(remove);
    QToolButton* expand = iconButton(state.expanded ? PosIcon::expandLess : PosIcon::expandMore,
                                     state.expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                                     QStringLiteral("builder-section-expand-") + id);
    connect(expand, &QToolButton::clicked, this, [this, id, later] {
        later([this, id] {
            m_cards[id].expanded = !m_cards[id].expanded;
            rebuildSections();
        });
    });
    header->addWidget(expand);
    column->addLayout(header);
    // A collapsed card is just its header. A field being added stays in m_cards and comes back
    // when the card is expanded.
    if (!state.expanded)
        return card;

    if (section.fields.isEmpty() && !state.pending)
        column->addWidget(formText(QStringLiteral("No fields. Tap \"Add Field\" below."), TextRole::bodySmall, TextTone::muted));
    for (int i = 0; i < section.fields.size(); ++i) {
        const QString fieldId = section.fields[i].id;
        // The section titles are passed as a function because a renamed title changes the draft
        // without a rebuild; a fixed list would go stale. The choice finds the field by id, first
        // its section and then its place, and does nothing if either is gone.
        auto* tile = new FieldTile(
            section.fields[i], look.moves[i].first, look.moves[i].second, s, [this] { return m_draft.menuTitles(); },
            [this, sectionIndex, fieldId](const QString& value) {
                const int at = sectionIndex();
                if (at < 0)
                    return;
                const QList<FormElement>& fields = m_draft.sections[at].fields;
                for (int f = 0; f < fields.size(); ++f)
                    if (fields[f].id == fieldId) {
                        tileChoice(at, f, value);
                        return;
                    }
            });
        column->addWidget(tile);
    }
    if (state.pending) {
        // The panel shares the PendingElement with m_cards, so a panel made by a later rebuild
        // works on the same object, and confirmAdd reads what was entered.
        auto* panel = new InlineAddField(state.pending);
        connect(panel, &InlineAddField::addPressed, this, [this, sectionIndex, later] {
            later([this, sectionIndex] { confirmAdd(sectionIndex()); });
        });
        connect(panel, &InlineAddField::cancelPressed, this, [this, sectionIndex, later] {
            later([this, sectionIndex] { cancelAdd(sectionIndex()); });
        });
        column->addWidget(panel);
    }
    auto* addField = new QPushButton(glyphIcon(kAddGlyph, TextTone::accent), QStringLiteral("Add Field"));
    addField->setObjectName(QStringLiteral("builder-add-field-") + id);
    addField->setProperty("variant", "outlined");
    addField->setMinimumHeight(48);
    // A section adds one field at a time, so the button rests until the open panel is confirmed or
    // cancelled.
    addField->setEnabled(!state.pending);
    connect(addField, &QPushButton::clicked, this, [this, sectionIndex, later] {
        later([this, sectionIndex] { startAdd(sectionIndex()); });
    });
    column->addWidget(addField, 0, Qt::AlignLeft);
    return card;
}

void FormBuilderScreen::editField(int s, int i)
{
    m_tasks.start(runEditField(s, i));
}

QCoro::Task<void> FormBuilderScreen::runEditField(int s, int i)
{
    const CancellationToken alive = m_tasks.token();
    // The indices are checked before the first await; after it they are not used again.
    if (s < 0 || s >= m_draft.sections.size() || i < 0 || i >= m_draft.sections[s].fields.size())
        co_return;
    // A copy, because the draft's lists may change while the sheet is open and a reference into
    // them would dangle.
    const FormElement field = m_draft.sections[s].fields[i];
    const std::optional<FieldEdit> edit = co_await showFieldEditSheet(this, field);
    // The token comes first: with the screen gone, the draft must not be touched. A cancelled
    // sheet gives no edit and leaves the draft as it was.
    if (!alive || !edit)
        co_return;
    // The field is found by its id: its place may have changed while the sheet was open.
    for (int at = 0; at < m_draft.sections.size(); ++at)
        for (int f = 0; f < m_draft.sections[at].fields.size(); ++f)
            if (m_draft.sections[at].fields[f].id == field.id) {
                m_draft.replaceField(at, f, edit->field);
                // Conditions that name one of this field's options by its text have to follow a
                // rename, such as "Yes" becoming "Passed". The map leads from old text to new.
                m_draft.repointConditions(field.id, edit->changedOptions);
                rebuildSections();
                // The search ends with the first match. If the field was deleted meanwhile, the
                // loops run out and the edit is dropped.
                co_return;
            }
}

void FormBuilderScreen::promptNewCategory()
{
    m_tasks.start(runPromptNewCategory());
}

QCoro::Task<void> FormBuilderScreen::runPromptNewCategory()
{
    const CancellationToken alive = m_tasks.token();
    // The dialog is a child of this screen and may be destroyed with it during the await, so it is
    // held by a pointer that then turns null.
    QPointer<AlertDialog> dialog = new AlertDialog(QStringLiteral("New category"), std::nullopt, QStringLiteral("Cancel"),
                                                   QStringLiteral("Create"), this);
    dialog->setObjectName(QStringLiteral("builder-new-category"));
    dialog->defaultButton()->setObjectName(QStringLiteral("builder-new-category-create"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("builder-new-category-name"));
    box->setPlaceholderText(QStringLiteral("e.g. Opening Checks"));
    box->setMinimumHeight(48);
    // Both widgets go in before the layout's last item, and the count is read anew each time. With
    // three items the caption lands at 2 and the box at 3, leaving the last item at 4.
    layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Category name")));
    layout->insertWidget(layout->count() - 1, box);
    // Return in the box accepts the dialog, so the name can be entered without leaving the
    // keyboard.
    QObject::connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    box->setFocus(Qt::OtherFocusReason);
    const int outcome = co_await awaitDialog(dialog, alive);
    // The box lives in the dialog, so its text is read only while the dialog exists. Cancelling
    // and a blank name both end as an empty string, which creates nothing.
    const QString name = outcome == AlertDialog::yes && dialog ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || name.isEmpty())
        co_return;
    // This is a second await, so the token is checked again afterwards. With no id in return, the
    // current category stays.
    const std::optional<QString> chosen = co_await m_builder.categoryNamed(name, alive);
    if (alive && chosen)
        chooseCategory(chosen);
}

void FormBuilderScreen::save()
{
    // The texts are read at the moment of the click; typing while the save runs does not alter
    // what was handed over.
    m_tasks.start(m_builder.save(m_name->text(), m_description->toPlainText(), m_tasks.token()));
}

}  // namespace brelvo
