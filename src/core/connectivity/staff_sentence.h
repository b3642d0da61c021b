#pragma once

// How a screen with no fixed lead of its own tells staff that something failed: never the
// technical text, which goes to the feature's log instead (a fixed lead followed by the error's
// text is failureAfterLead's).

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace brelvo {

// What staff read when the till cannot reach the internet.
QString offlineSentence();

// An AppException's own sentence; the offline sentence when isOfflineError holds; otherwise
// `lead` alone, with the failure's technical text logged to `category` as a warning.
//   m_message->setText(staffSentence(std::current_exception(), tr("Couldn't save the program."), lcCustomers()));
QString staffSentence(const std::exception_ptr& failure, const QString& lead, const QLoggingCategory& category);

}  // namespace brelvo
