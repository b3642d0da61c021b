/*
 * Drives the labels controller without widgets, printers or a share sheet. A recording screen
 * stands behind the controller's port and keeps its notices, busy changes and shared files, while
 * open() hands the controller two senders that note each job and can fail on demand. Most cases
 * are table rows: the row sets up the screen, open() makes a new controller, viewOn() builds the
 * view for a "Print on" choice, and settle() waits for the job to end. The preferences and the
 * provider container live through all rows of a test, so stored values carry over unless a row
 * resets them.
 */
#include "fake_clock.h"
#include "label_test_tickets.h"
#include "run_task.h"

#include "base/di/provider_container.h"
#include "core/storage/device_preferences.h"
#include "exceptions/app_exception.h"
#include "features/labels/services/labels_controller.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Writes down what the controller showed and shares as the case says.
class RecordingScreen : public LabelsScreenPort {
public:
    // Null until open() sets it, and null again after the screen is reset with {}. busyChanged()
    // reads through it, so every reset has to be followed by open() before a job is started.
    LabelsController* controller = nullptr;
    QStringList notices;
    QStringList shared;  // file names handed over
    QList<bool> busyAt;  // the controller's busy at each redraw
    // The action behind the last retry notice, kept so that a test can press Retry by calling it.
    std::function<void()> retry;
    std::optional<TicketSize> sizeShown;
    std::optional<LabelNudge> nudgeShown;
    std::optional<QString> refusal;  // given: sharing fails with it
    bool dismisses = false;          // the user closes the sheet without sharing

    void busyChanged() override { busyAt.append(controller->busy()); }
    void notify(QString text) override { notices.append(text); }
    // Marks the text, so that the expected notices tell a notice with a retry from a plain one.
    void notifyWithRetry(QString text, std::function<void()> again) override
    {
        notices.append(text + QStringLiteral(" [Retry]"));
        retry = std::move(again);
    }
    void showSize(TicketSize size) override { sizeShown = size; }
    void showNudge(LabelNudge nudge) override { nudgeShown = nudge; }
    // An exception thrown here is kept in the returned task and reaches the controller when it
    // awaits the result.
    QCoro::Task<ShareResult> share(QByteArray pdf, QString fileName) override
    {
        if (refusal)
            throw AppException(*refusal);
        // Notes the name only for bytes that begin like a PDF, so an empty or broken document
        // fails the comparison of shared names. The name is noted even if the user then dismisses
        // the sheet.
        if (pdf.startsWith("%PDF"))
            shared.append(fileName);
        // An empty result stands for a sheet closed without sharing, after which the controller is
        // expected to show no notice.
        co_return dismisses ? ShareResult{} : ShareResult{ShareOutcome::shared, fileName};
    }
};

// One call of a sender. The tickets are counted as listed, repeats included.
struct Sent {
    QString printer;
    int copies = 0;
    int tickets = 0;
};

// The members are declared in order of use: the controller refers to the screen, the container and
// the clock, and comes last so that it is destroyed first.
class LabelsControllerTest : public testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<DevicePreferences> preferences =
        std::make_shared<DevicePreferences>(folder.filePath(DevicePreferences::fileName));
    ProviderContainer container{std::vector<Override>{devicePreferencesProvider.overrideWithValue(preferences)}};
    test::FakeClock clock;
    RecordingScreen screen;
    QList<Sent> sent;
    std::optional<QString> printerFailure;  // given: every send fails with it
    std::unique_ptr<LabelsController> controller;

    void open(QList<ShelfTicket> tickets)
    {
        // Notes the job before it may throw, so a refused send still counts as one attempt.
        auto sending = [this](const PrinterDevice& printer, int copies, const QList<ShelfTicket>& tickets) {
            sent.append({printer.name, copies, int(tickets.size())});
            if (printerFailure)
                throw AppException(*printerFailure);
        };
        // The two senders take their arguments in different orders, the copies first for receipts
        // and after the layout for labels. Both pass them on to the same recorder.
        LabelSenders senders{
            .receipt = [sending](int copies, LabelLayout, PriceFormatter, PrinterDevice printer, TicketSize,
                                 QList<ShelfTicket> tickets, Clock&) -> QCoro::Task<void> {
                // Runs before the coroutine could suspend. That matters because a lambda's
                // captures belong to the lambda and not to the coroutine, which could outlive it.
                sending(printer, copies, tickets);
                co_return;
            },
            .labelPrinter = [sending](PriceFormatter, PrinterDevice printer, QList<ShelfTicket> tickets, LabelLayout,
                                      int copies, Clock&) -> QCoro::Task<void> {
                sending(printer, copies, tickets);
                co_return;
            },
        };
        // Replaces the controller of an earlier row. Only afterwards is the screen pointed at the
        // new one, so its constructor runs while the screen's pointer may still be null.
        controller = std::make_unique<LabelsController>(screen, container, std::move(tickets), clock, senders);
        screen.controller = controller.get();
    }

    // The screen's view with "Print on" set to the choice labelled `label`.
    LabelsView viewOn(const QString& label, const PrintSetup& setup = {})
    {
        const QList<LabelTarget> targets = labelTargetsOf(setup);
        // Takes the stored ticket size, so the view follows what a test has put into the
        // container.
        LabelsChoice choice{.ticketSize = container.read(ticketSizeProvider)};
        for (const LabelTarget& target : targets)
            if (target.label == label)
                choice.key = target.key;
        // Catches a label that the setup does not offer, such as a misspelt one in a table row.
        EXPECT_TRUE(choice.key) << label.toStdString();
        return labelsViewOf(targets, choice);
    }

    void settle()
    {
        // A job adds true and then false to busyAt, so an even length means that no job is half
        // done. An empty list passes as well, so this relies on the controller reporting busy
        // before print() returns. A failed ASSERT here leaves only settle(), and the test goes on.
        ASSERT_TRUE(test::waitUntil([&] { return screen.busyAt.size() % 2 == 0 && !controller->busy(); }));
    }
};

