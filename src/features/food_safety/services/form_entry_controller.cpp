/*
 * Drives one form entry from opening to filing: it finds the form, seeds the answers, walks the
 * steps, stores drafts and files the record. Answers live in m_values and typed editor contents in
 * m_texts; valuesWithTexts lays the texts over the answers, and the texts must be synced before a
 * record is built from m_values. open leads through runInit to a new record or a correction, and
 * view turns the state into what the screen draws. Draft saves and the discard share m_saveQueue,
 * which submit drains before it builds the record. Coroutines check gone() or stopped() after
 * awaiting, before they go on.
 */
#include "features/food_safety/services/form_entry_controller.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "base/di/settled.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "features/ai/services/dictation_controller.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/form_answers.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/form_supplier_list.h"
#include "features/food_safety/services/status_rules.h"
#include "features/food_safety/services/voice_fill.h"
#include "features/food_safety/services/voice_merge.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace brelvo {

namespace {

// Indexed by month() - 1, so March (3) reads element 2. The names stay English whatever the
// locale.
const QStringList kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// These are the types whose editor contents live in m_texts; other types write their answer
// straight to m_values.
bool isTextType(FieldType type)
{
    return type == FieldType::text || type == FieldType::number || type == FieldType::temperature;
}

bool isNumberType(FieldType type)
{
    return type == FieldType::number || type == FieldType::temperature;
}

bool isMediaOrNote(FieldType type)
{
    return type == FieldType::image || type == FieldType::signature || type == FieldType::attachment ||
           type == FieldType::info;
}

// Booleans read as "true" or "false" and the number 4.0 as "4". Null, arrays and objects all give
// an empty text, so a list or a media answer never shows up in a text editor.
QString textOf(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

// Turns editor text back into the kind of answer the field stores: number and temperature fields
// go through numberAnswer, plain text stays a string.
QJsonValue typedAnswer(FieldType type, const QString& text)
{
    return isNumberType(type) ? FormAnswers::numberAnswer(text) : QJsonValue(text);
}

// Zero and false are real answers and do not count as blank; a string of spaces and an empty list
// do. isDirty relies on this to treat null and "" as the same answer.
bool isBlank(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (value.isString())
        return value.toString().trimmed().isEmpty();
    if (value.isArray())
        return value.toArray().isEmpty();
    return false;
}

QList<QJsonObject> rowsOf(const QJsonValue& value)
{
    QList<QJsonObject> rows;
    // Entries that are not objects are dropped, and a value that is not an array gives no rows at
    // all.
    for (const QJsonValue& row : value.toArray())
        if (row.isObject())
            rows.append(row.toObject());
    return rows;
}

QJsonArray arrayOf(const QList<QJsonObject>& rows)
{
    QJsonArray array;
    for (const QJsonObject& row : rows)
        array.append(row);
    return array;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString errorTextOf(std::exception_ptr error)
{
    return ErrorLogger::errorText(error);
}


}  // namespace

FormEntryOpening FormEntryOpening::fromArguments(const QVariantMap& arguments)
{
    FormEntryOpening opening;
    opening.formId = arguments.value(QStringLiteral("formId")).toString();
    opening.voice = arguments.value(QStringLiteral("voice")).toBool();
    // The contains checks keep "not passed" apart from "passed but empty": an absent argument
    // leaves the optional unset.
    if (arguments.contains(QStringLiteral("copyFrom")))
        opening.copyFrom = arguments.value(QStringLiteral("copyFrom")).toString();
    if (arguments.contains(QStringLiteral("linkEntry")))
        opening.linkEntry = arguments.value(QStringLiteral("linkEntry")).toString();
    if (arguments.contains(QStringLiteral("prefill")))
        opening.prefill = QJsonObject::fromVariantMap(arguments.value(QStringLiteral("prefill")).toMap());
    const QVariant entry = arguments.value(QStringLiteral("entry"));
    // An argument of another type leaves entry unset, and the opening is then handled as a new
    // record instead of a correction.
    if (entry.canConvert<FormEntry>())
        opening.entry = entry.value<FormEntry>();
    return opening;
}

int FormEntryGaps::count() const
{
    // The completed-by name counts as one gap beside the fields: two fields in one section, one in
    // another and no name give 4.
    int total = completedByMissing ? 1 : 0;
    for (const QList<FormElement>& fields : bySection)
        total += static_cast<int>(fields.size());
    return total;
}

QStringList FormEntryGaps::ids() const
{
    QStringList ids;
    if (completedByMissing)
        ids.append(FormEntryController::completedByKey);
    // Ids follow the section order, with the completed-by key first when the name is missing.
    for (const QList<FormElement>& fields : bySection)
        for (const FormElement& field : fields)
            ids.append(field.id);
    return ids;
}

// The controller has to be owned by a shared_ptr, because its coroutines call shared_from_this to
// stay alive while they are suspended.
std::shared_ptr<FormEntryController> FormEntryController::make(ProviderContainer& container, FormEntryOpening opening)
{
    return std::make_shared<FormEntryController>(container, std::move(opening));
}

FormEntryController::FormEntryController(ProviderContainer& container, FormEntryOpening opening)
    : m_container(container), m_opening(std::move(opening)), m_alive(container.read(appTasksProvider).token())
{
    // A new record covers today until a draft or the user sets another day.
    m_recordDay = today();
}

QDateTime FormEntryController::now() const
{
    return m_container.read(clockProvider).now();
}

QDate FormEntryController::today() const
{
    return now().date();
}

// Read afresh at each save, so a change of site counts from the next save on. No value means that
// nothing can be stored.
std::optional<QString> FormEntryController::currentSite() const
{
    return m_container.read(currentSiteIdProvider);
}

// Does nothing once the screen has gone, so callers may use it after an await without their own
// check.
void FormEntryController::redraw()
{
    if (!gone())
        m_screen->redraw();
}

void FormEntryController::message(FormEntryMessage shown)
{
    if (!gone())
        m_screen->showMessage(shown);
}

// ---- opening ----

QCoro::Task<void> FormEntryController::open()
{
    // Holds the controller alive for the whole coroutine, even if the screen drops its own
    // reference during an await.
    auto self = shared_from_this();
    // Cleared first so that a retry does not go on showing the problem of the previous attempt.
    m_formsFailed = m_formMissing = m_snapshotUnreadable = false;
    m_initError = nullptr;
    // A record that carries its own copy of the form is corrected against that copy, not against
    // the form as it reads today. A record without a copy falls through to the current list of
    // forms, looked up by formId.
    if (m_opening.entry && m_opening.entry->formSnapshot) {
        try {
            m_form = FoodSafetyForm::fromJson(*m_opening.entry->formSnapshot, m_container.read(clockProvider).timeZone());
        } catch (...) {
            qCWarning(lcFoodSafety).noquote() << QStringLiteral("Record ") + m_opening.entry->id +
                                                     QStringLiteral(": its copy of the form could not be read: ") +
                                                     errorTextOf(std::current_exception());
            m_container.read(errorLoggerProvider).logError(std::current_exception());
            // This ends the opening without trying the current form instead. view offers no retry
            // here, since reading the same copy again would give the same result.
            m_snapshotUnreadable = true;
            m_initError = std::current_exception();
            m_loading = false;
            redraw();
            co_return;
        }
    } else {
        try {
            const QList<FoodSafetyForm> forms = co_await settledValue(m_container, formsProvider);
            if (gone())
                co_return;
            const auto found = std::find_if(forms.begin(), forms.end(),
                                            [&](const FoodSafetyForm& form) { return form.id == m_opening.formId; });
            // A form that is not in the list is a state of its own, with a plain message and no
            // retry, unlike a list that failed to load.
            if (found == forms.end()) {
                m_formMissing = true;
                m_loading = false;
                redraw();
                co_return;
            }
            m_form = *found;
        } catch (...) {
            if (gone())
                co_return;
            // Marks the list itself as failed, which makes view offer a retry and makes retry
            // fetch the list again.
            m_formsFailed = true;
            m_initError = std::current_exception();
            m_loading = false;
            redraw();
            co_return;
        }
    }
    // Lets the screen show the form's name as its title while the answers are still being set up.
    redraw();
    co_await runInit();
}

QCoro::Task<void> FormEntryController::retry()
{
    auto self = shared_from_this();
    // Two kinds of retry: without a form the cached list is invalidated and the opening starts
    // over; with a form in hand only the set-up of the answers runs again.
    if (!m_form || m_formsFailed) {
        m_loading = true;
        redraw();
        m_container.invalidate(formsProvider);
        co_await open();
        co_return;
    }
    m_initError = nullptr;
    m_loading = true;
    redraw();
    co_await runInit();
}

QCoro::Task<void> FormEntryController::runInit()
{
    auto self = shared_from_this();
    // Exceptions from either set-up path end here. They are logged and kept in m_initError, which
    // view shows as a problem page with a retry.
    try {
        if (m_opening.entry)
            co_await doInitCorrection();
        else
            co_await doInitNew(self);
    } catch (...) {
        // When work is being stopped the failure is neither logged nor shown.
        if (stopped())
            co_return;
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("Form \"") + m_form->name + QStringLiteral("\" (") +
                                                 m_form->id + QStringLiteral(") could not be set up: ") +
                                                 errorTextOf(failure);
        m_container.read(errorLoggerProvider).logError(failure);
        if (!gone()) {
            m_initError = failure;
            m_loading = false;
            redraw();
        }
    }
}

QCoro::Task<void> FormEntryController::doInitNew(std::shared_ptr<FormEntryController> self)
{
    // Answers are layered from several sources, and the order decides which wins: a stored draft
    // or, without one, the copied record; then the prefill on top; then link answers and defaults
    // for whatever is still unset.
    FormService& service = m_container.read(formServiceProvider);
    const FoodSafetyForm& form = *m_form;
    const bool linked = m_opening.linkEntry && !m_opening.linkEntry->isEmpty();
    if (linked) {
        // Loaded before the defaults are set, because applyLinkPrefill reads the failed checks of
        // this record.
        m_linkedEntry = co_await settledValue(m_container, entryByIdProvider(*m_opening.linkEntry));
        if (gone())
            co_return;
    }
    const std::optional<FormEntry> draft = co_await m_container.read(formServiceProvider).getDraftForForm(form.id);
    if (gone())
        co_return;
    // A stored draft takes precedence over copyFrom: the record to copy is not even loaded when a
    // draft exists.
    if (!draft) {
        if (m_opening.copyFrom) {
            const std::optional<FormEntry> copied = co_await settledValue(m_container, entryByIdProvider(*m_opening.copyFrom));
            if (gone())
                co_return;
            if (copied)
                for (auto it = copied->fieldValues.begin(); it != copied->fieldValues.end(); ++it)
                    m_values.insert(it.key(), it.value());
        }
    } else {
        // Taking over the draft's id makes later saves and the filing update the same record
        // instead of creating a second one.
        m_draftId = draft->id;
        for (auto it = draft->fieldValues.begin(); it != draft->fieldValues.end(); ++it)
            m_values.insert(it.key(), it.value());
        m_texts.insert(completedByKey, draft->verifiedBy);
        // The moment is converted to the clock's time zone before the date is taken. Otherwise a
        // draft for shortly after midnight could land on the neighbouring day.
        m_recordDay = draft->coveredAt().toTimeZone(m_container.read(clockProvider).timeZone()).date();
    }
    // The prefill overwrites draft and copied answers under the same key.
    for (auto it = m_opening.prefill.begin(); it != m_opening.prefill.end(); ++it)
        m_values.insert(it.key(), it.value());
    // The signed-in person's name is a fallback only; a name kept in the draft stays.
    if (text(completedByKey).trimmed().isEmpty())
        m_texts.insert(completedByKey, service.currentActorName());
    // Has to follow the layers above, as it creates the editor texts from the answers present at
    // this point and does not overwrite them later.
    initDefaults();

    m_step = 0;
    // A draft resumes at the first section that does not pass yet. A new record that was not
    // opened from a link starts at the section with the record reference when there are recent
    // failed records to refer to, otherwise at the first section.
    if (draft) {
        m_step = findResumeSection();
    } else if (!linked) {
        if (const std::optional<int> section = entryRefSectionIndex()) {
            try {
                const QList<LinkableFailedEntry> failed = co_await settledValue(m_container, recentFailedEntriesProvider);
                if (gone())
                    co_return;
                m_hasRecentFailed = !failed.isEmpty();
                if (!failed.isEmpty())
                    m_step = *section;
            } catch (const std::exception& error) {
                // Choosing the starting step is a convenience, so a failure to read the recent
                // records is logged for debugging and the form still opens at its first section.
                if (gone())
                    co_return;
                qCDebug(lcFoodSafety).noquote() << QStringLiteral("recentFailedEntries failed: ") << error.what();
            }
        }
    }
    // The introduction appears for a fresh review form only; a draft, a copied record or a start
    // by voice goes straight to the steps.
    m_showIntro = ExampleForms::isReviewForm(form.examplesSourceId) && !draft && !m_opening.copyFrom && !m_opening.voice;
    // For a draft the baseline is what was stored, so prefilled answers that differ from it count
    // as unsaved. For a new record it is empty, which makes copied, prefilled and non-blank
    // default answers count as changes.
    m_baseline = draft ? draft->fieldValues : QJsonObject{};
    m_loading = false;
    redraw();
    if (draft) {
        const QString name = draft->submittedByName.trimmed();
        // The name is given only when another person stored the draft and that name is not blank;
        // otherwise the wording speaks to the user.
        const bool someoneElse = draft->submittedByUserId != service.currentActorId() && !name.isEmpty();
        message({.text = someoneElse ? QStringLiteral("Picked up where ") + name + QStringLiteral(" left off.")
                                     : QStringLiteral("Picked up where you left off.")});
    }
    // Comes last, because a spoken answer needs the form, the answers and the current step to be
    // in place.
    if (m_opening.voice && !gone())
        co_await onVoiceMic();
}

QCoro::Task<void> FormEntryController::doInitCorrection()
{
    const FormEntry& entry = *m_opening.entry;
    // The correction keeps the record's own id, which releaseMedia also uses to tell which files
    // belong to it.
    m_draftId = entry.id;
    for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
        m_values.insert(it.key(), it.value());
    m_texts.insert(completedByKey, entry.verifiedBy);
    initDefaults();
    // Taken after initDefaults, unlike for a new record, so that defaults filled in on opening do
    // not count as changes made by the user.
    m_baseline = valuesWithTexts();
    const FormEntryGaps found = gaps();
    m_step = 0;
    // A record with gaps opens on the first section that has one, with the gaps marked. A missing
    // completed-by name alone does not change the step or turn the marks on.
    if (!found.bySection.isEmpty()) {
        m_showMissing = true;
        m_step = found.bySection.firstKey();
    }
    m_loading = false;
    redraw();
    if (!found.bySection.isEmpty() && !gone())
        m_screen->scrollToField(found.bySection.first().first().id);
    // Nothing is awaited in this function, so this co_return is what makes it a coroutine.
    co_return;
}

void FormEntryController::initDefaults()
{
    // Runs first so that an answer taken from the linked record is already set when the defaults
    // look for unset ones.
    applyLinkPrefill();
    for (const FormElement& element : m_form->allElements()) {
        const QJsonValue current = m_values.value(element.id);
        const bool none = current.isNull() || current.isUndefined();
        switch (element.type) {
        case FieldType::text:
        case FieldType::number:
        case FieldType::temperature:
            // An existing text is kept, which lets mergeValues call this again without losing what
            // was typed. A new text shows the answer if there is one and the default if there is
            // none.
            if (!m_texts.contains(element.id)) {
                m_texts.insert(element.id, !none ? textOf(current) : element.defaultValue.value_or(QString()));
                // A number field may hold its default as a string here; valuesWithTexts turns it
                // into a number answer from the text.
                if (none)
                    m_values.insert(element.id, element.defaultValue.value_or(QString()));
            }
            break;
        case FieldType::dropdown:
            // Without a default an explicit null is stored, so the key exists but still counts as
            // unanswered.
            if (none)
                m_values.insert(element.id, element.defaultValue ? QJsonValue(*element.defaultValue) : QJsonValue());
            break;
        case FieldType::multiSelect:
            if (none)
                m_values.insert(element.id, QJsonArray{});
            break;
        case FieldType::yesNo:
        case FieldType::checkbox:
            // Only the default "true" gives true; any other default, or none, gives false.
            if (none)
                m_values.insert(element.id, element.defaultValue == QStringLiteral("true"));
            break;
        case FieldType::repeatableRow: {
            if (none)
                m_values.insert(element.id, QJsonArray{});
            // Rows that already exist, from a draft, a copied record or a merge, need a text for
            // each of their text cells before the editors can show them.
            const int rows = static_cast<int>(m_values.value(element.id).toArray().size());
            for (int row = 0; row < rows; ++row)
                ensureRowTexts(element, row);
            break;
        }
        default:
            break;
        }
    }
}

void FormEntryController::applyLinkPrefill()
{
    if (!m_opening.linkEntry || m_opening.linkEntry->isEmpty())
        return;
    // Null and undefined both count as unset. Each rule below fills only such answers, so a draft
    // or a prefill keeps its own.
    const auto none = [this](const QString& id) {
        const QJsonValue value = m_values.value(id);
        return value.isNull() || value.isUndefined();
    };
    for (const FormElement& element : m_form->allElements()) {
        if (element.type == FieldType::entryRef && none(element.id))
            m_values.insert(element.id, *m_opening.linkEntry);
        if (element.id == QStringLiteral("issue_date") &&
            (element.type == FieldType::datetime || element.type == FieldType::date) && none(element.id)) {
            // Written as clock time without a zone or offset, for example 2025-03-05T14:30:00.000.
            m_values.insert(element.id, now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        }
        if (element.id == QStringLiteral("issue_observed") && element.type == FieldType::text && none(element.id) &&
            m_linkedEntry) {
            QStringList failed;
            // Collects the labels of the failed checks. If none failed, the field stays unset and
            // gets its ordinary default.
            for (auto it = m_linkedEntry->computedStatuses.begin(); it != m_linkedEntry->computedStatuses.end(); ++it)
                if (it.value() == ComputedStatusValue::fail)
                    failed.append(statusLabel(*m_linkedEntry, it.key()));
            if (!failed.isEmpty()) {
                const QDate day = m_linkedEntry->coveredAt().toTimeZone(m_container.read(clockProvider).timeZone()).date();
                // With the failed checks "Fridge" and "Freezer" on a form named "Opening checks"
                // covering 5 March, the text reads "Fridge, Freezer on the Opening checks (5
                // Mar)".
                m_values.insert(element.id, failed.join(QStringLiteral(", ")) + QStringLiteral(" on the ") +
                                                m_linkedEntry->formName + QStringLiteral(" (") +
                                                QString::number(day.day()) + QLatin1Char(' ') +
                                                kShortMonths.at(day.month() - 1) + QLatin1Char(')'));
            }
        }
    }
}

QString FormEntryController::statusLabel(const FormEntry& record, const QString& statusId) const
{
    // Labels come from the record's own copy of the form. Without a copy, with an unreadable one
    // or with an unknown id, the id itself is returned, so a missing label cannot stop the form
    // from opening.
    if (!record.formSnapshot)
        return statusId;
    try {
        const FoodSafetyForm copy = FoodSafetyForm::fromJson(*record.formSnapshot, m_container.read(clockProvider).timeZone());
        for (const ComputedStatusDeclaration& declaration : copy.computedStatusDeclarations)
            if (declaration.id == statusId)
                return declaration.label;
    } catch (...) {
    }
    return statusId;
}

int FormEntryController::findResumeSection() const
{
    const QList<FormSection>& sections = m_form->sections;
    for (int index = 0; index < sections.size(); ++index)
        if (SectionStatusEvaluator::evaluate(sections[index], m_values) != FormStatus::pass)
            return index;
    // Every section passes, so the user starts at the beginning and can look through the answers
    // before submitting.
    return 0;
}

std::optional<int> FormEntryController::entryRefSectionIndex() const
{
    // Returns the first section that holds a record reference, or nothing if the form has no such
    // field.
    const QList<FormSection>& sections = m_form->sections;
    for (int index = 0; index < sections.size(); ++index)
        for (const FormElement& element : sections[index].elements)
            if (element.type == FieldType::entryRef)
                return index;
    return std::nullopt;
}

FormEntryView FormEntryController::view() const
{
    FormEntryView shown;
    shown.editing = isEditing();
    // The order of the checks matters: problems of the opening come first, as there may be no form
    // to describe, then a form still loading, then a failed set-up, and last the steps themselves.
    if (m_snapshotUnreadable || m_formsFailed || m_formMissing) {
        shown.page = FormEntryView::Page::problem;
        shown.title = QStringLiteral("Form");
        // A missing form is explained by its own message, so no exception is passed along with it.
        shown.error = m_formMissing ? nullptr : m_initError;
        if (m_formMissing)
            shown.problemMessage = QStringLiteral("This form isn't available. It may have been deleted or switched off.");
        shown.canRetry = m_formsFailed;
        return shown;
    }
    if (!m_form) {
        shown.title = QStringLiteral("Loading…");
        return shown;
    }
    shown.title = m_form->name;
    // The form itself is known here and only its set-up failed, so the title stays and a retry is
    // offered.
    if (m_initError) {
        shown.page = FormEntryView::Page::problem;
        shown.error = m_initError;
        shown.canRetry = true;
        return shown;
    }
    if (m_loading)
        return shown;
    shown.page = m_showIntro ? FormEntryView::Page::intro : FormEntryView::Page::wizard;
    if (isEditing())
        shown.title = m_showIntro ? m_form->name : QStringLiteral("Edit record");
    shown.step = m_step;
    shown.sectionCount = static_cast<int>(m_form->sections.size());
    shown.isLast = m_step == shown.sectionCount - 1;
    shown.saving = m_saving;
    shown.voiceBusy = m_voiceBusy;
    shown.headStartBusy = m_headStartBusy;
    shown.showMissing = m_showMissing;
    // Gaps are worked out only while they are being marked, as this goes through the whole form on
    // each call.
    if (m_showMissing) {
        const FormEntryGaps found = gaps();
        const QStringList ids = found.ids();
        shown.missingIds = QSet<QString>(ids.begin(), ids.end());
        for (auto it = found.bySection.begin(); it != found.bySection.end(); ++it)
            shown.gapSections.insert(it.key());
    }
    // The day can be chosen for a new record; a correction does not offer it.
    shown.recordDayShown = !isEditing();
    shown.recordDayLabel = dayLabel(m_recordDay);
    shown.late = isLate();
    return shown;
}

// ---- answers and editors ----

void FormEntryController::setAnswer(const QString& fieldId, const QJsonValue& value)
{
    // Does not arm the exit guard as setText does; mayLeaveAtOnce notices the change by comparing
    // the answers with the baseline.
    m_values.insert(fieldId, value);
    refreshMissing();
}

QString FormEntryController::text(const QString& key) const
{
    return m_texts.value(key);
}

void FormEntryController::setText(const QString& key, const QString& typed)
{
    // The contains check is needed because an unknown key also reads as empty. Without it, an
    // empty text for a new key would not be stored, and the key would stay without a text.
    if (m_texts.value(key) == typed && m_texts.contains(key))
        return;
    m_texts.insert(key, typed);
    armExitGuard();
    refreshMissing();
}

void FormEntryController::ensureText(const QString& key, const QString& initial)
{
    // Gives a key its first text and leaves one that is already there, including one the user has
    // emptied.
    if (!m_texts.contains(key))
        m_texts.insert(key, initial);
}

QJsonObject FormEntryController::valuesWithTexts() const
{
    // Works on a copy, so that checks such as gaps and isDirty see what has been typed without
    // changing m_values.
    QJsonObject values = m_values;
    if (!m_form)
        return values;
    for (const FormElement& element : m_form->allElements()) {
        // The text wins over the stored answer: if m_values holds 4 and the editor reads "5", the
        // result is the answer typed from "5".
        if (isTextType(element.type) && m_texts.contains(element.id))
            values.insert(element.id, typedAnswer(element.type, m_texts.value(element.id)));
        if (element.type != FieldType::repeatableRow)
            continue;
        QList<QJsonObject> rows = rowsOf(values.value(element.id));
        for (int row = 0; row < rows.size(); ++row)
            for (const FormElement& sub : element.rowElements.value_or(QList<FormElement>{})) {
                // A cell's text is stored under a key made of field, row number and sub-field, so
                // the key depends on the row's position.
                const QString key = FormAnswers::rowKey(element.id, row, sub.id);
                if (isTextType(sub.type) && m_texts.contains(key))
                    rows[row].insert(sub.id, typedAnswer(sub.type, m_texts.value(key)));
            }
        values.insert(element.id, arrayOf(rows));
    }
    return values;
}

void FormEntryController::syncTextsToValues()
{
    const QJsonObject read = valuesWithTexts();
    // Inserts key by key and removes nothing, so answers under keys that the form does not list
    // are kept.
    for (auto it = read.begin(); it != read.end(); ++it)
        m_values.insert(it.key(), it.value());
}

void FormEntryController::syncTextsFromValues()
{
    bool changed = false;
    // A text that already reads as the answer stays as typed ("4.0" is not rewritten as "4").
    const auto put = [&](const QString& key, FieldType type, const QJsonValue& value) {
        const QString current = m_texts.value(key);
        // The text is left alone if it already stands for the answer or already reads exactly like
        // it. Otherwise it is replaced: "4.0" with the answer 5 becomes "5".
        if (deepEquals(typedAnswer(type, current), value) || current == textOf(value))
            return;
        m_texts.insert(key, textOf(value));
        changed = true;
    };
    for (const FormElement& element : m_form->allElements()) {
        if (m_texts.contains(element.id))
            put(element.id, element.type, m_values.value(element.id));
        if (element.type != FieldType::repeatableRow)
            continue;
        const QJsonArray rows = m_values.value(element.id).toArray();
        for (int row = 0; row < rows.size(); ++row) {
            if (!rows[row].isObject())
                continue;
            // A row that has just arrived has no texts yet; they are created from its answers, so
            // the check below finds them already in step.
            ensureRowTexts(element, row);
            for (const FormElement& sub : element.rowElements.value_or(QList<FormElement>{})) {
                const QString key = FormAnswers::rowKey(element.id, row, sub.id);
                if (m_texts.contains(key))
                    put(key, sub.type, rows[row].toObject().value(sub.id));
            }
        }
    }
    // The editors are told once, after all texts are in place, and only if one of them really
    // changed.
    if (changed) {
        armExitGuard();
        if (!gone())
            m_screen->textsChanged();
    }
}

void FormEntryController::moveText(const QString& from, const QString& to)
{
    // Takes the text away from the old key, so it exists under one key at a time, and replaces
    // what the new key held. If the old key has no text, the new one is left as it is.
    if (m_texts.contains(from))
        m_texts.insert(to, m_texts.take(from));
}

void FormEntryController::ensureRowTexts(const FormElement& field, int row)
{
    const QJsonArray rows = m_values.value(field.id).toArray();
    // A row number past the end or an entry that is not an object has no cells to show.
    if (row >= rows.size() || !rows[row].isObject())
        return;
    const QJsonObject map = rows[row].toObject();
    for (const FormElement& sub : field.rowElements.value_or(QList<FormElement>{}))
        if (isTextType(sub.type))
            ensureText(FormAnswers::rowKey(field.id, row, sub.id), textOf(map.value(sub.id)));
}

void FormEntryController::mergeValues(const QJsonObject& values)
{
    // What was typed reaches the answers first, so the editors' refill below keeps it.
    syncTextsToValues();
    for (auto it = values.begin(); it != values.end(); ++it)
        m_values.insert(it.key(), it.value());
    // Creates texts for rows that came in with the new values. It must precede the sync below,
    // which updates existing texts.
    initDefaults();
    syncTextsFromValues();
}

// ---- files ----

QString FormEntryController::ensureRecordId()
{
    // The id is made on first need and then kept, so drafts, files and the filed record all share
    // it.
    if (!m_draftId)
        m_draftId = newId();
    return *m_draftId;
}

void FormEntryController::releaseMedia(const QJsonObject& released)
{
    if (released.isEmpty() || !m_draftId)
        return;
    // A file is kept for deletion only if it belongs to this record. With the record id "ab", the
    // key "ab/1.jpg" matches and "abc/1.jpg" does not, thanks to the slash. Files of a record
    // whose answers were copied keep their owner's id and are left alone.
    const QString key = released.value(mediaKeys::s3Key).toString();
    const bool ours = (!key.isEmpty() && key.startsWith(*m_draftId + QLatin1Char('/')))
                      || FoodSafetyMediaService::ownLocalFile(*m_draftId, released).has_value();
    // Deletion waits until the record is saved; until then the stored version may still refer to
    // the file.
    if (ours)
        m_releasedUploaded.append(released);
}

void FormEntryController::deleteReleasedMedia(const QJsonObject& saved)
{
    // Gathers the files the saved answers still use. The prefixes "k:" and "p:" keep storage keys
    // and local paths apart within one set.
    QSet<QString> held;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        for (const QJsonObject& item : MediaRef::itemsIn(it.value())) {
            held.insert(QStringLiteral("k:") + item.value(mediaKeys::s3Key).toString());
            held.insert(QStringLiteral("p:") + item.value(mediaKeys::localPath).toString());
        }
    // The list is emptied before the deletions start, so a second call does not ask for the same
    // files again.
    const QList<QJsonObject> released = std::exchange(m_releasedUploaded, {});
    for (const QJsonObject& item : released) {
        const QString key = item.value(mediaKeys::s3Key).toString();
        const QString path = item.value(mediaKeys::localPath).toString();
        // An empty key or path is not looked up: a saved file without a local path puts a bare
        // "p:" in the set, and that would match each released item that lacks a path.
        if ((!key.isEmpty() && held.contains(QStringLiteral("k:") + key)) ||
            (!path.isEmpty() && held.contains(QStringLiteral("p:") + path)))
            continue;
        m_container.read(appTasksProvider)
            .start(m_container.read(foodSafetyMediaServiceProvider).deletePhoto(m_draftId.value_or(QString()), item));
    }
}

void FormEntryController::discardCorrection()
{
    // The correction is dropped and the stored record still refers to these files, so they are
    // forgotten instead of deleted.
    m_releasedUploaded.clear();
}

// ---- steps and missing answers ----

void FormEntryController::next()
{
    // With three sections, steps 0 and 1 move on and step 2 submits. A form without sections gives
    // 0 < -1 and submits at once.
    if (m_step < m_form->sections.size() - 1) {
        ++m_step;
        redraw();
        // Started as an app task and not awaited, so the step changes at once while the save runs
        // behind it.
        m_container.read(appTasksProvider).start(autosaveDraft());
        return;
    }
    m_container.read(appTasksProvider).start(submit());
}

void FormEntryController::back()
{
    if (m_step <= 0)
        return;
    --m_step;
    redraw();
    m_container.read(appTasksProvider).start(autosaveDraft());
}

void FormEntryController::goToStep(int index)
{
    // An index outside the form is ignored, and nothing is redrawn or saved for it.
    if (index < 0 || index >= m_form->sections.size())
        return;
    m_step = index;
    redraw();
    m_container.read(appTasksProvider).start(autosaveDraft());
}

bool FormEntryController::canFillHere(const FormElement& field) const
{
    // A required photo is not reported as a gap, so it does not hold up submitting.
    if (field.type == FieldType::image)
        return false;
    if (field.type == FieldType::entryRef) {
        // A record reference can be demanded only if there is a failed record to pick. A list that
        // is still loading or could not be read counts as having none, so the field does not block
        // the user.
        if (m_hasRecentFailed)
            return true;
        const AsyncValue<QList<LinkableFailedEntry>> failed = m_container.read(recentFailedEntriesProvider);
        const QList<LinkableFailedEntry>* list = failed.valueOrNull();
        return list && !list->isEmpty();
    }
    return true;
}

FormEntryGaps FormEntryController::gaps() const
{
    FormEntryGaps found;
    // Includes text that has been typed but not yet synced, so a field stops counting as missing
    // while the user types.
    const QJsonObject answers = valuesWithTexts();
    for (int index = 0; index < m_form->sections.size(); ++index) {
        QList<FormElement> missing;
        for (const FormElement& field : SectionStatusEvaluator::missingRequired(m_form->sections[index], answers))
            if (canFillHere(field))
                missing.append(field);
        // Sections without gaps get no entry, so firstKey is the earliest step that needs
        // attention.
        if (!missing.isEmpty())
            found.bySection.insert(index, missing);
    }
    found.completedByMissing = text(completedByKey).trimmed().isEmpty();
    return found;
}

// Turns section indexes into the step numbers the user sees: 0, 2 and 3 become "1, 3 and 4", and a
// single 2 becomes "3".
QString FormEntryController::joinSteps(const QList<int>& indexes)
{
    QStringList numbers;
    for (int index : indexes)
        numbers.append(QString::number(index + 1));
    if (numbers.size() <= 1)
        return numbers.join(QString());
    const QString last = numbers.takeLast();
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

void FormEntryController::stopAtGaps(const FormEntryGaps& found)
{
    m_showMissing = true;
    if (!found.bySection.isEmpty())
        m_step = found.bySection.firstKey();
    // The new step is drawn before the scroll is asked for, since the field may be on a page that
    // was not showing.
    redraw();
    if (gone())
        return;
    // A missing name is scrolled to ahead of the fields, although the step has already moved to
    // the first section with a gap.
    if (found.completedByMissing)
        m_screen->scrollToField(completedByKey);
    else if (!found.bySection.isEmpty())
        m_screen->scrollToField(found.bySection.first().first().id);
    QString text;
    // A single gap is named by its label. Several are counted, and the steps are listed only if
    // the fields lie in at least two sections: three gaps in sections 0 and 2 give "Fill in the 3
    // fields marked in red to submit (steps 1 and 3)."
    if (found.count() == 1) {
        const QString label = found.completedByMissing ? QStringLiteral("Completed by") : found.bySection.first().first().label;
        text = QStringLiteral("Fill in \"") + label + QStringLiteral("\" to submit.");
    } else {
        text = QStringLiteral("Fill in the ") + QString::number(found.count()) +
               QStringLiteral(" fields marked in red to submit");
        if (found.bySection.size() >= 2)
            text += QStringLiteral(" (steps ") + joinSteps(found.bySection.keys()) + QLatin1Char(')');
        text += QLatin1Char('.');
    }
    m_screen->hideMessage();
    m_screen->showMessage({.text = text});
}

QList<FormElement> FormEntryController::visibleElements() const
{
    QList<FormElement> shown;
    if (!m_form || m_step >= m_form->sections.size())
        return shown;
    for (const FormElement& element : m_form->sections[m_step].elements)
        if (element.isVisibleGiven(m_values))
            shown.append(element);
    return shown;
}

bool FormEntryController::showSpeakHint(bool dictationIdle) const
{
    // The hint is for an untouched new form: one answer that is not empty anywhere in the form,
    // not just on this step, is enough to drop it.
    if (isEditing() || !dictationIdle || m_voiceBusy || !m_form)
        return false;
    const QJsonObject answers = valuesWithTexts();
    for (const FormElement& element : m_form->allElements())
        if (answers.contains(element.id) && !isEmptyAnswer(element, answers.value(element.id)))
            return false;
    return true;
}

void FormEntryController::closeIntro()
{
    m_showIntro = false;
    redraw();
}

void FormEntryController::refreshMissing()
{
    // While no gaps are marked, typing needs no new drawing of the page. Once they are, each
    // change may clear or set a mark.
    if (m_showMissing)
        redraw();
}

void FormEntryController::armExitGuard()
{
    // Armed once and not reset in this class, so the redraw happens at the first edit and not for
    // each letter typed.
    if (!m_exitArmed && !gone()) {
        m_exitArmed = true;
        redraw();
    }
}

// ---- record day ----

void FormEntryController::setRecordDay(const QDate& day)
{
    if (!day.isValid())
        return;
    m_recordDay = day;
    redraw();
}

QDate FormEntryController::earliestRecordDay() const
{
    // Offers the last 14 days, or more if the current day is older. On 20 March the limit is 6
    // March, but a draft covering 1 March keeps 1 March selectable.
    return std::min(m_recordDay, today().addDays(-14));
}

QString FormEntryController::dayLabel(const QDate& day) const
{
    const QDate now = today();
    if (day == now)
        return QStringLiteral("Today");
    if (day == now.addDays(-1))
        return QStringLiteral("Yesterday");
    // Other days are written out with the year, as in "5 Mar 2025".
    return QString::number(day.day()) + QLatin1Char(' ') + kShortMonths.at(day.month() - 1) + QLatin1Char(' ') +
           QString::number(day.year());
}

bool FormEntryController::isLate() const
{
    return m_recordDay != today();
}

// ---- filing and drafts ----

EntryCreatedVia FormEntryController::createdVia() const
{
    // Voice takes precedence: a record that used both voice and the head start is marked as
    // voice-assisted.
    if (m_voiceUsed)
        return EntryCreatedVia::voiceAssisted;
    if (m_aiUsed)
        return EntryCreatedVia::aiAssisted;
    return EntryCreatedVia::manual;
}

FormEntry FormEntryController::newRecord(const QString& siteId, bool complete)
{
    const FormService& service = m_container.read(formServiceProvider);
    FormEntry record;
    // This may create the id, which is why building a record is not a const operation.
    record.id = ensureRecordId();
    record.siteId = siteId;
    record.formId = m_form->id;
    record.formName = m_form->name;
    record.submittedByUserId = service.currentActorId();
    record.submittedByName = service.currentActorName();
    record.verifiedBy = text(completedByKey).trimmed();
    record.submittedAt = now();
    // The chosen day is stored as the moment it begins in the clock's time zone, while submittedAt
    // keeps the time of saving.
    record.recordedFor = m_recordDay.startOfDay(m_container.read(clockProvider).timeZone());
    // Reads m_values as they stand, so callers sync the typed texts first.
    record.fieldValues = m_values;
    record.isComplete = complete;
    record.syncStatus = SyncStatus::pending;
    record.createdVia = createdVia();
    return record;
}

QCoro::Task<void> FormEntryController::submit()
{
    auto self = shared_from_this();
    // Guards against a second tap. m_filing stays set after a successful filing, so the same
    // controller cannot file the record twice.
    if (m_saving || m_filing)
        co_return;
    // A copy, so the checks, the snapshot and the closing message all use the same form throughout
    // the awaits below.
    const FoodSafetyForm form = *m_form;
    syncTextsToValues();
    // Gaps stop a new record but not a correction, which needs just the completed-by name checked
    // below.
    if (!isEditing()) {
        const FormEntryGaps found = gaps();
        if (!found.isEmpty()) {
            stopAtGaps(found);
            co_return;
        }
    }
    const QString verifiedBy = text(completedByKey).trimmed();
    if (verifiedBy.isEmpty()) {
        message({.text = QStringLiteral("Please enter the name of the person completing this check.")});
        co_return;
    }
    m_saving = true;
    redraw();
    try {
        // Runs before the comparison with the old answers, so the amendment lists the supplier
        // name as it will be stored.
        co_await listNewSuppliers();
        if (stopped())
            co_return;
        const std::optional<QString> site = currentSite();
        if (!site) {
            message({.text = QStringLiteral("No site selected.")});
            m_saving = false;
            redraw();
            co_return;
        }
        FormService& service = m_container.read(formServiceProvider);
        std::optional<EntryAmendment> amendment;
        // Only a record that was already filed gets an amendment. One without differences is still
        // saved, but with no new amendment.
        if (isEditing() && m_opening.entry->isComplete) {
            const AmendedChanges changes = diffFieldValues(m_opening.entry->fieldValues, m_values);
            if (!changes.isEmpty()) {
                QString reason = QStringLiteral("Filled in what was left blank when it was filed");
                // Filling blanks needs no explanation from the user: blank to 4 uses the fixed
                // reason, while one change from 4 to 5 among the changes makes the screen ask.
                const bool fillsOnly = std::all_of(changes.begin(), changes.end(),
                                                   [](const auto& change) { return change.second.fillsBlank(); });
                if (!fillsOnly) {
                    std::optional<QString> asked;
                    if (!gone())
                        asked = co_await m_screen->askAmendmentReason(static_cast<int>(changes.size()));
                    if (stopped())
                        co_return;
                    // No answer means the user backed out, or the screen had gone before the
                    // question. Nothing is saved, and the form can be submitted again.
                    if (!asked) {
                        m_saving = false;
                        redraw();
                        co_return;
                    }
                    reason = *asked;
                }
                // The statuses from before the change are kept with it, because the record itself
                // will carry the new answers.
                amendment = EntryAmendment{.at = now(),
                                           .byUserId = service.currentActorId(),
                                           .byName = service.currentActorName(),
                                           .reason = reason,
                                           .changes = changes,
                                           .statusesBefore = m_opening.entry->computedStatuses};
            }
        }
        // From here no draft of this record is stored again: queued saves store nothing, and the
        // one running ends (its uploads patched into the answers) before the record is built, so it cannot share its draft afterwards.
        m_filing = true;
        // The job itself is empty; it takes its turn behind the saves already queued, so awaiting
        // it means they have ended.
        co_await m_saveQueue.run([]() -> QCoro::Task<void> { co_return; });
        if (stopped())
            co_return;
        // Synced again, because the user may have typed, or a finished save may have replaced a
        // file reference, during the awaits above.
        syncTextsToValues();
        FormEntry record;
        if (isEditing()) {
            QList<EntryAmendment> amendments = m_opening.entry->amendments;
            if (amendment)
                amendments.append(*amendment);
            record = m_opening.entry->copyWith({.amendments = amendments,
                                                .editedAt = now(),
                                                .fieldValues = m_values,
                                                .isComplete = true,
                                                .syncStatus = SyncStatus::pending,
                                                .verifiedBy = verifiedBy});
        } else {
            record = newRecord(*site, true);
            // The record keeps the form as it was when filed; open and statusLabel read this copy
            // later.
            record.formSnapshot = form.toJson();
        }
        const bool uploading = MediaRef::anyUploading(record.fieldValues);
        try {
            co_await service.saveEntry(record, form);
            if (stopped())
                co_return;
            // Saved: from here the filing stands, and its audit line is the service's to finish.
            if (amendment)
                co_await service.logSavedAmendment(record, *amendment);
        } catch (...) {
            // The filing did not go through, so draft saving and another submit are allowed again.
            // The rethrow passes the error on to the message below.
            m_filing = false;
            throw;
        }
        if (stopped())
            co_return;
        // Files are deleted only after the save has succeeded; a failed save leaves them and the
        // list as they were.
        deleteReleasedMedia(record.fieldValues);
        if (!gone()) {
            const QString verb = isEditing() ? QStringLiteral("updated") : QStringLiteral("submitted");
            // The rules are evaluated on the filed answers so that a failed check is pointed out
            // at once, in a message that stays longer and can open the record.
            const ComputedStatuses statuses = ComputedStatusRules::evaluate(form, record.fieldValues);
            const bool failed = std::any_of(statuses.begin(), statuses.end(),
                                            [](ComputedStatusValue value) { return value == ComputedStatusValue::fail; });
            FormEntryScreenPort* screen = m_screen;
            // Reset before the screen closes, so the block at the end of the method has nothing
            // left to redraw.
            m_saving = false;
            screen->close(record.id);
            screen->hideMessage();
            if (failed)
                screen->showMessage({.text = form.name + QLatin1Char(' ') + verb + QStringLiteral(" — a check did not pass"),
                                     .shownFor = std::chrono::seconds(6),
                                     .keptUntilDismissed = true,
                                     .actionLabel = QStringLiteral("Open record"),
                                     .openRecordId = record.id});
            else
                screen->showMessage({.text = form.name + QLatin1Char(' ') + verb +
                                             (uploading ? QStringLiteral(" — media uploading…") : QString()),
                                     .tone = FormEntryMessage::Tone::success,
                                     .shownFor = std::chrono::seconds(3)});
        }
    } catch (...) {
        message({.text = failureAfterLead(QStringLiteral("Failed to save: "), std::current_exception())});
    }
    // Reached with the flag still set after a failure, which makes the submit button usable again.
    if (m_saving) {
        m_saving = false;
        redraw();
    }
}

QCoro::Task<void> FormEntryController::listNewSuppliers()
{
    for (const FormElement& element : m_form->allElements()) {
        if (element.type != FieldType::dropdown || element.optionsSourceId != QStringLiteral("suppliers"))
            continue;
        // The field may hold a name that was typed and not picked from the list. findOrCreate
        // returns the name to store, which replaces the typed one.
        const QString typed = m_values.value(element.id).toString().trimmed();
        if (typed.isEmpty())
            continue;
        try {
            const QString listed = co_await m_container.read(formSupplierListProvider).findOrCreate(typed);
            if (stopped())
                co_return;
            m_values.insert(element.id, listed);
        } catch (const std::exception& error) {
            // Failing to list a supplier does not stop the filing: the typed name stays as the
            // answer and the loop goes on.
            qCWarning(lcFoodSafety).noquote() << QStringLiteral("supplier not listed:") << error.what();
        }
    }
}

QCoro::Task<void> FormEntryController::autosaveDraft()
{
    auto self = shared_from_this();
    // Corrections are not stored as drafts, and a form without changes has nothing to save, so
    // walking through an untouched draft writes nothing.
    if (isEditing() || m_discarded || !isDirty())
        co_return;
    co_await saveDraft(false);
}

QCoro::Task<bool> FormEntryController::saveDraft(bool announce)
{
    auto self = shared_from_this();
    // Saves run one at a time. Each collects the answers when its turn comes, not when it was
    // asked for, so a queued save stores the latest state.
    co_return co_await m_saveQueue.run([self, announce]() { return self->doSaveDraft(announce); });
}

QCoro::Task<bool> FormEntryController::doSaveDraft(bool announce)
{
    // The record was filed (or is being filed) or its draft discarded: a late save would bring
    // the draft back.
    if (m_filing || isEditing() || m_discarded)
        co_return false;
    syncTextsToValues();
    const std::optional<QString> site = currentSite();
    if (!site) {
        if (announce)
            message({.text = QStringLiteral("No site selected.")});
        co_return false;
    }
    FormService& service = m_container.read(formServiceProvider);
    // Built as incomplete and without a copy of the form; submit adds the copy when the record is
    // filed.
    const FormEntry draft = newRecord(*site, false);
    FormEntry stored;
    try {
        stored = co_await service.saveDraft(draft);
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("draft not saved:") << error.what();
        // The baseline stays as it was, so the changes still count as unsaved and the next step
        // change tries again.
        co_return false;
    }
    if (stopped())
        co_return false;
    // The store answered with a filed record, so its answers are not taken over as a draft.
    if (stored.isComplete)
        co_return false;
    // The store may have rewritten a file's reference; an answer given while the save ran stays.
    bool rewritten = false;
    for (auto it = stored.fieldValues.begin(); it != stored.fieldValues.end(); ++it) {
        const QJsonValue sent = draft.fieldValues.value(it.key());
        // Takes over a stored value only if the answer is still the one that was sent. If A was
        // sent and B came back, A becomes B, but an answer the user has meanwhile changed to C
        // stays C.
        if (!deepEquals(it.value(), sent) && deepEquals(m_values.value(it.key()), sent)) {
            m_values.insert(it.key(), it.value());
            rewritten = true;
        }
    }
    if (rewritten)
        redraw();
    // Set to what was stored, not to the current answers, so whatever was typed during the save
    // still counts as a change.
    m_baseline = stored.fieldValues;
    m_discarded = false;
    m_draftSaved = true;
    if (announce)
        message({.text = QStringLiteral("Saved. Pick it up on any till when you're ready.")});
    co_return true;
}

QCoro::Task<void> FormEntryController::saveDraftAndClose()
{
    auto self = shared_from_this();
    // Closes only after a successful save; otherwise the screen stays open with the answers in it.
    if (co_await saveDraft(true) && !gone())
        m_screen->close(std::nullopt);
}

QCoro::Task<void> FormEntryController::discardDraft()
{
    auto self = shared_from_this();
    // Set at once, so saves still waiting in the queue give up when their turn comes.
    m_discarded = true;
    // After the saves already asked for, so none of them lands after the discard.
    co_await m_saveQueue.run([self]() -> QCoro::Task<void> {
        // Set a second time because a save that was already running clears the flag when it
        // succeeds.
        self->m_discarded = true;
        // Without an id no draft was ever built here, so there is nothing to delete.
        if (self->m_draftId)
            co_await self->m_container.read(formServiceProvider).discardDraft(*self->m_draftId);
    });
}

bool FormEntryController::isDirty() const
{
    // Before the set-up has finished there is no baseline to compare with, and the form counts as
    // unchanged.
    if (!m_baseline || !m_form)
        return false;
    const QJsonObject current = valuesWithTexts();
    QStringList keys = current.keys();
    // Keys that exist only in the baseline are added, so an answer that has disappeared also
    // counts as a change.
    for (const QString& key : m_baseline->keys())
        if (!current.contains(key))
            keys.append(key);
    for (const QString& key : keys) {
        const QJsonValue a = current.value(key);
        const QJsonValue b = m_baseline->value(key);
        // Null, a missing key, "" and an empty list are equal to one another here, so opening a
        // field and leaving it empty is no change. Going from blank to 0 or false is one.
        if (isBlank(a) && isBlank(b))
            continue;
        if (!deepEquals(a, b))
            return true;
    }
    return false;
}

bool FormEntryController::deepEquals(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        // With equal sizes, finding each key of one object in the other is enough to prove that
        // both have the same keys.
        if (x.size() != y.size())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!y.contains(it.key()) || !deepEquals(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (int index = 0; index < x.size(); ++index)
            if (!deepEquals(x[index], y[index]))
                return false;
        return true;
    }
    // A missing value equals a null one. Kinds are otherwise kept apart: the number 4 does not
    // equal the string "4".
    if ((a.isNull() || a.isUndefined()) && (b.isNull() || b.isUndefined()))
        return true;
    return a == b;
}

bool FormEntryController::mayLeaveAtOnce() const
{
    // Stricter than leaveQuestion: text that was typed and then put back still arms the guard, but
    // the question then turns out to be none.
    return !m_exitArmed && !m_draftSaved && !isDirty();
}

FormEntryController::LeaveQuestion FormEntryController::leaveQuestion() const
{
    // A draft saved during this visit leads to the question even when nothing has changed since,
    // as the user may want to keep it or drop it.
    if (!isDirty() && !m_draftSaved)
        return LeaveQuestion::none;
    return isEditing() ? LeaveQuestion::discardChanges : LeaveQuestion::finishLater;
}

// ---- voice and head start ----

QStringList FormEntryController::onScreenFieldIds() const
{
    // Covers the current step alone, whereas onScreenValues collects the answers of the whole
    // form. Both leave out media and information fields.
    QStringList ids;
    if (!m_form || m_step >= m_form->sections.size())
        return ids;
    for (const FormElement& element : m_form->sections[m_step].elements)
        if (!isMediaOrNote(element.type))
            ids.append(element.id);
    return ids;
}

QJsonObject FormEntryController::onScreenValues() const
{
    QJsonObject values;
    const QJsonObject answers = valuesWithTexts();
    for (const FormElement& element : m_form->allElements())
        if (!isMediaOrNote(element.type) && answers.contains(element.id))
            values.insert(element.id, answers.value(element.id));
    return values;
}

QCoro::Task<void> FormEntryController::onVoiceMic()
{
    auto self = shared_from_this();
    DictationController& dictation = m_container.read(dictationControllerProvider.notifier());
    // One button does both jobs: while recording it stops and fills the form from what was heard,
    // otherwise it starts a recording.
    if (m_container.read(dictationControllerProvider).status == DictationStatus::recording) {
        std::optional<QString> heard = co_await dictation.stopAndTranscribe();
        if (gone())
            co_return;
        if (heard)
            heard = heard->trimmed();
        // A blank transcript is not sent on; the user sees the dictation error if there is one and
        // nothing if there is none.
        if (heard && !heard->isEmpty())
            co_await fillFromSpeech(*heard);
        else if (const std::optional<QString> error = m_container.read(dictationControllerProvider).error) {
            message({.text = *error});
        }
        co_return;
    }
    co_await dictation.start();
    if (gone())
        co_return;
    if (const std::optional<QString> error = m_container.read(dictationControllerProvider).error)
        message({.text = *error});
}

QCoro::Task<void> FormEntryController::fillFromSpeech(QString heard)
{
    auto self = shared_from_this();
    m_voiceBusy = true;
    redraw();
    try {
        // sections.value gives an empty section for a step out of range, so the title is then
        // simply empty.
        const FormOnScreen onScreen{.pageTitle = m_form->sections.value(m_step).title,
                                    .pageFieldIds = onScreenFieldIds(),
                                    .answers = onScreenValues()};
        const VoiceFillResult result =
            co_await m_container.read(voiceFormFillServiceProvider).extract(*m_form, heard, onScreen);
        if (!gone())
            applyVoiceValues(result.fieldValues, result.verifiedBy, result.reply);
    } catch (...) {
        message({.text = failureAfterLead(QStringLiteral("Could not fill from voice: "), std::current_exception())});
    }
    // Runs after success and failure alike, so the busy state ends either way.
    if (!gone()) {
        m_voiceBusy = false;
        redraw();
    }
}

void FormEntryController::applyVoiceValues(const QJsonObject& spoken, const std::optional<QString>& spokenName,
                                           const std::optional<QString>& reply)
{
    // The merge separates answers that can be filled in from those that clash with an existing
    // one. Typed text is included in the comparison, so it is protected as well.
    const VoiceMerge merged = mergeVoiceAnswers(valuesWithTexts(), *m_form, now(), spoken);
    const QString name = spokenName.value_or(QString()).trimmed();
    // A spoken name fills an empty completed-by field and does not replace a name already there.
    const bool nameCounts = !name.isEmpty() && text(completedByKey).trimmed().isEmpty();
    mergeValues(merged.applied);
    if (nameCounts) {
        m_texts.insert(completedByKey, name);
        if (!gone())
            m_screen->textsChanged();
    }
    // Clashes alone do not make the record voice-assisted, since none of them has been applied;
    // accepting them through the message does.
    if (!merged.applied.isEmpty() || nameCounts)
        m_voiceUsed = true;
    redraw();
    if (merged.isEmpty() && !nameCounts) {
        message({.text = reply.value_or(QStringLiteral("Nothing heard that fits this form."))});
        return;
    }
    // The name counts as an answer: two fields and a name give "Filled 3 answers.", a single field
    // "Filled 1 answer."
    const int filled = static_cast<int>(merged.applied.size()) + (nameCounts ? 1 : 0);
    QString first;
    if (filled > 0)
        first = QStringLiteral("Filled ") + QString::number(filled) + QStringLiteral(" answer") +
                (filled == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('.');
    if (merged.conflicts.isEmpty()) {
        message({.text = first + QStringLiteral(" Check them before you submit.")});
        return;
    }
    QStringList labels;
    const QList<FormElement> elements = m_form->allElements();
    for (const QString& id : merged.conflicts.keys()) {
        const auto field = std::find_if(elements.begin(), elements.end(), [&](const FormElement& e) { return e.id == id; });
        // Falls back to the id when the form has no field under that key.
        labels.append(field == elements.end() ? id : field->label);
    }
    const QString kept = QStringLiteral("Kept what was already in ") + labels.join(QStringLiteral(", ")) + QLatin1Char('.');
    const QJsonObject conflicts = merged.conflicts;
    // The message can outlast the form, and a weak pointer keeps it from holding the controller
    // alive. Pressed after the form has gone, the action does nothing.
    std::weak_ptr<FormEntryController> weak = weak_from_this();
    message({.text = first.isEmpty() ? kept : first + QLatin1Char(' ') + kept,
             .shownFor = std::chrono::seconds(8),
             .keptUntilDismissed = true,
             .actionLabel = QStringLiteral("Use new"),
             .action = [weak, conflicts] {
                 const std::shared_ptr<FormEntryController> self = weak.lock();
                 if (!self || self->gone())
                     return;
                 // Replaces the existing answers with the spoken ones; mergeValues also updates
                 // the editor texts.
                 self->mergeValues(conflicts);
                 self->m_voiceUsed = true;
                 self->redraw();
             }});
}

QCoro::Task<void> FormEntryController::onHeadStart()
{
    auto self = shared_from_this();
    m_headStartBusy = true;
    redraw();
    try {
        const ReviewHeadStart started = co_await m_container.read(reviewHeadStartServiceProvider).draft(*m_form);
        if (gone())
            co_return;
        mergeValues(started.values);
        // An empty result leaves the record's origin as it was.
        if (!started.values.isEmpty())
            m_aiUsed = true;
        redraw();
        const int count = static_cast<int>(started.values.size());
        if (count > 0)
            message({.text = QStringLiteral("Pencilled in ") + QString::number(count) + QStringLiteral(" field") +
                             (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from ") +
                             started.period.label + QStringLiteral(" — check every line.")});
        else
            message({.text = started.note.value_or(QStringLiteral("Nothing in your records to pencil in — over to you."))});
    } catch (...) {
        if (gone())
            co_return;
        message({.text = failureAfterLead(QStringLiteral("Could not read your records: "), std::current_exception())});
    }
    if (!gone()) {
        m_headStartBusy = false;
        // The introduction closes after a failure too, so the user can go on and fill in the form
        // by hand.
        m_showIntro = false;
        redraw();
    }
}

QCoro::Task<void> FormEntryController::copyLastEntry()
{
    auto self = shared_from_this();
    const std::optional<FormEntry> last = co_await m_container.read(formServiceProvider).lastEntryForForm(m_form->id);
    if (gone())
        co_return;
    // Without an earlier record the current answers stay untouched.
    if (!last) {
        message({.text = QStringLiteral("No previous record found.")});
        co_return;
    }
    // Copied answers replace those already given under the same key, typed ones included. The
    // record day is left as it is.
    for (auto it = last->fieldValues.begin(); it != last->fieldValues.end(); ++it)
        m_values.insert(it.key(), it.value());
    bool changed = false;
    for (const FormElement& element : m_form->allElements())
        if (m_texts.contains(element.id)) {
            // The field's text has to follow the copied answer, because valuesWithTexts would
            // otherwise put the old text back over it.
            const QString shown = textOf(m_values.value(element.id));
            if (m_texts.value(element.id) != shown) {
                m_texts.insert(element.id, shown);
                changed = true;
            }
        }
    if (changed) {
        armExitGuard();
        if (!gone())
            m_screen->textsChanged();
    }
    redraw();
    message({.text = QStringLiteral("Values copied from last record.")});
}

}  // namespace brelvo
