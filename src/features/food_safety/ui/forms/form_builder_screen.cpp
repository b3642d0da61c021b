#include "features/food_safety/ui/forms/form_builder_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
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
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/food_safety/services/supplier_checks.h"
#include "features/food_safety/ui/forms/form_builder_parts.h"
#include "features/food_safety/ui/forms/form_builder_schedules.h"
#include "features/food_safety/ui/forms/form_builder_widgets.h"
#include "routing/screen_names.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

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
    : QWidget(parent), m_container(container), m_formId(std::move(formId)), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FormBuilderScreen"); })
{
    setObjectName(screens::formBuilderScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr,
                            m_formId ? QStringLiteral("Edit Form") : QStringLiteral("New Form"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    setupSave();
    outer->addWidget(m_bar);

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

    m_suppliersHeld = container.read(formSupplierListProvider).keepLoading();
    m_consumer.watch(formCategoriesProvider, [this](const auto&) { refillCategories(); });
    refillCategories();
    showState();
    if (!m_formId && templateId) {
        for (const FoodSafetyForm& example : ExampleForms::all())
            if (example.id == *templateId) {
                m_name->setText(example.name);
                m_description->setPlainText(example.description.value_or(QString()));
                for (const FormSection& section : example.sections)
                    m_draft.sections.append(DraftSection::fromSection(section));
                m_templateId = templateId;
                break;
            }
    }
    if (!m_formId) {
        m_loading = false;
        rebuildSections();
        showState();
    } else {
        // Loads after the first frame.
        QTimer::singleShot(0, this, [this] { m_tasks.start(load()); });
    }
}

void FormBuilderScreen::setupSave()
{
    // Save, or while saving a small ring in its place.
    auto* saveSlot = new QWidget;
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
    connect(m_category, &QComboBox::activated, this, [this] {
        const QString value = m_category->currentData().toString();
        if (value == newCategoryValue) {
            refillCategories();
            promptNewCategory();
            return;
        }
        m_categoryId = value.isEmpty() ? std::nullopt : std::optional(value);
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
    m_schedulesSlot = new QVBoxLayout;
    column->addSpacing(12);
    column->addLayout(m_schedulesSlot);
}

QCoro::Task<void> FormBuilderScreen::load()
{
    const CancellationToken alive = m_tasks.token();
    std::optional<QString> error;
    std::optional<FoodSafetyForm> found;
    try {
        const QList<FoodSafetyForm> forms = co_await settledValue(m_container, formsProvider);
        for (const FoodSafetyForm& form : forms)
            if (form.id == *m_formId) {
                found = form;
                break;
            }
        if (!found)
            error = QStringLiteral("Form not found.");
    } catch (...) {
        error = ErrorLogger::errorText(std::current_exception());
    }
    if (!alive)
        co_return;
    m_loading = false;
    m_error = error;
    if (found) {
        m_existing = found;
        m_name->setText(found->name);
        m_description->setPlainText(found->description.value_or(QString()));
        m_categoryId = found->categoryId;
        for (const FormSection& section : found->sections)
            m_draft.sections.append(DraftSection::fromSection(section));
        refillCategories();
        rebuildSections();
    }
    showState();
}

void FormBuilderScreen::showState()
{
    if (auto* slot = qobject_cast<QStackedLayout*>(m_saveAction->parentWidget()->layout()))
        slot->setCurrentWidget(m_saving ? m_savingRing : m_saveAction);
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    if (!m_schedules) {
        m_schedules = new FormSchedulesSection(m_container, m_formId, [this] { return m_name->text().trimmed(); });
        m_schedulesSlot->addWidget(m_schedules);
    }
}

void FormBuilderScreen::refillCategories()
{
    const QList<FormCategory>* categories = m_container.read(formCategoriesProvider).valueOrNull();
    m_category->clear();
    m_category->addItem(QStringLiteral("Uncategorised"), QString());
    int shown = 0;
    for (const FormCategory& category : categories ? *categories : QList<FormCategory>{}) {
        m_category->addItem(category.name, category.id);
        if (category.id == m_categoryId)
            shown = m_category->count() - 1;
    }
    m_category->addItem(QStringLiteral("＋ New category…"), newCategoryValue);
    m_category->setCurrentIndex(shown);
}

void FormBuilderScreen::chooseCategory(const std::optional<QString>& id)
{
    m_categoryId = id;
    refillCategories();
}

void FormBuilderScreen::addSection()
{
    m_draft.addSection(nanoid());
    rebuildSections();
}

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
    const std::optional<FormElement> field = addedField(*card.pending);
    if (!field)
        return;
    m_draft.addElement(s, *field);
    card.pending.reset();
    rebuildSections();
}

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
    if (value != QStringLiteral("edit"))
        rebuildSections();
}

void FormBuilderScreen::rebuildSections()
{
    m_noSections->setVisible(m_draft.sections.isEmpty());
    QSet<QString> present;
    QList<SectionLook> looks;
    const int count = static_cast<int>(m_draft.sections.size());
    for (int s = 0; s < count; ++s) {
        const DraftSection& section = m_draft.sections[s];
        present.insert(section.id);
        const CardState& state = m_cards[section.id];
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
    connect(title, &QLineEdit::textChanged, this, [this, id](const QString& text) {
        for (DraftSection& draft : m_draft.sections)
            if (draft.id == id)
                draft.title = text;
    });
    header->addWidget(title, 1);
    const auto sectionIndex = [this, id] {
        for (int at = 0; at < m_draft.sections.size(); ++at)
            if (m_draft.sections[at].id == id)
                return at;
        return -1;
    };
    const auto later = [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    QToolButton* up = iconButton(PosIcon::arrowUpward, QStringLiteral("Move section up"),
                                 QStringLiteral("builder-section-up-") + id);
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
    if (!state.expanded)
        return card;

    if (section.fields.isEmpty() && !state.pending)
        column->addWidget(formText(QStringLiteral("No fields. Tap \"Add Field\" below."), TextRole::bodySmall, TextTone::muted));
    for (int i = 0; i < section.fields.size(); ++i) {
        const QString fieldId = section.fields[i].id;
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
    if (s < 0 || s >= m_draft.sections.size() || i < 0 || i >= m_draft.sections[s].fields.size())
        co_return;
    const FormElement field = m_draft.sections[s].fields[i];
    const std::optional<FieldEdit> edit = co_await showFieldEditSheet(this, field);
    if (!alive || !edit)
        co_return;
    // The field is found by its id: its place may have changed while the sheet was open.
    for (int at = 0; at < m_draft.sections.size(); ++at)
        for (int f = 0; f < m_draft.sections[at].fields.size(); ++f)
            if (m_draft.sections[at].fields[f].id == field.id) {
                m_draft.replaceField(at, f, edit->field);
                m_draft.repointConditions(field.id, edit->changedOptions);
                rebuildSections();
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
    QPointer<AlertDialog> dialog = new AlertDialog(QStringLiteral("New category"), std::nullopt, QStringLiteral("Cancel"),
                                                   QStringLiteral("Create"), this);
    dialog->setObjectName(QStringLiteral("builder-new-category"));
    dialog->defaultButton()->setObjectName(QStringLiteral("builder-new-category-create"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->card()->layout());
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("builder-new-category-name"));
    box->setPlaceholderText(QStringLiteral("e.g. Opening Checks"));
    box->setMinimumHeight(48);
    layout->insertWidget(layout->count() - 1, noteLabel(QStringLiteral("Category name")));
    layout->insertWidget(layout->count() - 1, box);
    QObject::connect(box, &QLineEdit::returnPressed, dialog, [dialog] { dialog->done(AlertDialog::yes); });
    box->setFocus(Qt::OtherFocusReason);
    const int outcome = co_await awaitDialog(dialog, alive);
    const QString name = outcome == AlertDialog::yes && dialog ? box->text().trimmed() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!alive || name.isEmpty())
        co_return;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    ProviderContainer& container = m_container;
    const QList<FormCategory> categories = co_await settledValue(container, formCategoriesProvider);
    if (!alive)
        co_return;
    for (const FormCategory& category : categories)
        if (category.name.toLower() == name.toLower()) {
            chooseCategory(category.id);
            co_return;
        }
    const QDateTime now = container.read(clockProvider).now();
    const FormCategory made{.id = nanoid(), .siteId = *siteId, .name = name, .createdAt = now, .updatedAt = now};
    co_await container.read(formServiceProvider).saveCategory(made);
    container.invalidate(formCategoriesProvider);
    if (alive)
        chooseCategory(made.id);
}

QString FormBuilderScreen::changedElsewhereNote(const FoodSafetyForm& opened, const FoodSafetyForm& standing)
{
    QStringList parts;
    if (standing.name != opened.name)
        parts.append(QStringLiteral("its name"));
    if (standing.description != opened.description)
        parts.append(QStringLiteral("its description"));
    if (standing.categoryId != opened.categoryId)
        parts.append(QStringLiteral("its category"));
    if (standing.sections != opened.sections)
        parts.append(QStringLiteral("its sections or fields"));
    if (standing.isActive != opened.isActive)
        parts.append(standing.isActive ? QStringLiteral("it was switched on") : QStringLiteral("it was switched off"));
    QString note;
    if (!parts.isEmpty()) {
        const QString last = parts.takeLast();
        note = QStringLiteral(" Changed there: ")
               + (parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last)
               + QLatin1Char('.');
    }
    return note + QStringLiteral(" Save again to put your edits over it.");
}

void FormBuilderScreen::save()
{
    if (m_saving || m_loading || m_error)
        return;
    m_tasks.start(runSave());
}

QCoro::Task<void> FormBuilderScreen::runSave()
{
    const CancellationToken alive = m_tasks.token();
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        SnackBar::showOn(this, QStringLiteral("Form name is required"));
        co_return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    m_saving = true;
    showState();
    if (m_newId.isEmpty())
        m_newId = m_templateId || (m_existing && !m_existing->siteId) ? idGen14() : nanoid();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    std::optional<FoodSafetyForm> standing;
    try {
        const QDateTime now = container.read(clockProvider).now();
        QList<FormSection> sections = m_draft.toSections();
        sections = SupplierChecks::withSupplierNames(sections, container.read(formSupplierListProvider).loadedNames());
        const FoodSafetyForm form = formToSave({.existing = m_existing,
                                                .siteId = *siteId,
                                                .name = name,
                                                .description = m_description->toPlainText().trimmed(),
                                                .categoryId = m_categoryId,
                                                .sections = sections,
                                                .templateId = m_templateId,
                                                .newId = m_newId},
                                               now, container.read(clockProvider));
        co_await container.read(formServiceProvider).saveForm(form);
    } catch (const FormChangedElsewhereException& refused) {
        failure = std::current_exception();
        standing = refused.stored;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_saving = false;
    showState();
    if (standing) {
        // The page keeps its edits and builds on what now stands, so the next Save is a choice
        // made knowing of the other change.
        const QString text = staffSentence(failure, QStringLiteral("Save failed."), lcFoodSafety())
                             + changedElsewhereNote(m_existing.value_or(*standing), *standing);
        m_existing = standing;
        SnackBar::showOn(this, text, SnackBar::Tone::danger);
        co_return;
    }
    if (failure) {
        SnackBar::showOn(this, staffSentence(failure, QStringLiteral("Save failed."), lcFoodSafety()),
                         SnackBar::Tone::danger);
        co_return;
    }
    SnackBar::showOn(this, m_formId ? QStringLiteral("Form saved") : QStringLiteral("Form created"));
    emit finished();
}

}  // namespace brelvo