// A label printer with a size set, which the controller needs to offer printing on it. Nothing
// connects to it, as open() replaces the senders.
PrinterDevice labelBench()
{
    PrinterDevice bench = PrinterDevice::create(QStringLiteral("Back bench"), QStringLiteral("10.0.0.9"));
    bench.labelWidthMm = 50;
    bench.labelHeightMm = 30;
    return bench;
}

TEST_F(LabelsControllerTest, APageOrSheetIsMadeAndHandedOverUnderItsNameAndSaysWhatCameOfIt)
{
    struct Case {
        const char* name;
        QString printOn;
        bool testSheet = false;
        std::optional<QString> refusal;
        bool dismisses = false;
        QStringList shared;
        QStringList notices;
    };
    const QList<Case> cases{
        {"page", "A4 page", false, {}, false, {"Labels.pdf"}, {"Saved Labels.pdf"}},
        {"sheet",
         "Avery L7160 (21 to a sheet)",
         false,
         {},
         false,
         {"Labels Avery L7160.pdf"},
         {"Saved Labels Avery L7160.pdf"}},
        {"test sheet",
         "Avery L7651 (65 to a sheet)",
         true,
         {},
         false,
         {"Avery L7651 test sheet.pdf"},
         {"Saved Avery L7651 test sheet.pdf"}},
        {"closed unshared", "A4 page", false, {}, true, {"Labels.pdf"}, {}},
        {"share fails",
         "A4 page",
         false,
         QStringLiteral("The folder is read only."),
         false,
         {},
         {"Could not make the page: The folder is read only."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is reset in place, so it keeps its address, and what an earlier row recorded
        // is gone.
        screen = {};
        screen.refusal = c.refusal;
        screen.dismisses = c.dismisses;
        open({test::kFlatWhite, test::kMuffin});
        const LabelsView view = viewOn(c.printOn);
        if (c.testSheet)
            controller->printTestSheet(view);
        else
            controller->print(view, QStringLiteral("2"), QStringLiteral("3"));
        settle();
        EXPECT_EQ(screen.shared, c.shared);
        EXPECT_EQ(screen.notices, c.notices);
        // Exactly one busy period, ended also when sharing fails or is dismissed.
        EXPECT_EQ(screen.busyAt, (QList<bool>{true, false}));
    }
}

TEST_F(LabelsControllerTest, APrinterIsSentTheTicketsAndSaysHowManyLabelsWentOrStaysWithARetry)
{
    PrinterDevice till = PrinterDevice::create(QStringLiteral("Till"), QStringLiteral("10.0.0.5"));
    till.paperWidth = 80;
    struct Case {
        const char* name;
        PrintSetup setup;
        QString printOn;
        QString copies;
        std::optional<QString> failure;
        QStringList notices;
        // Copies of one ticket after the typed text has been read, whereas the notice gives the
        // total number of labels.
        int copiesSent;
    };
    // The list holds two equal tickets and a third. With 2 copies a label printer reports 2 x 2 =
    // 4 and a receipt printer 3 x 2 = 6. 5000 is cut to 999, giving 3 x 999 = 2997, and text that
    // is no number counts as 1. The refused row must stay last, because the retry after the loop
    // uses what it leaves behind.
    const QList<Case> cases{
        // A label printer prints a repeated ticket once, with the copies.
        {"label printer",
         test::setupWith(PrintJobKind::label, labelBench()),
         "Back bench",
         "2",
         {},
         {"Sent 4 labels to Back bench"},
         2},
        {"receipt printer",
         test::setupWith(PrintJobKind::receipt, till),
         "Till",
         "2",
         {},
         {"Sent 6 labels to Till"},
         2},
        {"copies above the most",
         test::setupWith(PrintJobKind::receipt, till),
         "Till",
         "5000",
         {},
         {"Sent 2997 labels to Till"},
         999},
        {"copies not a number",
         test::setupWith(PrintJobKind::label, labelBench()),
         "Back bench",
         "two",
         {},
         {"Sent 2 labels to Back bench"},
         1},
        {"refused",
         test::setupWith(PrintJobKind::label, labelBench()),
         "Back bench",
         "1",
         QStringLiteral("Connection refused"),
         {"Could not print on Back bench: Connection refused [Retry]"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = {};
        sent.clear();
        printerFailure = c.failure;
        open({test::kFlatWhite, test::kFlatWhite, test::kMuffin});
        controller->print(viewOn(c.printOn, c.setup), c.copies, QString());
        settle();
        EXPECT_EQ(screen.notices, c.notices);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].printer, c.printOn);
        EXPECT_EQ(sent[0].copies, c.copiesSent);
        // The sender gets the list with its repeats for either kind of printer; the controller
        // uses the distinct tickets only to count the labels in its notice.
        EXPECT_EQ(sent[0].tickets, 3);
        EXPECT_EQ(bool(screen.retry), c.failure.has_value());
    }

    // The retry sends the same again.
    printerFailure.reset();
    // Calls the action left by the last row, whose controller is still alive. The list of sent
    // jobs is not cleared, so the retry shows up as its second entry.
    screen.retry();
    settle();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].printer, "Back bench");
    EXPECT_EQ(screen.notices.last(), "Sent 2 labels to Back bench");
}

