/*
 * Checks how the outcome of printing, e-mailing, making a PDF or drawing a preview becomes the
 * message shown to the user. Failures travel as exception_ptr, and a null one means that nothing
 * was thrown. Each test is a table whose cases call the function under test and name the expected
 * text with its tone or stage.
 */
#include "exceptions/app_exception.h"
#include "exceptions/transport_exception.h"
#include "features/print/services/documents/captured_document_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;

namespace {

// make_exception_ptr stores the static type of its argument. Taking the concrete type as a
// template parameter keeps it whole; through a base class parameter the exception would be sliced.
template <typename Failure>
std::exception_ptr failed(Failure failure)
{
    return std::make_exception_ptr(std::move(failure));
}

}  // namespace

// A failure is its action's lead followed by the error's text, a printer's or the shop's own words.
TEST(CapturedDocumentView, EachOutcomeIsTheOutcomeOrTheLeadAndTheError)
{
    using Tone = CapturedNotice::Tone;
    // Three kinds of failure: one worded for the user, one from the standard library and one from
    // the network. All are shown with their own text after the lead.
    const std::exception_ptr printer =
        failed(AppException(QStringLiteral("Print failed with: Error. Printer connection timeout")));
    const std::exception_ptr technical = failed(std::runtime_error("QTcpSocket: error 1 at 0x5581"));
    const std::exception_ptr offline = failed(TransportException("Connection refused"));
    struct Case {
        const char* name;
        CapturedNotice notice;
        CapturedNotice expected;
    };
    // For an e-mail the failure decides before the flag does. The flag true means sent; false
    // without a failure means queued, which still has the success tone; false with a failure gives
    // the "Email failed: " lead. A finished print, by contrast, has the plain tone.
    for (const Case& each : {
             Case{"printed",
                  capturedPrintNotice("Receipt sent to printer", nullptr, "Print error: "),
                  {"Receipt sent to printer", Tone::plain}},
             Case{"the printer's own words",
                  capturedPrintNotice({}, printer, "Print error: "),
                  {"Print error: Print failed with: Error. Printer connection timeout", Tone::danger}},
             Case{"a technical failure after the page's lead",
                  capturedPrintNotice({}, technical, "Print failed: "),
                  {"Print failed: QTcpSocket: error 1 at 0x5581", Tone::danger}},
             Case{"the PDF could not be made",
                  capturedPdfFailure(failed(AppException(QStringLiteral("No transactions to print")))),
                  {"PDF error: No transactions to print", Tone::danger}},
             Case{"e-mailed",
                  capturedEmailNotice(true, nullptr, "Receipt", "mary@example.com"),
                  {"Receipt emailed to mary@example.com", Tone::success}},
             Case{"queued",
                  capturedEmailNotice(false, nullptr, "Statement", "mary@example.com"),
                  {"Statement will be emailed to mary@example.com when you're back online", Tone::success}},
             Case{"the e-mail refused in the shop's words",
                  capturedEmailNotice(false, failed(AppException(QStringLiteral("Enter one e-mail address."))),
                                      "Receipt", "a;b"),
                  {"Email failed: Enter one e-mail address.", Tone::danger}},
             Case{"the e-mail without the internet",
                  capturedEmailNotice(false, offline, "Receipt", "mary@example.com"),
                  {"Email failed: Connection refused", Tone::danger}},
         }) {
        // The cases share the same two checks, so the trace is what tells which of them failed.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.notice.text, each.expected.text);
        EXPECT_EQ(each.notice.tone, each.expected.tone);
    }
}

TEST(CapturedDocumentView, APreviewThatCouldNotBeMadeSaysWhyAfterItsLead)
{
    using Stage = CapturedPaperView::Stage;
    // Held by a shared_ptr because the view takes it that way, and a null one stands for a preview
    // that was not drawn.
    const auto surface = std::make_shared<CapturePrinter>(PrintPaper::mm80);
    struct Case {
        const char* name;
        std::shared_ptr<CapturePrinter> surface;
        std::exception_ptr failure;
        CapturedPaperView expected;
    };
    // The stage depends on whether there is a surface. The last case has neither surface nor
    // failure, and its message then ends in a full stop instead of a colon with nothing after it.
    for (const Case& each : {
             Case{"drawn", surface, nullptr, {Stage::paper, {}}},
             Case{"the shop's own words",
                  nullptr,
                  failed(AppException(QStringLiteral("No site selected"))),
                  {Stage::failed, "Error generating preview: No site selected"}},
             Case{"a technical failure",
                  nullptr,
                  failed(std::runtime_error("bad_alloc in layout")),
                  {Stage::failed, "Error generating preview: bad_alloc in layout"}},
             Case{"nothing came back", nullptr, nullptr, {Stage::failed, "Error generating preview."}},
         }) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(capturedPaperView(each.surface, each.failure), each.expected);
    }
}
