/*
 * Turns spoken or typed words into stock lines that staff check before they are handed on. One
 * column holds two pages, the entry and the check list, and whether `m_result` is set decides
 * which one shows. Dictation feeds the text box, `runRead` sends the box's text to the reader and
 * stores the answer, `buildCheck` lays the answer out, and `save` gives the ticked lines to the
 * caller's callback. Handlers change the state and then call `redraw`, which works out visibility,
 * labels and enabled buttons from it.
 */
#include "features/inventory/ui/widgets/say_stock_sheet.h"

#include "base/di/provider_container.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/ui/dictation_into_box.h"
#include "features/inventory/model/stock_movement.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace brelvo {

namespace {

// The wastage reasons a line may be given, in the order they are offered.
constexpr MovementReason kWastageReasons[] = {MovementReason::expired,   MovementReason::dropped,
                                              MovementReason::quality,   MovementReason::mistake,
                                              MovementReason::customerReturn, MovementReason::shrink,
                                              MovementReason::staffMeal, MovementReason::comp,
                                              MovementReason::other};

QString quantityOf(const StockItem& item, double qty)
{
    return Units::format(item.baseUnit, qty, item.displayUnit);
}

}  // namespace

SayStockSheet::SayStockSheet(ProviderContainer& container, SayStockInputs inputs,
                             std::function<void(QList<SpokenStock>)> done, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_done(std::move(done)),
      m_consumer(container), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SayStockSheet"); })
{
    setObjectName(QStringLiteral("say-stock-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(stockScreenText(m_inputs.wastage ? QStringLiteral("Say what went in the bin")
                                                       : QStringLiteral("Say what you counted"),
                                      TextRole::titleLarge, TextTone::ink));
    column->addSpacing(4);
    column->addWidget(
        stockScreenText(m_inputs.wastage
                            ? QStringLiteral("Name each thing, how much and why: \"two croissants, dropped; a litre of "
                                             "milk, out of date\".")
                            : QStringLiteral("Name each thing and how many: \"rolled oats, three bags; oat milk, two "
                                             "cartons and four\"."),
                        TextRole::bodyMedium, TextTone::muted));
    column->addSpacing(12);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body);
    column->addStretch(1);

    // Must come before the watch and the first `redraw`, which use the entry's widgets without
    // testing them for null.
    buildEntry();
    m_consumer.watch(dictationControllerProvider, [this](const DictationState& state) {
        // `m_dictated` is made at the first press of the microphone here. Until then live text is
        // dropped and a dictation change only redraws.
        if (m_dictated)
            m_dictated->heard(state.liveText);
        redraw();
    });
    redraw();
}

SayStockSheet::~SayStockSheet() = default;

