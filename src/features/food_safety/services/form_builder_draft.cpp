/*
 * Keeps an editable copy of a form's sections, applies index-based edits to it and writes it back
 * as one form on Save. The controller fills the draft either at once in start() from an example or
 * in load() from the stored forms; save() then passes it through toSections() and formToSave() to
 * the form service. The form as last read stays beside the draft, because it decides whether Save
 * updates, copies or creates, and it is what a refused save is compared with. The coroutines hold
 * their results in locals across an await and check `alive` before touching the page again.
 */
#include "features/food_safety/services/form_builder_draft.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/food_safety/services/supplier_checks.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <utility>

namespace brelvo {

DraftSection DraftSection::fromSection(const FormSection& section)
{
    return DraftSection{section.id, section.title, section.helpText, section.optional, section.elements};
}

FormSection DraftSection::toSection() const
{
    // Trimming happens on the way out, so the draft keeps the title exactly as typed while it is
    // being edited.
    const QString trimmed = title.trimmed();
    return FormSection{id, trimmed.isEmpty() ? QStringLiteral("Section") : trimmed, helpText, optional, fields};
}

QString DraftSection::menuTitle() const
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled section") : trimmed;
}

bool FormDraft::holds(int s, int i) const
{
    return s >= 0 && s < sections.size() && i >= 0 && i < sections[s].fields.size();
}

void FormDraft::addSection(const QString& id)
{
    // With its empty title the new section appears in menus as "Untitled section" and, if never
    // named, is saved as "Section".
    sections.append(DraftSection{id, QString()});
}

void FormDraft::deleteSection(int s)
{
    if (s >= 0 && s < sections.size())
        sections.removeAt(s);
}

void FormDraft::moveSectionUp(int s)
{
    if (s > 0 && s < sections.size())
        sections.swapItemsAt(s, s - 1);
}

void FormDraft::moveSectionDown(int s)
{
    if (s >= 0 && s + 1 < sections.size())
        sections.swapItemsAt(s, s + 1);
}

void FormDraft::addElement(int s, const FormElement& field)
{
    if (s >= 0 && s < sections.size())
        sections[s].fields.append(field);
}

void FormDraft::deleteField(int s, int i)
{
    if (holds(s, i))
        sections[s].fields.removeAt(i);
}

void FormDraft::moveElementUp(int s, int i)
{
    if (!holds(s, i))
        return;
    // When i is 0 the field crosses the boundary: field 0 of section 1 becomes the last field of
    // section 0. The first field of the first section stays where it is.
    if (i > 0)
        sections[s].fields.swapItemsAt(i, i - 1);
    else if (s > 0)
        sections[s - 1].fields.append(sections[s].fields.takeFirst());
}

void FormDraft::moveElementDown(int s, int i)
{
    if (!holds(s, i))
        return;
    // The reference remains valid while the next section is changed below, since only that
    // section's own field list grows, not `sections` itself.
    QList<FormElement>& fields = sections[s].fields;
    if (i + 1 < fields.size())
        fields.swapItemsAt(i, i + 1);
    else if (s + 1 < sections.size())
        sections[s + 1].fields.prepend(fields.takeLast());
}

void FormDraft::moveFieldToSection(int s, int i, int t)
{
    // Without the t == s test, a move to the field's own section would send it to that section's
    // end.
    if (!holds(s, i) || t == s || t < 0 || t >= sections.size())
        return;
    sections[t].fields.append(sections[s].fields.takeAt(i));
}

void FormDraft::replaceField(int s, int i, const FormElement& field)
{
    if (holds(s, i))
        sections[s].fields[i] = field;
}

void FormDraft::repointConditions(const QString& fieldId, const QHash<QString, QString>& changed)
{
    if (changed.isEmpty())
        return;
    // Conditions can point across sections, so the whole draft is searched. Each field is looked
    // up once against the old names, which lets two options swap: with A → B and B → A, a field
    // waiting for A ends on B and is not turned back.
    for (DraftSection& section : sections)
        for (FormElement& field : section.fields)
            if (field.conditionFieldId == fieldId && field.conditionValue && changed.contains(*field.conditionValue))
                field = field.copyWith({.conditionValue = changed.value(*field.conditionValue)});
}

bool FormDraft::mayMoveDown(int s, int i) const
{
    // Only the last field of the last section has nowhere to go; a last field elsewhere can still
    // cross into the next section. The indexes must be those of an existing field.
    return !(s == sections.size() - 1 && i == sections[s].fields.size() - 1);
}

