/*
 * Puts dictated words into a text box while keeping what was there before. DictationIntoBox holds
 * that earlier text from started() until finished(), and each update rebuilds the whole box from
 * it and the newest words. DictationBoxBinding drives it: a click starts or stops the shared
 * controller, the watched state brings live words, and errors go to a snack bar. BoundDictation
 * wraps the binding in the BoxDictation interface. Calls must run started(), heard() as often as
 * needed, then finished(); without started() the other two leave the box alone.
 */
#include "features/ai/ui/dictation_into_box.h"

#include "common_widgets/snack_bar.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/ui/dictation_mic_button.h"
#include "utils/log_categories.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace brelvo {

namespace {

QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

}  // namespace

// The lambdas keep the bare pointer, so the box must outlive the calls made through this object.
DictationIntoBox::DictationIntoBox(QLineEdit* box)
    : m_text([box] { return box->text(); }),
      m_set([box](const QString& text) {
          box->setText(text);
          box->setCursorPosition(int(text.size()));
      })
{
}

DictationIntoBox::DictationIntoBox(QPlainTextEdit* box)
    : m_text([box] { return box->toPlainText(); }),
      m_set([box](const QString& text) {
          box->setPlainText(text);
          // setPlainText leaves the cursor at the start; moving it to the end lets typing go on
          // after the dictated words.
          QTextCursor cursor = box->textCursor();
          cursor.movePosition(QTextCursor::End);
          box->setTextCursor(cursor);
      })
{
}

QString DictationIntoBox::join(const QString& base, const QString& words)
{
    // Expects a base without trailing space, as started() leaves it: "Order more" and " oat milk "
    // give "Order more oat milk".
    return base.isEmpty() ? words.trimmed() : base + QLatin1Char(' ') + words.trimmed();
}

void DictationIntoBox::set(const QString& text)
{
    m_set(text);
}

QString DictationIntoBox::started()
{
    m_base = withoutTrailingSpace(m_text());
    return *m_base;
}

void DictationIntoBox::heard(const QString& words)
{
    // Joining to the base and not to the box's current text keeps live words from piling up: with
    // base "Add", hearing "two" and then "two boxes" shows "Add two" and then "Add two boxes".
    // Blank words are skipped, so a cleared live text does not wipe what is shown.
    if (m_base && !words.trimmed().isEmpty())
        set(join(*m_base, words));
}

void DictationIntoBox::finished(const std::optional<QString>& words)
{
    if (!m_base)
        return;
    // The base is cleared before the box is written, so isUnderWay() is already false for anything
    // that reacts to the change, and a second call does nothing. Without words the box returns to
    // the base, dropping the live words.
    const QString base = *std::exchange(m_base, std::nullopt);
    set(words && !words->trimmed().isEmpty() ? join(base, *words) : base);
}

DictationBoxBinding::DictationBoxBinding(ProviderContainer& container, QLineEdit* box, QWidget* buttonParent,
                                         Clock& clock)
    : QObject(box), m_box(box), m_into(box), m_consumer(container), m_tasks(logFailureTo(lcAi(), "Dictation"))
{
    wire(buttonParent, clock);
}

DictationBoxBinding::DictationBoxBinding(ProviderContainer& container, QPlainTextEdit* box, QWidget* buttonParent,
                                         Clock& clock)
    : QObject(box), m_box(box), m_into(box), m_consumer(container), m_tasks(logFailureTo(lcAi(), "Dictation"))
{
    wire(buttonParent, clock);
}

DictationBoxBinding::~DictationBoxBinding() = default;

void DictationBoxBinding::wire(QWidget* buttonParent, Clock& clock)
{
    // The callback below uses the button, so it must exist before the watch begins.
    m_button = new DictationMicButton(clock, buttonParent);
    connect(m_button, &QAbstractButton::clicked, this, &DictationBoxBinding::micPressed);
    m_consumer.watch(dictationControllerProvider, [this](const DictationState& state) {
        m_button->setState(state.status, state.level);
        // The state also changes when only the level moves; without this test each such change
        // would rewrite the box and throw the cursor to the end.
        if (state.liveText != m_shownLive) {
            m_shownLive = state.liveText;
            m_into.heard(state.liveText);
        }
        // An unchanged error is shown once. A cleared error is remembered too, so the same message
        // can appear again later.
        if (state.error != m_shownError) {
            m_shownError = state.error;
            if (state.error)
                SnackBar::showOn(m_box, *state.error, SnackBar::Tone::danger);
        }
    });
}

void DictationBoxBinding::micPressed()
{
    ProviderContainer& container = m_consumer.container();
    DictationController& controller = container.read(dictationControllerProvider.notifier());
    if (container.read(dictationControllerProvider).status == DictationStatus::recording) {
        m_tasks.start([this, &controller](CancellationToken alive) -> QCoro::Task<void> {
            const std::optional<QString> words = co_await controller.stopAndTranscribe();
            // The binding may have gone during the wait, so its members are touched only while the
            // token is alive.
            if (!alive.isCancelled())
                m_into.finished(words);
        });
        return;
    }
    // While the last recording is being transcribed, a press does nothing.
    if (container.read(dictationControllerProvider).status != DictationStatus::idle)
        return;
    // The base must be taken before the controller starts, or the first live words would find none
    // and be ignored.
    m_into.started();
    m_tasks.start([this, &controller, &container](CancellationToken alive) -> QCoro::Task<void> {
        co_await controller.start();
        // If starting did not lead to a recording, the dictation is closed here, so the base does
        // not linger.
        if (!alive.isCancelled() && container.read(dictationControllerProvider).status != DictationStatus::recording)
            m_into.finished(std::nullopt);
    });
}

void DictationBoxBinding::cancel()
{
    ProviderContainer& container = m_consumer.container();
    m_tasks.start([this, &container](CancellationToken alive) -> QCoro::Task<void> {
        co_await container.read(dictationControllerProvider.notifier()).cancel();
        // The box goes back to its text from before dictation; if none was under way, it stays as
        // it is.
        if (!alive.isCancelled())
            m_into.finished(std::nullopt);
    });
}

}  // namespace brelvo

#include "features/ai/ui/dictation_hooks.h"

namespace brelvo {

namespace {

class BoundDictation final : public BoxDictation {
public:
    BoundDictation(ProviderContainer& container, QPlainTextEdit* box, QWidget* buttonParent, Clock& clock)
        : m_binding(std::make_unique<DictationBoxBinding>(container, box, buttonParent, clock))
    {
    }
    QWidget* micButton() const override { return m_binding->button(); }
    void cancel() override { m_binding->cancel(); }

private:
    std::unique_ptr<DictationBoxBinding> m_binding;
};

}  // namespace

std::unique_ptr<BoxDictation> dictateInto(ProviderContainer& container, QPlainTextEdit* box, QWidget* buttonParent,
                                          Clock& clock)
{
    return std::make_unique<BoundDictation>(container, box, buttonParent, clock);
}

}  // namespace brelvo