void SayStockSheet::buildEntry()
{
    m_entry = new QWidget;
    auto* column = new QVBoxLayout(m_entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_mic = new QPushButton;
    m_mic->setObjectName(QStringLiteral("say-stock-mic"));
    connect(m_mic, &QPushButton::clicked, this, &SayStockSheet::mic);
    column->addWidget(m_mic, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_box = new QPlainTextEdit;
    m_box->setObjectName(QStringLiteral("say-stock-box"));
    m_box->setPlaceholderText(QStringLiteral("Or type it"));
    // Tab moves on to the next control; by default the box would take it as a typed character and
    // hold the keyboard focus.
    m_box->setTabChangesFocus(true);
    // The box grows between three and eight lines of text plus 24 pixels: with a line spacing of
    // 20 that is 84 to 184 pixels.
    const int lineHeight = m_box->fontMetrics().lineSpacing();
    m_box->setMinimumHeight(3 * lineHeight + 24);
    m_box->setMaximumHeight(8 * lineHeight + 24);
    column->addWidget(m_box);
    m_errorLine = stockScreenText(QString(), TextRole::bodyMedium, TextTone::danger);
    m_errorLine->setObjectName(QStringLiteral("say-stock-error"));
    column->addSpacing(8);
    column->addWidget(m_errorLine);
    column->addSpacing(12);
    m_spinner = new ProgressSpinner(32);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_read = new QPushButton(QStringLiteral("Read it"));
    m_read->setObjectName(QStringLiteral("say-stock-read"));
    connect(m_read, &QPushButton::clicked, this, &SayStockSheet::read);
    column->addWidget(m_read, 0, Qt::AlignRight);
    m_body->addWidget(m_entry);
}

// Replaces the check page with one made from `m_result`. Without a result it leaves `m_check` and
// `m_save` null, which `redraw` tests for. Call it after each change of `m_result` as a whole, and
// `redraw` after it, since the new save button has no text until then.
void SayStockSheet::buildCheck()
{
    delete m_check;
    m_check = nullptr;
    m_save = nullptr;
    if (!m_result)
        return;
    m_check = new QWidget;
    auto* column = new QVBoxLayout(m_check);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With no lines `kept()` is 0, so the save button stays disabled and "Say it again" is the way
    // on.
    if (m_result->lines.isEmpty())
        column->addWidget(stockScreenText(
            QStringLiteral("Nothing in that matched your stock. Try again, naming each thing as it's listed."),
            TextRole::bodyMedium, TextTone::ink));
    for (int i = 0; i < m_result->lines.size(); ++i) {
        const SpokenStock& spoken = m_result->lines[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("say-stock-line-") + QString::number(i));
        auto* rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(0, 0, 0, 0);
        rowLine->setSpacing(8);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("say-stock-tick-") + QString::number(i));
        tick->setMinimumSize(48, 48);
        tick->setChecked(spoken.keep);
        tick->setAccessibleName(spoken.item.name);
        // The handlers hold the row's index, not a pointer to its line. The index stays right
        // because lines are only changed in place until `m_result` is replaced, and then the rows
        // are built anew.
        connect(tick, &QCheckBox::toggled, this, [this, i](bool on) { setKeep(i, on); });
        rowLine->addWidget(tick, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = stockScreenText(spoken.item.name + QStringLiteral(" · ") + quantityOf(spoken.item, spoken.qty),
                                        TextRole::bodyLarge, TextTone::ink);
        title->setObjectName(QStringLiteral("say-stock-title-") + QString::number(i));
        texts->addWidget(title);
        texts->addWidget(stockScreenText(QStringLiteral("\"") + spoken.heard + QStringLiteral("\""),
                                         TextRole::bodySmall, TextTone::muted));
        // Only a stocktake has earlier counts to replace. If an item was counted as 4 and 6 is
        // heard, the title gives 6 and this line gives 4, each in the item's display unit.
        if (!m_inputs.wastage && m_inputs.counted.contains(spoken.item.id)) {
            QLabel* replaces = stockScreenText(QStringLiteral("Replaces the count of ")
                                                   + quantityOf(spoken.item, m_inputs.counted.value(spoken.item.id)),
                                               TextRole::bodySmall, TextTone::muted);
            replaces->setObjectName(QStringLiteral("say-stock-replaces-") + QString::number(i));
            texts->addWidget(replaces);
        }
        if (m_inputs.wastage) {
            auto* reasons = new QComboBox;
            reasons->setObjectName(QStringLiteral("say-stock-reason-") + QString::number(i));
            reasons->setMinimumHeight(48);
            for (MovementReason reason : kWastageReasons) {
                // The reason travels as the entry's data, so the handler below gets it back
                // whatever order the reasons are offered in.
                reasons->addItem(label(reason), int(reason));
                if (spoken.reason == reason)
                    reasons->setCurrentIndex(reasons->count() - 1);
            }
            // `activated` fires for a choice made by the user and not for `setCurrentIndex`, so
            // preselecting a reason does not write to the line.
            connect(reasons, &QComboBox::activated, this, [this, i, reasons](int index) {
                if (index >= 0)
                    setReason(i, MovementReason(reasons->itemData(index).toInt()));
            });
            texts->addWidget(reasons, 0, Qt::AlignLeft);
        }
        rowLine->addLayout(texts, 1);
        column->addWidget(row);
    }
    // These words are only shown: `save` takes from `lines` alone, so nothing listed here reaches
    // the caller.
    if (!m_result->notFound.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(
            stockScreenText(QStringLiteral("Not matched, do these by hand:"), TextRole::bodyMedium, TextTone::danger));
        for (const QString& words : m_result->notFound)
            column->addWidget(stockScreenText(QStringLiteral("\"") + words + QStringLiteral("\""), TextRole::bodyMedium,
                                              TextTone::muted));
    }
    column->addSpacing(16);
    auto* actions = new QHBoxLayout;
    auto* again = new QPushButton(QStringLiteral("Say it again"));
    again->setObjectName(QStringLiteral("say-stock-again"));
    again->setProperty("variant", "text");
    connect(again, &QPushButton::clicked, this, &SayStockSheet::sayAgain);
    actions->addWidget(again);
    actions->addStretch(1);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("say-stock-save"));
    connect(m_save, &QPushButton::clicked, this, &SayStockSheet::save);
    actions->addWidget(m_save);
    column->addLayout(actions);
    m_body->addWidget(m_check);
}

// For example, 3 kept lines give "Log 3" for wastage and "Save 3 counts" for a stocktake, and a
// single one gives "Save 1 count".
QString SayStockSheet::saveText(bool wastage, int kept)
{
    if (wastage)
        return QStringLiteral("Log ") + QString::number(kept);
    return QStringLiteral("Save ") + QString::number(kept) + (kept == 1 ? QStringLiteral(" count") : QStringLiteral(" counts"));
}

// Counts the ticked lines, 0 while there is no result. Both the save button's state and the guard
// in `save` rest on it.
int SayStockSheet::kept() const
{
    if (!m_result)
        return 0;
    return int(std::count_if(m_result->lines.begin(), m_result->lines.end(), [](const SpokenStock& s) { return s.keep; }));
}

// Sets the widgets from the dictation status, `m_reading`, `m_result` and `m_errorText`. It
// changes none of these, so it may be called again at any time after the entry is built.
void SayStockSheet::redraw()
{
    const DictationStatus status = m_container.read(dictationControllerProvider).status;
    const bool recording = status == DictationStatus::recording;
    // Waiting for the transcript and waiting for the reader look the same: spinner on, "Read it"
    // hidden, microphone disabled. While recording the microphone stays enabled, as it is also the
    // button that stops.
    const bool busy = m_reading || status == DictationStatus::transcribing;
    m_entry->setVisible(!m_result);
    if (m_check)
        m_check->setVisible(m_result.has_value());
    m_mic->setText(recording ? QStringLiteral("Done") : QStringLiteral("Start talking"));
    m_mic->setIcon(posIcon(recording ? PosIcon::stop : PosIcon::mic, TextTone::onAccent));
    // The style sees a changed property only when the button is polished again. As this runs on
    // each dictation change, the restyling is kept to real changes of tone. An invalid QVariant
    // removes the property, which then reads as an empty string and matches the idle case.
    if (m_mic->property("tone").toString() != (recording ? QStringLiteral("danger") : QString())) {
        m_mic->setProperty("tone", recording ? QVariant(QStringLiteral("danger")) : QVariant());
        m_mic->style()->unpolish(m_mic);
        m_mic->style()->polish(m_mic);
    }
    m_mic->setEnabled(!busy);
    m_errorLine->setText(m_errorText.value_or(QString()));
    m_errorLine->setVisible(m_errorText.has_value());
    m_spinner->setVisible(busy);
    m_read->setVisible(!busy);
    m_read->setEnabled(!recording);
    if (m_save) {
        const int n = kept();
        m_save->setText(saveText(m_inputs.wastage, n));
        m_save->setEnabled(n > 0);
    }
}

// Runs from the "Read it" button and from `runMic` after a transcript. A blank box or a reading
// still under way makes it do nothing, so two readings never overlap.
void SayStockSheet::read()
{
    if (m_reading || m_box->toPlainText().trimmed().isEmpty())
        return;
    m_tasks.start(runRead());
}

QCoro::Task<void> SayStockSheet::runRead()
{
    const CancellationToken alive = m_tasks.token();
    const QString said = m_box->toPlainText().trimmed();
    m_reading = true;
    m_errorText.reset();
    redraw();
    // Both outcomes go into locals first, because the sheet may be gone when the await ends.
    // Members are touched again only after `alive` has been tested.
    std::optional<SpokenStockResult> answer;
    QString failure;
    try {
        QCoro::Task<SpokenStockResult> reading =
            m_container.read(stockVoiceReaderProvider).read(said, m_inputs.items, m_inputs.wastage);
        answer = co_await reading;
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("That could not be read: "), std::current_exception());
    }
    if (!alive)
        co_return;
    m_reading = false;
    if (answer) {
        // The list of reasons shows its first entry when none is preselected. Giving a line
        // without a reason `other` makes the list open on what the line really holds.
        for (SpokenStock& spoken : answer->lines)
            if (!spoken.reason)
                spoken.reason = MovementReason::other;
        m_result = std::move(answer);
        buildCheck();
    } else {
        // `m_result` is left as it was and the box keeps its words, so the error appears on the
        // entry page and the same text can be read again.
        m_errorText = failure;
    }
    redraw();
}

