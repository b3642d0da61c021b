#pragma once

#include "core/theme/status_tone.h"

#include <QString>

namespace brelvo {

// The status of a form section, a filed record or a scheduled task, in this order.
enum class FormStatus { pass, actionRequired, fail, notStarted };

// Each status shows in the tone of the same meaning; not started is neutral.
struct FormStatusX {
    static constexpr StatusTone tone(FormStatus status)
    {
        switch (status) {
        case FormStatus::pass: return StatusTone::pass;
        case FormStatus::actionRequired: return StatusTone::actionRequired;
        case FormStatus::fail: return StatusTone::fail;
        case FormStatus::notStarted: return StatusTone::neutral;
        }
        return StatusTone::neutral;
    }

    static QString label(FormStatus status)
    {
        switch (status) {
        case FormStatus::pass: return QStringLiteral("Pass");
        case FormStatus::actionRequired: return QStringLiteral("Action needed");
        case FormStatus::fail: return QStringLiteral("Incomplete");
        case FormStatus::notStarted: return QStringLiteral("Not started");
        }
        return {};
    }

    // The tone's colours for the current theme.
    static std::shared_ptr<const StatusToneTokens> style(FormStatus status, const PosTokens& tokens)
    {
        return StatusToneX::solveFor(tone(status), tokens);
    }
};

}  // namespace brelvo
