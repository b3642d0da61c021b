/*
 * Runs one write as a coroutine between raising and clearing a screen's busy flag; an error thrown
 * by the write is caught and reported here, not passed on to the awaiting caller.
 */
#include "features/online/ui/setting_save.h"

#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "utils/log_categories.h"

#include <exception>
#include <utility>

namespace brelvo {

QCoro::Task<void> saveSetting(CancellationToken shown, SettingSaveLook look, std::function<QCoro::Task<void>()> write,
                              QString done, SettingFailure failed, std::function<void()> after)
{
    look.busy = true;
    look.showBusy();
    try {
        // Made before it is awaited: g++ 12 destroys the temporaries of a co_await expression
        // twice when the awaited task fails.
        QCoro::Task<void> writing = write();
        co_await std::move(writing);
        if (!shown.isCancelled() && !done.isEmpty())
            look.report(done, false);
    } catch (...) {
        if (!shown.isCancelled())
            look.report(failed.form == SettingFailure::Form::afterLead
                            ? failureAfterLead(failed.lead, std::current_exception())
                            : staffSentence(std::current_exception(), failed.lead, lcOnline()),
                        true);
    }
    // look.busy is a reference and the callbacks may use the screen, so neither is touched once
    // shown is cancelled.
    if (shown.isCancelled())
        co_return;
    // A given after runs in place of showBusy, so it has to draw the cleared flag too.
    look.busy = false;
    (after ? after : look.showBusy)();
}

}  // namespace brelvo
