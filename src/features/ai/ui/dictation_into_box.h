#pragma once

// Dictation into one text box: the live and final words go after the text that was there when
// dictation began. `DictationBoxBinding` gives a box its mic button and follows the calling order
// every screen keeps: the mic action, the live words, errors in a snack bar, cancel.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace brelvo {

class DictationMicButton;

class DictationIntoBox {
public:
    explicit DictationIntoBox(QLineEdit* box);
    explicit DictationIntoBox(QPlainTextEdit* box);

    // Remembers the box's text without its trailing white space, and gives it.
    QString started();
    void heard(const QString& words);
    void finished(const std::optional<QString>& words);
    bool isUnderWay() const { return m_base.has_value(); }

    static QString join(const QString& base, const QString& words);

private:
    void set(const QString& text);

    std::function<QString()> m_text;
    std::function<void(const QString&)> m_set;
    std::optional<QString> m_base;
};

class DictationBoxBinding : public QObject {
    Q_OBJECT
public:
    // The button is made a child of `buttonParent`; the caller places it.
    DictationBoxBinding(ProviderContainer& container, QLineEdit* box, QWidget* buttonParent,
                        Clock& clock = Clock::system());
    DictationBoxBinding(ProviderContainer& container, QPlainTextEdit* box, QWidget* buttonParent,
                        Clock& clock = Clock::system());
    ~DictationBoxBinding() override;

    DictationMicButton* button() const { return m_button; }
    // The mic action: start, or stop and put the words in the box.
    void micPressed();
    void cancel();

private:
    void wire(QWidget* buttonParent, Clock& clock);

    QWidget* m_box;
    DictationIntoBox m_into;
    ProviderConsumer m_consumer;
    DictationMicButton* m_button = nullptr;
    QString m_shownLive;
    std::optional<QString> m_shownError;
    TaskScope m_tasks;
};

}  // namespace brelvo