QList<FormSection> FormDraft::toSections() const
{
    QList<FormSection> written;
    for (const DraftSection& section : sections)
        written.append(section.toSection());
    return written;
}

QStringList FormDraft::menuTitles() const
{
    QStringList titles;
    for (const DraftSection& section : sections)
        titles.append(section.menuTitle());
    return titles;
}

// Picks the base form from `existing`: none gives a new form, one without a siteId is cloned for
// the site, and one with a siteId is edited in place. The page's values are then laid over
// whichever base was chosen, so fields the page does not hold come from that base.
FoodSafetyForm formToSave(const FormToSave& page, const QDateTime& now, const Clock& clock)
{
    FoodSafetyForm form;
    if (!page.existing) {
        form.id = nanoid();
        form.siteId = page.siteId;
        form.name = page.name;
        form.sections = page.sections;
        form.isActive = true;
        form.createdAt = now;
        form.categoryId = page.categoryId;
        form.examplesSourceId = page.templateId;
    } else if (!page.existing->siteId) {
        form = FoodSafetyFormClone::cloneForSite(*page.existing, page.siteId, clock);
    } else {
        form = *page.existing;
    }
    // A form that already belongs to a site must keep its id, or the save would address a
    // different form; newId therefore applies to new forms and copies alone.
    if (!page.newId.isEmpty() && !(page.existing && page.existing->siteId))
        form.id = page.newId;
    form.name = page.name;
    // A cleared description box is stored as no description, not as an empty text.
    form.description = page.description.isEmpty() ? std::nullopt : std::optional(page.description);
    form.categoryId = page.categoryId;
    form.sections = page.sections;
    // A stored form keeps the version read, which its save lands over; a new one has none.
    if (!(page.existing && page.existing->siteId))
        form.updatedAt = now;
    return form;
}

// ---- the page's controller ----

FormBuilderController::FormBuilderController(ProviderContainer& container, std::optional<QString> formId,
                                             std::optional<QString> templateId, FormBuilderScreenPort& screen)
    : m_container(container), m_formId(std::move(formId)), m_askedTemplate(std::move(templateId)), m_screen(screen)
{
}

FormBuilderView FormBuilderController::view() const
{
    // Loading is tested before the problem, so a page still waiting for its form shows neither an
    // error nor an editor.
    if (m_loading)
        return {.page = FormBuilderView::Page::loading, .saving = m_saving};
    if (m_problem)
        return {.page = FormBuilderView::Page::problem, .problem = *m_problem, .saving = m_saving};
    return {.page = FormBuilderView::Page::editing, .saving = m_saving};
}

bool FormBuilderController::start()
{
    // A form id takes precedence over a template. m_loading stays true on this path until load()
    // clears it.
    if (m_formId)
        return true;
    // An id matching no example leaves the draft empty and m_templateId unset, so the page opens
    // as a blank new form and is saved as one.
    if (m_askedTemplate)
        for (const FoodSafetyForm& example : ExampleForms::all())
            if (example.id == *m_askedTemplate) {
                for (const FormSection& section : example.sections)
                    m_draft.sections.append(DraftSection::fromSection(section));
                m_templateId = m_askedTemplate;
                m_screen.filled(example.name, example.description.value_or(QString()));
                break;
            }
    m_loading = false;
    return false;
}

QCoro::Task<void> FormBuilderController::load(CancellationToken alive)
{
    // The controller may be gone once the await below resumes, so the container and the id are
    // taken into locals first, and the outcome is kept in locals until `alive` has been checked.
    ProviderContainer& container = m_container;
    const QString formId = m_formId.value_or(QString());
    std::optional<QString> problem;
    std::optional<FoodSafetyForm> found;
    try {
        const QList<FoodSafetyForm> forms = co_await settledValue(container, formsProvider);
        for (const FoodSafetyForm& form : forms)
            if (form.id == formId) {
                found = form;
                break;
            }
        if (!found)
            problem = QStringLiteral("Form not found.");
    } catch (...) {
        problem = staffSentence(std::current_exception(), QStringLiteral("Couldn't load the form."), lcFoodSafety());
    }
    if (!alive)
        co_return;
    m_loading = false;
    m_problem = problem;
    if (found) {
        m_existing = found;
        m_categoryId = found->categoryId;
        // Sections are appended, not replaced, so the draft must still be empty when a form is
        // loaded.
        for (const FormSection& section : found->sections)
            m_draft.sections.append(DraftSection::fromSection(section));
        m_screen.filled(found->name, found->description.value_or(QString()));
    }
    m_screen.redraw();
}

