#pragma once

// Dictation offered to the text boxes of other features' screens: the box gets its mic button
// (placed by the caller) with the calling order of `DictationBoxBinding`; the dictation state
// itself is `dictationControllerProvider`'s.

#include "base/clock.h"

#include <memory>

class QPlainTextEdit;
class QWidget;

namespace brelvo {

class ProviderContainer;

class BoxDictation {
public:
    virtual ~BoxDictation() = default;
    virtual QWidget* micButton() const = 0;
    virtual void cancel() = 0;
};

// The button is made a child of `buttonParent`.
std::unique_ptr<BoxDictation> dictateInto(ProviderContainer& container, QPlainTextEdit* box, QWidget* buttonParent,
                                          Clock& clock = Clock::system());

}  // namespace brelvo