// One button both starts and stops, so the status at the moment of the press decides which half of
// `runMic` runs.
void SayStockSheet::mic()
{
    const bool recording = m_container.read(dictationControllerProvider).status == DictationStatus::recording;
    m_tasks.start(runMic(recording));
}

QCoro::Task<void> SayStockSheet::runMic(bool recording)
{
    const CancellationToken alive = m_tasks.token();
    DictationController& controller = m_container.read(dictationControllerProvider.notifier());
    // Made once and kept for later presses, so the watch in the constructor has a target from here
    // on.
    if (!m_dictated)
        m_dictated = std::make_unique<DictationIntoBox>(m_box);
    if (recording) {
        QCoro::Task<std::optional<QString>> stopping = controller.stopAndTranscribe();
        const std::optional<QString> transcript = co_await stopping;
        if (!alive)
            co_return;
        // `finished` gets the transcript before `read` is called, because `read` takes its words
        // from the box and not from the transcript.
        m_dictated->finished(transcript);
        // A transcript with words goes straight on to the reader without a press of "Read it". A
        // missing or blank one shows the controller's error, if it has one.
        if (transcript && !transcript->trimmed().isEmpty()) {
            read();
        } else {
            m_errorText = m_container.read(dictationControllerProvider).error;
            redraw();
        }
        co_return;
    }
    // No recording for a model that is not there to read it.
    m_errorText = aiEntryNotSetUp(m_container);
    // The assignment above also clears an older error when there is nothing to report, and only
    // then does the recording go ahead.
    if (m_errorText) {
        redraw();
        co_return;
    }
    // Comes before the controller starts, as the watch may pass on live text from the first change
    // of state.
    m_dictated->started();
    redraw();
    QCoro::Task<void> starting = controller.start();
    co_await starting;
    if (!alive)
        co_return;
    // Starting can end without a recording. The dictation begun above is then closed with no
    // transcript, and the controller's error is shown.
    if (m_container.read(dictationControllerProvider).status != DictationStatus::recording) {
        m_dictated->finished(std::nullopt);
        m_errorText = m_container.read(dictationControllerProvider).error;
    }
    redraw();
}

