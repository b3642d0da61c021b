#pragma once

// What a page of a captured document shows of its capture (a ring while it runs, then the
// paper, or why there is none) and what it tells staff after Print, Save PDF and Email: a
// failure by its action's lead followed by the error's text.

#include "core/connectivity/failure_after_lead.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/email/receipt_email_queue.h"

#include <QString>

#include <exception>
#include <memory>

namespace brelvo {

struct CapturedPaperView {
    enum class Stage { capturing, paper, failed };
    Stage stage = Stage::capturing;
    QString problem;  // when failed
    bool operator==(const CapturedPaperView&) const = default;
};

// The capture once it ended with `surface` or `failure`.
inline CapturedPaperView capturedPaperView(const std::shared_ptr<CapturePrinter>& surface,
                                           const std::exception_ptr& failure)
{
    if (surface && !failure)
        return {CapturedPaperView::Stage::paper, {}};
    if (!failure)
        return {CapturedPaperView::Stage::failed, QStringLiteral("Error generating preview.")};
    return {CapturedPaperView::Stage::failed, failureAfterLead(QStringLiteral("Error generating preview: "), failure)};
}

struct CapturedNotice {
    enum class Tone { plain, success, danger };
    QString text;
    Tone tone = Tone::plain;
    bool operator==(const CapturedNotice&) const = default;
};

// After Print: the printing's own outcome, or the failure after `failureLead`.
inline CapturedNotice capturedPrintNotice(const QString& outcome, const std::exception_ptr& failure,
                                          const QString& failureLead)
{
    if (failure)
        return {failureAfterLead(failureLead, failure), CapturedNotice::Tone::danger};
    return {outcome, CapturedNotice::Tone::plain};
}

// When the PDF could not be made (where it could not be saved, the share sheet says).
inline CapturedNotice capturedPdfFailure(const std::exception_ptr& failure)
{
    return {failureAfterLead(QStringLiteral("PDF error: "), failure), CapturedNotice::Tone::danger};
}

// After Email: sent or queued to `to`, or why not.
inline CapturedNotice capturedEmailNotice(bool sent, const std::exception_ptr& failure, const QString& what,
                                          const QString& to)
{
    if (failure)
        return {failureAfterLead(QStringLiteral("Email failed: "), failure), CapturedNotice::Tone::danger};
    return {ReceiptEmailQueue::sentMessage(sent, what, to), CapturedNotice::Tone::success};
}

}  // namespace brelvo
