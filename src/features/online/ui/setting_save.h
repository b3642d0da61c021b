#pragma once

// One setting written from an online screen: the screen shows itself busy while it is written,
// says how it went and draws itself again.

#include "base/async/cancellation_token.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <utility>

namespace brelvo {

// How a screen shows a write: its busy flag, what draws that flag, and how it says a result
// (`failed` for a failure).
struct SettingSaveLook {
    bool& busy;
    std::function<void()> showBusy;
    std::function<void(const QString& text, bool failed)> report;
};

// How a failed write is told: its lead followed by the error's text, or, for a write whose
// screen has no such lead, the failure's sentence for staff with `lead` as its lead.
struct SettingFailure {
    enum class Form { afterLead, staffSentence };
    SettingFailure(QString lead, Form form = Form::afterLead) : lead(std::move(lead)), form(form) {}
    QString lead;
    Form form;
};

// Sets busy and draws it, runs `write`, then says `done` (nothing when empty) or, when it threw,
// the failure as `failed` tells it. Unless the screen went meanwhile (`shown` cancelled), busy is
// cleared and `after` draws the screen again (its busy state when none is given).
QCoro::Task<void> saveSetting(CancellationToken shown, SettingSaveLook look, std::function<QCoro::Task<void>()> write,
                              QString done, SettingFailure failed, std::function<void()> after = {});

}  // namespace brelvo