QCoro::Task<void> FormBuilderController::save(QString name, QString description, CancellationToken alive)
{
    // A second press during a save is ignored, and so is a press while there is no opened form to
    // write.
    if (m_saving || m_loading || m_problem)
        co_return;
    name = name.trimmed();
    if (name.isEmpty()) {
        m_screen.showMessage(QStringLiteral("Form name is required"), false);
        co_return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    m_saving = true;
    m_screen.redraw();
    // The id is made on the first press and kept, so a retry after an error writes to the same id
    // instead of adding a second form. For a form that already has a site it is made too, but
    // formToSave() ignores it.
    if (m_newId.isEmpty())
        m_newId = m_templateId || (m_existing && !m_existing->siteId) ? idGen14() : nanoid();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    std::optional<FoodSafetyForm> standing;
    // Building the form is inside the try as well as the write, so a throw from either one reaches
    // the code below that clears m_saving and the page does not stay locked.
    try {
        const QDateTime now = container.read(clockProvider).now();
        QList<FormSection> sections = m_draft.toSections();
        sections = SupplierChecks::withSupplierNames(sections, container.read(formSupplierListProvider).loadedNames());
        const FoodSafetyForm form = formToSave({.existing = m_existing,
                                                .siteId = *siteId,
                                                .name = name,
                                                .description = description.trimmed(),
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
    // Leaving the page does not undo the save, which has finished by now; only its outcome goes
    // unreported.
    if (!alive)
        co_return;
    m_saving = false;
    m_screen.redraw();
    // The old m_existing is compared before it is replaced. A new form has none, so `standing` is
    // compared with itself and no changes are listed.
    if (standing) {
        // The page keeps its edits and builds on what now stands, so the next Save is a choice
        // made knowing of the other change.
        const QString text = failureAfterLead(QStringLiteral("Save failed: "), failure)
                             + changedElsewhereNote(m_existing.value_or(*standing), *standing);
        // From here formToSave() builds on this form, and when it belongs to a site the next Save
        // carries its "updatedAt" instead of the outdated one that was refused.
        m_existing = standing;
        m_screen.showMessage(text, true);
        co_return;
    }
    if (failure) {
        m_screen.showMessage(failureAfterLead(QStringLiteral("Save failed: "), failure), true);
        co_return;
    }
    m_screen.showMessage(m_formId ? QStringLiteral("Form saved") : QStringLiteral("Form created"), false);
    m_screen.saved();
}

// Failures are not caught here: a throw while reading or saving the categories reaches the caller.
QCoro::Task<std::optional<QString>> FormBuilderController::categoryNamed(QString name, CancellationToken alive)
{
    ProviderContainer& container = m_container;
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return std::nullopt;
    const QList<FormCategory> categories = co_await settledValue(container, formCategoriesProvider);
    if (!alive)
        co_return std::nullopt;
    // Case is ignored but spaces are not: "Cleaning" finds "cleaning", while "Cleaning " would
    // become a new category. The first match wins.
    for (const FormCategory& category : categories)
        if (category.name.toLower() == name.toLower())
            co_return category.id;
    const QDateTime now = container.read(clockProvider).now();
    const FormCategory made{.id = nanoid(), .siteId = *siteId, .name = name, .createdAt = now, .updatedAt = now};
    co_await container.read(formServiceProvider).saveCategory(made);
    // Runs only once the category is stored, so the next read of the list includes it. `alive` is
    // not checked after that save, so the caller gets the id even if the page has gone and must
    // check for itself.
    container.invalidate(formCategoriesProvider);
    co_return made.id;
}

// Compares the form as opened with the form now stored; the page's unsaved edits play no part.
QString FormBuilderController::changedElsewhereNote(const FoodSafetyForm& opened, const FoodSafetyForm& standing)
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
        // The last part is taken off so that "and" can precede it: name, category and sections
        // give "its name, its category and its sections or fields". A single part stands alone,
        // and with no parts the note is just the closing sentence.
        const QString last = parts.takeLast();
        note = QStringLiteral(" Changed there: ")
               + (parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last)
               + QLatin1Char('.');
    }
    return note + QStringLiteral(" Save again to put your edits over it.");
}

}  // namespace brelvo