// A 58 mm roll is too narrow for the ticket, so the view refuses. Neither call may even report
// busy, which is why the test checks at once without settle().
TEST_F(LabelsControllerTest, AViewThatCannotPrintSendsNothing)
{
    PrinterDevice narrow = PrinterDevice::create(QStringLiteral("Till"), QStringLiteral("10.0.0.5"));
    narrow.paperWidth = 58;
    open({test::kFlatWhite});
    const LabelsView view = viewOn(QStringLiteral("Till"), test::setupWith(PrintJobKind::receipt, narrow));
    ASSERT_FALSE(view.canPrint);
    controller->print(view, QStringLiteral("1"), QString());
    controller->printTestSheet(view);  // not a sheet
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(screen.busyAt.isEmpty());
}

TEST_F(LabelsControllerTest, ATypedSizeOrNudgeIsStoredOrPutBackWithItsRange)
{
    struct Case {
        const char* name;
        bool nudge;
        QString first, second;
        std::optional<TicketSize> storedSize;
        std::optional<LabelNudge> storedNudge;
        QString notice;  // none: stored
    };
    // An empty height keeps the stored 25. A comma is read as a decimal sign. Text such as "--1"
    // or "+1" is not taken as a number and leaves the stored value without a notice, whereas a
    // readable number out of range brings the notice with the range.
    const QList<Case> cases{
        {"comma length", false, "62,5", "", TicketSize{62.5, 25}, {}, {}},
        {"too short",
         false,
         "45",
         "25",
         TicketSize{70, 25},
         {},
         "A ticket can be 50 to 190 mm long and 20 to 80 mm tall."},
        {"too tall",
         false,
         "70",
         "81",
         TicketSize{70, 25},
         {},
         "A ticket can be 50 to 190 mm long and 20 to 80 mm tall."},
        {"nudge left by a comma", true, "-2,5", "1", {}, LabelNudge{-2.5, 1}, {}},
        {"two signs keep the side", true, "--1", "+1", {}, LabelNudge{0, 0}, {}},
        {"more than five", true, "0", "6", {}, LabelNudge{0, 0}, "Move it by up to 5 mm either way."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The container outlives the row, so size and nudge go back to a known start. Otherwise a
        // refused value would be compared with whatever the previous row stored.
        container.read(ticketSizeProvider.notifier()).set(TicketSize{70, 25});
        container.read(labelNudgeProvider.notifier()).set(LabelNudge{});
        screen = {};
        open({test::kFlatWhite});
        if (c.nudge)
            controller->commitNudge(c.first, c.second);
        else
            controller->commitSize(c.first, c.second);
        if (c.storedSize)
            EXPECT_EQ(container.read(ticketSizeProvider), *c.storedSize);
        if (c.storedNudge)
            EXPECT_EQ(container.read(labelNudgeProvider), *c.storedNudge);
        EXPECT_EQ(screen.notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        const bool putBack = !c.notice.isEmpty();
        // The screen is told to show the old value again only when the typed one was refused, and
        // only for the pair of fields that was edited.
        EXPECT_EQ(screen.sizeShown.has_value(), putBack && !c.nudge);
        EXPECT_EQ(screen.nudgeShown.has_value(), putBack && c.nudge);
    }
}

}  // namespace