// Drops the answer, with its ticks and chosen reasons, and returns to the entry page. The text box
// is not cleared here.
void SayStockSheet::sayAgain()
{
    m_result.reset();
    buildCheck();
    redraw();
}

// An index outside the current lines is ignored. The redraw is needed because the tick changes the
// number on the save button and whether it can be pressed.
void SayStockSheet::setKeep(int index, bool keep)
{
    if (!m_result || index < 0 || index >= m_result->lines.size())
        return;
    m_result->lines[index].keep = keep;
    redraw();
}

// Needs no redraw: the list already shows the choice, and a reason does not alter how many lines
// are kept.
void SayStockSheet::setReason(int index, MovementReason reason)
{
    if (!m_result || index < 0 || index >= m_result->lines.size())
        return;
    m_result->lines[index].reason = reason;
}

void SayStockSheet::save()
{
    if (!m_result || kept() == 0 || !m_done)
        return;
    QList<SpokenStock> lines;
    for (const SpokenStock& spoken : m_result->lines)
        if (spoken.keep)
            lines.append(spoken);
    // Empties `m_done` before the call, so the callback runs at most once: a second press stops at
    // the guard above.
    std::exchange(m_done, nullptr)(std::move(lines));
}

// Gives the kept lines, or none when the sheet is closed without saving or goes with its window.
// `context` must not be null, as its window is asked for.
QCoro::Task<std::optional<QList<SpokenStock>>> showSayStockSheet(ProviderContainer& container, QWidget* context,
                                                                 QList<StockItem> items, bool wastage,
                                                                 QHash<QString, double> counted)
{
    QPointer<BottomSheet> sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("say-stock"));
    // Shared by the callback and this coroutine, so the callback has somewhere to write whichever
    // of the two lasts longer.
    auto saved = std::make_shared<std::optional<QList<SpokenStock>>>();
    sheet->setContent(new SayStockSheet(container,
                                        SayStockInputs{.items = std::move(items), .wastage = wastage, .counted = std::move(counted)},
                                        [saved, sheet](QList<SpokenStock> lines) {
                                            if (!sheet)
                                                return;
                                            *saved = std::move(lines);
                                            // The lines are stored before this, as closing ends
                                            // the wait below, after which they are read.
                                            sheet->close();
                                        }));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    co_return *saved;
}

}  // namespace brelvo
