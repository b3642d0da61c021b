#pragma once

// The state of one form entry screen and every action behind its buttons: which form and answers
// it opens with, moving between steps, missing answers, filing, drafts kept one save at a time,
// corrections with their reason, voice fill and the head start. Widget-free: the screen renders
// `view()` and the texts, and answers what the controller asks through `FormEntryScreenPort`.
//
// Storing is never cancelled because the screen went: each running action holds the controller
// (shared ownership) until it ends, and only talks to the screen while it is still attached.

#include "base/async/cancellation_token.h"
#include "base/async/serial_queue.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// What the route hands the screen.
struct FormEntryOpening {
    QString formId;
    std::optional<QString> copyFrom{};
    std::optional<FormEntry> entry{};   // a filed record to correct
    std::optional<QString> linkEntry{};
    QJsonObject prefill{};
    bool voice = false;

    static FormEntryOpening fromArguments(const QVariantMap& arguments);
};

// Required answers still empty before filing.
struct FormEntryGaps {
    bool completedByMissing = false;
    QMap<int, QList<FormElement>> bySection;   // section index to its empty required fields

    int count() const;
    bool isEmpty() const { return count() == 0; }
    QStringList ids() const;   // "$completedBy" first when missing
};

struct FormEntryMessage {
    enum class Tone { standard, success };
    QString text;
    Tone tone = Tone::standard;
    std::chrono::milliseconds shownFor{4000};
    bool keptUntilDismissed = false;
    QString actionLabel{};
    std::function<void()> action{};
    std::optional<QString> openRecordId{};   // the action opens this record's page
};

// What the controller asks of the screen it is attached to.
class FormEntryScreenPort {
public:
    virtual ~FormEntryScreenPort() = default;
    virtual void redraw() = 0;
    // Texts of editors changed by the controller (voice, copy last entry, a removed row).
    virtual void textsChanged() = 0;
    virtual void showMessage(const FormEntryMessage& message) = 0;
    virtual void hideMessage() = 0;
    // Leaves the screen, handing the filed record's id to whoever opened it.
    virtual void close(std::optional<QString> recordId) = 0;
    virtual void scrollToField(const QString& id) = 0;
    // The reason of a correction; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askAmendmentReason(int changedFields) = 0;
};

struct FormEntryView {
    enum class Page { loading, problem, intro, wizard };
    Page page = Page::loading;
    QString title;
    // The open problem.
    std::exception_ptr error{};
    std::optional<QString> problemMessage{};
    bool canRetry = false;
    // The wizard.
    bool editing = false;
    int step = 0;
    int sectionCount = 0;
    bool isLast = false;
    bool saving = false;
    bool voiceBusy = false;
    bool headStartBusy = false;
    bool showMissing = false;
    QSet<QString> missingIds{};
    QSet<int> gapSections{};
    bool recordDayShown = false;
    QString recordDayLabel{};
    bool late = false;
};

class FormEntryController : public std::enable_shared_from_this<FormEntryController> {
public:
    static inline const QString completedByKey = QStringLiteral("$completedBy");

    static std::shared_ptr<FormEntryController> make(ProviderContainer& container, FormEntryOpening opening);
    FormEntryController(ProviderContainer& container, FormEntryOpening opening);

    void attach(FormEntryScreenPort* screen) { m_screen = screen; }
    // The screen went: nothing more is shown; storing that runs goes on.
    void detach() { m_screen = nullptr; }
    bool isShown() const { return m_screen != nullptr; }

    // ---- opening ----

    // Finds the form and sets the screen up; a failure shows the open problem.
    QCoro::Task<void> open();
    // "Try again" of the open problem: the forms list again, or the set-up again.
    QCoro::Task<void> retry();

    FormEntryView view() const;
    const std::optional<FoodSafetyForm>& form() const { return m_form; }
    const FormEntryOpening& opening() const { return m_opening; }
    bool isEditing() const { return m_opening.entry.has_value(); }
    bool isLoading() const { return m_loading; }

    // ---- answers and editors ----

    const QJsonObject& values() const { return m_values; }
    QJsonValue answer(const QString& fieldId) const { return m_values.value(fieldId); }
    // Stores an editor's answer (choices, dates, rows, links, media maps).
    void setAnswer(const QString& fieldId, const QJsonValue& value);
    // The text of the editor under a field key (a field id, a row key, or "$completedBy").
    QString text(const QString& key) const;
    bool hasText(const QString& key) const { return m_texts.contains(key); }
    // A typed change: arms the leave guard and follows the missing marks.
    void setText(const QString& key, const QString& text);
    // Made when missing, with the initial text; an existing one keeps its text.
    void ensureText(const QString& key, const QString& initial);
    // The texts of a row's text, number and temperature sub-fields, from the row's answers.
    void ensureRowTexts(const FormElement& field, int row);
    void dropText(const QString& key) { m_texts.remove(key); }
    void moveText(const QString& from, const QString& to);
    QJsonObject valuesWithTexts() const;
    void syncTextsToValues();
    // Answers that replace those fields' answers (voice, head start), editors following.
    void mergeValues(const QJsonObject& values);

