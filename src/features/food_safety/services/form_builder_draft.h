#pragma once

// What the form builder holds while a manager edits: the sections and their fields in memory,
// changed by the page's operations and written only on Save; and the controller behind the page,
// which opens the form, keeps the page's state and saves. Widget-free: the page renders `view()`
// and answers through `FormBuilderScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "features/food_safety/model/food_safety_form.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// One section while it is edited. Its help text and optional flag are not shown but carried
// through, so a template's optional section stays optional once saved.
struct DraftSection {
    QString id;
    QString title;
    std::optional<QString> helpText{};
    bool optional = false;
    QList<FormElement> fields{};

    static DraftSection fromSection(const FormSection& section);
    // The trimmed title, "Section" when blank.
    FormSection toSection() const;
    // How the field menus name the section: the trimmed title, "Untitled section" when blank.
    QString menuTitle() const;
};

class FormDraft {
public:
    QList<DraftSection> sections;

    void addSection(const QString& id);
    void deleteSection(int s);
    void moveSectionUp(int s);
    void moveSectionDown(int s);
    void addElement(int s, const FormElement& field);
    void deleteField(int s, int i);
    // Up past a section's first field: to the end of the section before.
    void moveElementUp(int s, int i);
    // Down past a section's last field: to the start of the section after.
    void moveElementDown(int s, int i);
    // To the end of section t; nothing for the field's own section or one that is not there.
    void moveFieldToSection(int s, int i, int t);
    void replaceField(int s, int i, const FormElement& field);
    // The fields shown on an answer of `fieldId` follow that answer's option renamed old → new.
    void repointConditions(const QString& fieldId, const QHash<QString, QString>& changed);

    bool mayMoveUp(int s, int i) const { return !(s == 0 && i == 0); }
    bool mayMoveDown(int s, int i) const;
    QList<FormSection> toSections() const;
    QStringList menuTitles() const;

private:
    bool holds(int s, int i) const;
};

// What Save writes, given what the page holds.
struct FormToSave {
    std::optional<FoodSafetyForm> existing;
    QString siteId;
    QString name;          // trimmed, not empty
    QString description;   // trimmed; empty: none
    std::optional<QString> categoryId;
    QList<FormSection> sections;
    std::optional<QString> templateId;
    // A new form's or a template copy's id, taken when the page opened, so Save pressed again
    // after an error finds the form the first press wrote; empty: a fresh one.
    QString newId{};
};
// A new form (fresh 21-character id, or `newId`), a template's copy for the site, or the existing
// form, with the page's name, description, category and sections; a new form or copy is made
// `now`, the existing form keeps the "updatedAt" it was read with; everything else as it was.
FoodSafetyForm formToSave(const FormToSave& page, const QDateTime& now, const Clock& clock);

class ProviderContainer;

// What the controller asks of the page it serves.
class FormBuilderScreenPort {
public:
    virtual ~FormBuilderScreenPort() = default;
    virtual void redraw() = 0;
    // The form opened (a template's or the stored one): its name and description go in their
    // boxes, its sections are in the draft.
    virtual void filled(const QString& name, const QString& description) = 0;
    virtual void showMessage(const QString& text, bool failure) = 0;
    // Saved: the page is done and may be left.
    virtual void saved() = 0;
};

struct FormBuilderView {
    enum class Page { loading, problem, editing };
    Page page = Page::loading;
    QString problem{};
    bool saving = false;
};

class FormBuilderController {
public:
    FormBuilderController(ProviderContainer& container, std::optional<QString> formId,
                          std::optional<QString> templateId, FormBuilderScreenPort& screen);

    FormDraft& draft() { return m_draft; }
    const FormDraft& draft() const { return m_draft; }
    const std::optional<QString>& formId() const { return m_formId; }
    const std::optional<QString>& categoryId() const { return m_categoryId; }
    void setCategoryId(std::optional<QString> id) { m_categoryId = std::move(id); }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& problem() const { return m_problem; }
    FormBuilderView view() const;

    // A new form opens at once, from its template when that is one of the examples; true when
    // a stored form is still to be loaded.
    bool start();
    // After `alive` is cancelled (the page went) nothing more is touched.
    QCoro::Task<void> load(CancellationToken alive);
    // Writes the typed name and description with the draft; a refusal because another device
    // changed the form keeps the edits and says what changed there.
    QCoro::Task<void> save(QString name, QString description, CancellationToken alive);
    // The site's category of that name in any case, else a new one; none when there is no site
    // or the page went before the categories were read.
    QCoro::Task<std::optional<QString>> categoryNamed(QString name, CancellationToken alive);

    // What another device changed of the form since the page read it, and what Save does now.
    static QString changedElsewhereNote(const FoodSafetyForm& opened, const FoodSafetyForm& standing);

private:
    ProviderContainer& m_container;
    std::optional<QString> m_formId;
    std::optional<QString> m_askedTemplate;
    std::optional<QString> m_templateId;   // the template a new form starts from
    FormBuilderScreenPort& m_screen;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_problem;
    std::optional<QString> m_categoryId;
    std::optional<FoodSafetyForm> m_existing;  // as read, or as another device left it when a save was refused
    QString m_newId;                           // a new form's id, from the first Save
    FormDraft m_draft;
};

}  // namespace brelvo
