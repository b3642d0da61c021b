#pragma once

// "Share or print": the shown week as a PDF, handed to the platform's share sheet.

#include "features/roster/model/roster_week_view.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace brelvo {

class ProviderContainer;

// Does nothing while a share runs. "Saved " and the file's name only after a save, nothing when
// the sheet was dismissed, and "Could not share the roster: " with the failure's text, on
// `context`.
QCoro::Task<void> shareRosterWeek(ProviderContainer& container, QWidget* context, QDate week, RosterWeekView view);

}  // namespace brelvo