    // ---- files of the record ----

    // The record's id (its media folder), made now when there is none yet.
    QString ensureRecordId();
    const std::optional<QString>& recordId() const { return m_draftId; }
    // A media map an answer no longer holds whose files its editor left alone (uploaded, held
    // by the corrected record, or another record's). Its files go once the record is saved not
    // holding it; "Discard" keeps them; another record's files are never deleted here.
    void releaseMedia(const QJsonObject& released);
    const QList<QJsonObject>& mediaToDeleteOnSave() const { return m_releasedUploaded; }

    // ---- steps and missing answers ----

    int step() const { return m_step; }
    void next();
    void back();
    void goToStep(int index);
    FormEntryGaps gaps() const;
    bool canFillHere(const FormElement& field) const;
    static QString joinSteps(const QList<int>& indexes);
    // The fields of the current step that their conditions show.
    QList<FormElement> visibleElements() const;
    bool showSpeakHint(bool dictationIdle) const;
    void closeIntro();

    // ---- record day ----

    QDate recordDay() const { return m_recordDay; }
    void setRecordDay(const QDate& day);
    QDate earliestRecordDay() const;
    QString dayLabel(const QDate& day) const;
    bool isLate() const;

    // ---- filing and drafts ----

    QCoro::Task<void> submit();
    // True when the draft was stored.
    QCoro::Task<bool> saveDraft(bool announce);
    QCoro::Task<void> autosaveDraft();
    QCoro::Task<void> saveDraftAndClose();
    QCoro::Task<void> discardDraft();
    // Throws the correction's edits away: released uploaded files stay with the filed record.
    void discardCorrection();
    bool isDirty() const;
    static bool deepEquals(const QJsonValue& a, const QJsonValue& b);
    // The back action may leave at once.
    bool mayLeaveAtOnce() const;
    enum class LeaveQuestion { none, discardChanges, finishLater };
    LeaveQuestion leaveQuestion() const;
    EntryCreatedVia createdVia() const;

    // ---- voice and head start ----

    QCoro::Task<void> onVoiceMic();
    // The spoken text turned into answers for this form (after "Done").
    QCoro::Task<void> fillFromSpeech(QString heard);
    QCoro::Task<void> onHeadStart();
    // What the person sees, for the voice fill.
    QJsonObject onScreenValues() const;
    QStringList onScreenFieldIds() const;
    bool voiceBusy() const { return m_voiceBusy; }

    QCoro::Task<void> copyLastEntry();

private:
    QCoro::Task<void> runInit();
    QCoro::Task<void> doInitNew(std::shared_ptr<FormEntryController> self);
    QCoro::Task<void> doInitCorrection();
    void initDefaults();
    void applyLinkPrefill();
    QString statusLabel(const FormEntry& record, const QString& statusId) const;
    int findResumeSection() const;
    std::optional<int> entryRefSectionIndex() const;
    void syncTextsFromValues();
    void stopAtGaps(const FormEntryGaps& gaps);
    QCoro::Task<bool> doSaveDraft(bool announce);
    // A new record (complete) or draft of the answers as they stand.
    FormEntry newRecord(const QString& siteId, bool complete);
    QCoro::Task<void> listNewSuppliers();
    void applyVoiceValues(const QJsonObject& spoken, const std::optional<QString>& spokenName,
                          const std::optional<QString>& reply);
    void refreshMissing();
    void armExitGuard();
    void redraw();
    void message(FormEntryMessage message);
    QDateTime now() const;
    QDate today() const;
    std::optional<QString> currentSite() const;
    void deleteReleasedMedia(const QJsonObject& saved);

    // The container went (its task scope with it): nothing of it may be touched any more.
    bool stopped() const { return m_alive.isCancelled(); }
    bool gone() const { return !m_screen || stopped(); }

    ProviderContainer& m_container;
    FormEntryOpening m_opening;
    CancellationToken m_alive;
    FormEntryScreenPort* m_screen = nullptr;

    std::optional<FoodSafetyForm> m_form;
    bool m_formsFailed = false;
    bool m_formMissing = false;
    bool m_snapshotUnreadable = false;

    int m_step = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_filing = false;   // the submit reached the store: drafts store nothing more
    std::exception_ptr m_initError{};
    std::optional<QString> m_draftId{};
    std::optional<QJsonObject> m_baseline{};
    bool m_discarded = false;
    bool m_draftSaved = false;
    bool m_exitArmed = false;
    bool m_showMissing = false;
    QJsonObject m_values{};
    QHash<QString, QString> m_texts{};
    QDate m_recordDay{};
    bool m_voiceBusy = false;
    bool m_voiceUsed = false;
    bool m_showIntro = false;
    bool m_headStartBusy = false;
    bool m_aiUsed = false;
    std::optional<FormEntry> m_linkedEntry{};
    bool m_hasRecentFailed = false;
    QList<QJsonObject> m_releasedUploaded{};
    SerialQueue m_saveQueue;
};

}  // namespace brelvo
