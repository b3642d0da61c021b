#pragma once

// The manager's hand editor of one food-safety form: name, description, category and the
// sections with their fields, all held in memory and written at once on Save; below them the
// recurring reminders that include the form. Opened for a new form, a new form from a starter
// template, or a form of the site.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/services/form_builder_draft.h"
#include "features/food_safety/ui/forms/form_builder_fields.h"

#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class FormSchedulesSection;

class FormBuilderScreen : public QWidget, private FormBuilderScreenPort {
    Q_OBJECT
public:
    static inline const QString newCategoryValue = QStringLiteral("__new_category__");

    FormBuilderScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                      std::optional<QString> formId, std::optional<QString> templateId, QWidget* parent = nullptr);

    bool loading() const { return m_builder.isLoading(); }
    bool saving() const { return m_builder.isSaving(); }
    const FormDraft& draft() const { return m_builder.draft(); }
    std::optional<QString> categoryId() const { return m_builder.categoryId(); }
    std::optional<QString> errorText() const { return m_builder.problem(); }
    QLineEdit* nameBox() const { return m_name; }

    // The page's operations, as its cards and tiles call them.
    void addSection();
    void editField(int s, int i);
    void startAdd(int s);
    void promptNewCategory();
    void save();

signals:
    // Saved: the page is done and may be left.
    void finished();

private:
    struct CardState {
        bool expanded = true;
        std::shared_ptr<PendingElement> pending;
    };
    // What a section's card is built from; a card whose look is unchanged keeps its widgets.
    struct SectionLook {
        QString id;
        QString title;
        int index = 0;
        int count = 0;
        bool expanded = true;
        const PendingElement* pending = nullptr;
        QList<FormElement> fields;
        QList<std::pair<bool, bool>> moves;  // a field's "Move up" and "Move down"
        bool operator==(const SectionLook&) const = default;
    };

    // FormBuilderScreenPort
    void redraw() override { showState(); }
    void filled(const QString& name, const QString& description) override;
    void showMessage(const QString& text, bool failure) override;
    void saved() override { emit finished(); }

    QCoro::Task<void> runEditField(int s, int i);
    QCoro::Task<void> runPromptNewCategory();
    void showState();
    void rebuildSections();
    void refillCategories();
    void setupSave();
    void setupDetails(QVBoxLayout* column);
    void setupSections(QVBoxLayout* column);
    QWidget* sectionCard(const SectionLook& look);
    void tileChoice(int s, int i, const QString& value);
    void confirmAdd(int s);
    void cancelAdd(int s);
    void chooseCategory(const std::optional<QString>& id);

    ProviderContainer& m_container;
    FormBuilderController m_builder;
    FormDraft& m_draft;  // the controller's
    QHash<QString, CardState> m_cards;

    AppBarFrame* m_bar = nullptr;
    QWidget* m_saveAction = nullptr;
    QWidget* m_savingRing = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_noSections = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, SectionLook>> m_sections;  // by section id
    QVBoxLayout* m_schedulesSlot = nullptr;
    FormSchedulesSection* m_schedules = nullptr;
    std::shared_ptr<void> m_suppliersHeld;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
