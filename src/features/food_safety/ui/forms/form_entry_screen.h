#pragma once

// The page on which staff fill one food-safety form as a wizard, a section per step, and file it
// (or correct a filed record). It renders the state of its `FormEntryController` and lends the
// field editors what they need; every decision is the controller's.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/services/form_entry_controller.h"
#include "features/food_safety/ui/form_field_editors.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class Router;

class FormEntryScreen : public QWidget, public FormEntryScreenPort, public FieldEditorHost {
    Q_OBJECT
public:
    using Leading = std::function<QWidget*(QWidget*)>;
    // The router of the view the screen lies in: it closes the screen with the filed record's id
    // and opens the record's page.
    using RouterOf = std::function<Router*()>;

    FormEntryScreen(ProviderContainer& container, FormEntryOpening opening, Leading leading, RouterOf router,
                    QWidget* parent = nullptr);
    ~FormEntryScreen() override;

    FormEntryController& controller() const { return *m_controller; }
    // The back action: true when the page may go now; otherwise the leave question opens.
    bool mayClose();
    // The text of the main button ("Next", "Submit", "Save", "Saving…").
    QString mainButtonText() const;

    // ---- FormEntryScreenPort ----
    void redraw() override;
    void textsChanged() override;
    void showMessage(const FormEntryMessage& message) override;
    void hideMessage() override;
    void close(std::optional<QString> recordId) override;
    void scrollToField(const QString& id) override;
    QCoro::Task<std::optional<QString>> askAmendmentReason(int changedFields) override;

    // ---- FieldEditorHost ----
    ProviderContainer& container() const override { return m_container; }
    const FoodSafetyForm& form() const override { return *m_controller->form(); }
    bool amending() const override { return m_controller->isEditing(); }
    QJsonValue value(const QString& fieldId) const override { return m_controller->answer(fieldId); }
    void setValue(const QString& fieldId, const QJsonValue& value) override;
    bool hasText(const QString& key) const override { return m_controller->hasText(key); }
    QString text(const QString& key) const override { return m_controller->text(key); }
    void ensureText(const QString& key, const QString& initial) override { m_controller->ensureText(key, initial); }
    void editText(const QString& key, const QString& text) override { m_controller->setText(key, text); }
    void ensureRowTexts(const FormElement& field, int row) override { m_controller->ensureRowTexts(field, row); }
    void dropText(const QString& key) override { m_controller->dropText(key); }
    void moveText(const QString& from, const QString& to) override { m_controller->moveText(from, to); }
    QString ensureRecordId() override { return m_controller->ensureRecordId(); }
    bool mediaBusy(const QString& fieldId) const override { return m_mediaBusy.contains(fieldId); }
    void setMediaBusy(const QString& fieldId, bool busy) override;
    void releaseMedia(const QJsonObject& item) override { m_controller->releaseMedia(item); }
    TaskScope& tasks() override { return m_tasks; }
    FieldEditor* shownEditor(const QString& fieldId) const override;
    void showMessage(const QString& text) override { showMessage(FormEntryMessage{.text = text}); }

private:
    // What the step row and the bottom bar are drawn from; each is built again only when it changes.
    struct StepsLook {
        QList<int> looks;  // a `StepNode::Look` per section
        QStringList titles;
        bool operator==(const StepsLook&) const = default;
    };
    struct BarLook {
        bool editing = false;
        bool isLast = false;
        bool saving = false;
        bool voiceBusy = false;
        int step = 0;
        int dictation = 0;  // the `DictationStatus`
        bool operator==(const BarLook&) const = default;
    };

    void render();
    void buildProblem(const FormEntryView& view);
    void buildIntro();
    void buildWizard(const FormEntryView& view);
    void updateWizard(const FormEntryView& view);
    StepsLook stepsLook(const FormEntryView& view) const;
    QWidget* buildStepIndicator(const StepsLook& look);
    QWidget* buildBottomBar(const BarLook& look);
    QString structureOf(const FormEntryView& view) const;
    QCoro::Task<void> confirmLeave();
    QCoro::Task<void> pickRecordDay();
    void leave(std::optional<QString> recordId);
    bool dictationIdle() const;

    ProviderContainer& m_container;
    std::shared_ptr<FormEntryController> m_controller;
    Leading m_leading;
    RouterOf m_routerOf;
    QPointer<Router> m_router;
    ProviderConsumer m_consumer;

    AppBarFrame* m_bar = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_stepHost = nullptr;
    QWidget* m_bottomHost = nullptr;
    std::optional<KeyedLooks<QWidget, StepsLook>> m_steps;
    std::optional<KeyedLooks<QWidget, BarLook>> m_bottomBar;
    QLabel* m_speakHint = nullptr;
    QLabel* m_voiceStrip = nullptr;
    QLineEdit* m_completedBy = nullptr;
    QLabel* m_completedByError = nullptr;
    QPushButton* m_recordDay = nullptr;
    QLabel* m_recordDayText = nullptr;
    QLabel* m_lateTag = nullptr;
    QLabel* m_lateLine = nullptr;
    QPushButton* m_mainButton = nullptr;
    QHash<QString, QPointer<FieldEditor>> m_editors;
    QSet<QString> m_mediaBusy;
    QString m_structure;
    bool m_renderQueued = false;
    bool m_closing = false;
    bool m_asking = false;
    QPointer<QWidget> m_window;

    TaskScope m_tasks;
};

}  // namespace brelvo
