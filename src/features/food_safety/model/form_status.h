#pragma once

#include "core/theme/status_tone.h"

namespace brelvo {

// The state a form is in at the site.
enum class FormStatus { pass, actionRequired, fail };

// Each status shows in the tone of the same meaning.
struct FormStatusX {
    static constexpr StatusTone tone(FormStatus status)
    {
        switch (status) {
        case FormStatus::pass: return StatusTone::pass;
        case FormStatus::actionRequired: return StatusTone::actionRequired;
        case FormStatus::fail: return StatusTone::fail;
        }
        return StatusTone::neutral;
    }
};

}  // namespace brelvo
