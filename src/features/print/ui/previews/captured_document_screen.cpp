/*
 * Shows a captured document as paper on a shadowed sheet and runs its Print, Save PDF and Email
 * actions. The capture is a function, and the view, the PDF and the e-mail each call it anew, so
 * none of them shares a printer object with another. Every action is a coroutine that waits for
 * slow work, keeps an exception as a value, and checks its cancellation token before it touches
 * the screen again, because the page may have closed meanwhile. Results are then told in a snack
 * bar over that page. The hand-drawn paper and the sheet are built from separate parts, so other
 * pages can use them without the full screen.
 */
#include "features/print/ui/previews/captured_document_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/print/services/documents/capture_printer_pdf_renderer.h"
#include "features/print/services/documents/captured_document_view.h"
#include "features/print/services/email/receipt_email_queue.h"
#include "features/print/ui/previews/capture_printer_preview.h"
#include "features/print/ui/previews/email_dialog.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

#include <utility>

namespace brelvo {

namespace {

// The shadow must fit in this margin: its outermost ring ends 13 below the sheet (10 of growth, 2
// of shift and 1 more), so a smaller inset than that would cut it off.
constexpr int kSheetInset = 16;

// The page's own background with the sheet's soft shadow painted under it.
class CapturedSheetBackground : public QWidget {
public:
    // The sheet takes all the width inside the margins up to its maximum, and the layout splits
    // what is left over. In a background 800 wide, a sheet of 400 starts at 200.
    explicit CapturedSheetBackground(int sheetWidth)
    {
        setObjectName(QStringLiteral("print-preview-background"));
        auto* around = new QHBoxLayout(this);
        around->setContentsMargins(kSheetInset, kSheetInset, kSheetInset, kSheetInset);
        m_sheet = new QWidget;
        m_sheet->setObjectName(QStringLiteral("print-preview-sheet"));
        m_sheet->setMaximumWidth(sheetWidth);
        around->addWidget(m_sheet, 1);
    }

    QWidget* sheet() const { return m_sheet; }

protected:
    // The shadow follows the sheet's current geometry on each paint, so resizing needs no stored
    // shape.
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Only around the sheet: what lies under it stays the page's own.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(m_sheet->geometry())));
        // The shift of 2 downwards makes the shadow heavier below than above, as if lit from the
        // top.
        const QRectF sheet = QRectF(m_sheet->geometry()).translated(0, 2);
        // Rings fading outwards read as a soft shadow without an offscreen effect over the paper.
        constexpr int rings = 8;
        // The rings overlap, so the shade builds up towards the sheet. Only the largest reaches 10
        // out at the sides, at 3.5% ink; beside the edge all eight lie on each other, which comes
        // to about 25%. Changing the ring count or the alpha therefore changes the darkness at the
        // edge as well as the fade.
        for (int ring = rings; ring >= 1; --ring) {
            QColor shade = t.ink;
            shade.setAlphaF(0.035f);
            painter.setBrush(shade);
            const double grow = ring * 1.25;
            // The corner radius grows with the ring, which keeps the band equally wide around the
            // corners.
            painter.drawRoundedRect(sheet.adjusted(-grow, -grow + 1, grow, grow + 1), 4 + grow, 4 + grow);
        }
    }

private:
    QWidget* m_sheet = nullptr;
};

SnackBar::Tone snackTone(CapturedNotice::Tone tone)
{
    switch (tone) {
    case CapturedNotice::Tone::plain: return SnackBar::Tone::plain;
    case CapturedNotice::Tone::success: return SnackBar::Tone::success;
    case CapturedNotice::Tone::danger: return SnackBar::Tone::danger;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new tone is not mapped.
    return SnackBar::Tone::plain;
}

// The time on screen is measured by the clock passed in, so the caller decides what time means
// here.
void tellOutcome(QWidget* screen, Clock& clock, const QString& text, SnackBar::Tone tone)
{
    SnackBar::showOn(screen, text, tone)->lastFor(capturedOutcomeTime, clock);
}

void tellOutcome(QWidget* screen, Clock& clock, const CapturedNotice& notice)
{
    tellOutcome(screen, clock, notice.text, snackTone(notice.tone));
}

// The limit is a backstop: a progress message whose work never reports an end still leaves the
// screen.
void tellProgress(QWidget* screen, Clock& clock, const QString& text)
{
    SnackBar::showOn(screen, text)->withProgress(clock)->lastFor(capturedProgressLimit, clock);
}

}  // namespace

// The spinner stands in the column from the start, and the capture begins during construction. The
// function is moved into the task, so the caller need not keep its own copy.
CapturedDocumentView::CapturedDocumentView(CaptureDocument capture, QWidget* parent)
    : QWidget(parent),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CapturedDocumentView"); })
{
    setObjectName(QStringLiteral("print-preview-capture"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addStretch(1);
    loading->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    loading->addStretch(1);
    m_column->addWidget(m_loading, 1);
    m_tasks.start([this, capture = std::move(capture)](CancellationToken alive) -> QCoro::Task<void> {
        std::shared_ptr<CapturePrinter> surface;
        std::exception_ptr failure;
        // Success and failure both leave this block as values, so one cancellation check covers
        // the two before the view is touched.
        try {
            surface = co_await capture();
        } catch (...) {
            failure = std::current_exception();
        }
        // After cancellation the view may already be destroyed, so neither a member nor show() may
        // be used past this point.
        if (alive.isCancelled())
            co_return;
        show(std::move(surface), failure);
    });
}

CapturedDocumentView::~CapturedDocumentView() = default;

// Replaces the spinner with either the paper or a message. It runs once per view, since each call
// adds another page to the column and removes nothing but the spinner.
void CapturedDocumentView::show(std::shared_ptr<CapturePrinter> surface, std::exception_ptr failure)
{
    // The capture ends once, so its spinner goes for good.
    delete std::exchange(m_loading, nullptr);
    const CapturedPaperView view = capturedPaperView(surface, failure);
    // Every stage other than paper ends here with its problem text. The code below dereferences
    // the surface, so the paper stage must come only with a printer that is not null.
    if (view.stage != CapturedPaperView::Stage::paper) {
        auto* error = new QLabel(view.problem);
        error->setObjectName(QStringLiteral("print-preview-error"));
        error->setWordWrap(true);
        // Error text can hold angle brackets or other markup, which a label would otherwise try to
        // interpret.
        error->setTextFormat(Qt::PlainText);
        setTextRole(error, TextRole::bodyMedium, TextTone::danger);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(error);
        column->addStretch(1);
        m_column->addWidget(page, 1);
        return;
    }
    QScrollArea* scroll = clearScrollArea(QStringLiteral("print-preview-scroll"), Qt::Vertical);
    // The preview reads the printer while it is constructed, so the surface may be released when
    // this method returns.
    scroll->setWidget(new CapturePrinterPreview(*surface));
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_column->addWidget(scroll, 1);
}

namespace {

// A rule of its own thickness: the theme's sheet holds a frame's line to one pixel.
class PaperRule : public QWidget {
public:
    explicit PaperRule(int thickness) { setFixedHeight(thickness); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), PosTokensContext::of(this).rule); }
};

}  // namespace

// The methods that add content append to this one column, so the order of the calls is the order
// from top to bottom.
OnScreenPaper::OnScreenPaper(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("on-screen-paper"));
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(6);
}

void OnScreenPaper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PosTokensContext::of(this).surface);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

namespace {

// The role is applied before the font is read back, so the italic and the letter spacing are laid
// over the role's font. In the other order the copied font would lack what the role sets.
QLabel* paperLabel(const QString& text, const OnScreenPaper::Look& look)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, look.role, look.tone, look.weight);
    // The role sets the size and weight each time the theme polishes it; the rest of the font stays.
    QFont font = label->font();
    font.setItalic(look.italic);
    // Zero means that the font keeps its own spacing.
    if (look.spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, look.spacing);
    label->setFont(font);
    return label;
}

}  // namespace

// The alignment is set on the label's text and not on its place in the column. The label thus
// keeps the full width to wrap in. The paper owns it, and the returned pointer serves for later
// changes.
QLabel* OnScreenPaper::text(const QString& text, Look look, Qt::Alignment align)
{
    QLabel* label = paperLabel(text, look);
    label->setWordWrap(true);
    label->setAlignment(align);
    m_column->addWidget(label);
    return label;
}

// The 4 on each side come on top of the column's own spacing of 6, so a rule between two texts
// stands 10 away from both.
void OnScreenPaper::rule(int thickness)
{
    m_column->addSpacing(4);
    m_column->addWidget(new PaperRule(thickness));
    m_column->addSpacing(4);
}

// Stretches decide the layout: one between the texts pushes them to the sides, while one at each
// end holds them together in the middle. Neither label wraps, so a long text widens the row.
QLabel* OnScreenPaper::row(const QString& label, Look labelLook, const QString& value, Look valueLook, bool centred)
{
    auto* line = new QHBoxLayout;
    // Centred texts touch each other, so any gap between them has to be part of the texts. At the
    // sides, at least 8 stays free between label and value.
    line->setSpacing(centred ? 0 : 8);
    if (centred)
        line->addStretch(1);
    line->addWidget(paperLabel(label, labelLook), 0, Qt::AlignVCenter);
    if (!centred)
        line->addStretch(1);
    QLabel* shown = paperLabel(value, valueLook);
    line->addWidget(shown, 0, Qt::AlignVCenter);
    if (centred)
        line->addStretch(1);
    m_column->addLayout(line);
    return shown;
}

// An alignment keeps the widget at its preferred size. Passing none lets it fill the width of the
// column.
void OnScreenPaper::add(QWidget* widget, Qt::Alignment align)
{
    m_column->addWidget(widget, 0, align);
}

// This height is added to the column's spacing between the neighbours and does not replace it.
void OnScreenPaper::space(int height)
{
    m_column->addSpacing(height);
}

// The sign follows the currency mark: 1234.5 gives "$1234.50" and -5 gives "$-5.00".
QString OnScreenPaper::money(double amount)
{
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

// The conversion to the zone comes before the date is taken, because it can move the day: 20:00
// UTC in a zone ten hours ahead belongs to the next one. A stored time without an offset is read
// as the machine's local time.
QString OnScreenPaper::dayMonthYear(const QString& stored, const QTimeZone& zone)
{
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return stored;
    const QDate day = at.toTimeZone(zone).date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year(), 4, 10, QLatin1Char('0'));
}

// The column is an output: whatever the caller's pointer held is replaced by the layout inside the
// sheet. The background comes back without a parent, so the caller must put it in a layout or own
// it.
QWidget* capturedSheetBackground(QVBoxLayout*& column, int width)
{
    auto* background = new CapturedSheetBackground(width);
    column = new QVBoxLayout(background->sheet());
    column->setContentsMargins(0, 0, 0, 0);
    return background;
}

CapturedActionBar addCapturedActionBar(QVBoxLayout* page)
{
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 16);
    actions->setSpacing(8);
    CapturedActionBar bar;
    bar.print = setupDialogButton(QStringLiteral("Print"), QStringLiteral("print-preview-print"), SetupButtonLook::outlined);
    bar.print->setIcon(posIcon(PosIcon::print));
    bar.savePdf =
        setupDialogButton(QStringLiteral("Save PDF"), QStringLiteral("print-preview-save-pdf"), SetupButtonLook::outlined);
    bar.savePdf->setIcon(posIcon(PosIcon::description));
    bar.email = setupDialogButton(QStringLiteral("Email"), QStringLiteral("print-preview-email"), SetupButtonLook::filled);
    bar.email->setIcon(posIcon(PosIcon::email, TextTone::onAccent));
    // The same stretch for each gives equal widths, and when one button is hidden the others share
    // its room.
    for (QPushButton* button : {bar.print, bar.savePdf, bar.email})
        actions->addWidget(button, 1);
    page->addLayout(actions);
    return bar;
}

// The function and the stem are taken by value because the coroutine outlives the call that starts
// it. The share sheet and the clock are references and must last until it ends, while the screen
// is used only as long as the token holds.
QCoro::Task<void> saveCapturedPdf(QWidget* screen, ShareSheet& sheet, Clock& clock, CancellationToken alive,
                                  CaptureDocument capture, QString stem)
{
    const QString generating = QStringLiteral("Generating PDF…");
    tellProgress(screen, clock, generating);
    const QString failureLead = QStringLiteral("PDF error: ");
    std::exception_ptr failure;
    QByteArray pdf;
    try {
        // This pointer keeps the printer alive while the renderer, which gets it by reference, is
        // awaited.
        const std::shared_ptr<CapturePrinter> surface = co_await capture();
        pdf = co_await CapturePrinterPdfRenderer().render(*surface);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    if (failure) {
        tellOutcome(screen, clock, capturedPdfFailure(failure));
        co_return;
    }
    // The progress goes before the save dialog asks; a cancelled save says nothing.
    if (SnackBar* bar = SnackBar::showOn(screen, generating); bar->text() == generating)
        bar->dismiss();
    // The save dialog can stay open for long, and the screen may vanish under it. The callback
    // therefore checks both this guarded pointer and the token before it says anything.
    const QPointer<QWidget> shown(screen);
    co_await shareSaying(sheet, pdf, stem + QStringLiteral(".pdf"), QStringLiteral("application/pdf"), QString(),
                         failureLead, [shown, alive, &clock](const QString& text, bool failed) {
                             if (shown && !alive.isCancelled())
                                 tellOutcome(shown, clock, text,
                                             failed ? SnackBar::Tone::danger : SnackBar::Tone::success);
                         });
}

// The dialog comes before the capture, so a cancelled e-mail costs no layout work. What the user
// typed replaces the suggested address, subject and message, while the store name and the
// outcome's wording stay the caller's.
QCoro::Task<void> emailCaptured(QWidget* screen, ProviderContainer& container, CancellationToken alive,
                                CaptureDocument capture, CapturedEmail email)
{
    const std::optional<EmailDialogResult> typed =
        co_await showEmailDialog(screen, email.suggested, email.subject, email.message, alive);
    // An empty answer covers a cancelled dialog as well as one that never opened.
    if (!typed || alive.isCancelled())
        co_return;
    Clock& clock = container.read(clockProvider);
    tellProgress(screen, clock, email.sending);
    std::exception_ptr failure;
    // It stays false when the capture or the sending throws, so the notice needs the failure too
    // to tell an error from a document that was merely not sent.
    bool sent = false;
    try {
        const std::shared_ptr<CapturePrinter> surface = co_await capture();
        // The order here differs from the dialog's: the message leads, and the subject and the
        // address come last.
        sent = co_await container.read(receiptEmailQueueProvider)
                   .send(typed->message, *surface, email.store, typed->subject, typed->email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    tellOutcome(screen, clock, capturedEmailNotice(sent, failure, email.what, typed->email));
}

QString capturedStoreName(ProviderContainer& container)
{
    // A site with an empty name counts as no site, so the e-mail never carries a blank shop name.
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    return site && !site->name.isEmpty() ? site->name : QStringLiteral("Store");
}

CapturedDocumentScreen::CapturedDocumentScreen(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_inputs(std::move(inputs)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CapturedDocumentScreen"); })
{
    setObjectName(m_inputs.key);
    setProperty("fillsWindow", true);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolButton* back = nullptr;
    // Without a way back there is no button, and the bar gets a null pointer in its place.
    if (m_inputs.onBack) {
        back = new QToolButton;
        back->setObjectName(QStringLiteral("print-preview-back"));
        back->setIcon(posIcon(PosIcon::arrowBack, TextTone::barInk));
        back->setToolTip(QStringLiteral("Back"));
        connect(back, &QToolButton::clicked, this, [this] { m_inputs.onBack(); });
    }
    auto* bar = new AppBarFrame(back, m_inputs.title, this);
    for (QWidget* action : m_inputs.barActions)
        bar->addTrailing(action);
    column->addWidget(bar);
    QVBoxLayout* sheet = nullptr;
    // This call fills in the sheet's column, so it has to run before anything is added to the
    // sheet.
    column->addWidget(capturedSheetBackground(sheet, m_inputs.sheetWidth), 1);
    // With a hand-drawn paper nothing is captured for display; the capture first runs when the
    // user saves or e-mails.
    if (m_inputs.paper) {
        QScrollArea* scroll = clearScrollArea(QStringLiteral("print-preview-scroll"), Qt::Vertical);
        scroll->setWidget(m_inputs.paper());
        // The paper takes the width of the view instead of its own preferred one, so its centred
        // texts and side-by-side rows use the whole sheet.
        scroll->setWidgetResizable(true);
        sheet->addWidget(scroll);
    } else {
        // The view gets a copy of the function, because the page needs its own for later presses.
        sheet->addWidget(new CapturedDocumentView(m_inputs.capture));
    }
    m_actions = addCapturedActionBar(column);
    m_actions.savePdf->setVisible(m_inputs.offersPdf);
    // Each press is its own run; a second press starts another.
    connect(m_actions.print, &QPushButton::clicked, this, [this] { m_tasks.start(print()); });
    connect(m_actions.savePdf, &QPushButton::clicked, this, [this] { m_tasks.start(savePdf()); });
    connect(m_actions.email, &QPushButton::clicked, this, [this] { m_tasks.start(email()); });
}

CapturedDocumentScreen::~CapturedDocumentScreen() = default;

// The outcome text and the exception go to one function that picks the wording and the tone, so
// this method only waits, checks and shows.
QCoro::Task<void> CapturedDocumentScreen::print()
{
    // The token is copied into the coroutine before the first wait. Reading it from the members
    // afterwards would touch a page that may be gone.
    const CancellationToken alive = m_tasks.token();
    std::exception_ptr failure;
    QString outcome;
    try {
        outcome = co_await m_inputs.print();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    const CapturedNotice notice = capturedPrintNotice(outcome, failure, m_inputs.printFailureLead);
    SnackBar::showOn(this, notice.text, snackTone(notice.tone));
}

// The function and the stem are copied into the called coroutine, so it does not read this page's
// inputs after a wait.
QCoro::Task<void> CapturedDocumentScreen::savePdf()
{
    co_await saveCapturedPdf(this, m_container.read(shareSheetProvider), m_container.read(clockProvider),
                             m_tasks.token(), m_inputs.capture, m_inputs.pdfStem);
}

QCoro::Task<void> CapturedDocumentScreen::email()
{
    const CancellationToken alive = m_tasks.token();
    // The address and the texts may themselves take time to load, and the dialog needs them to
    // fill its fields, so they are awaited first.
    CapturedEmail email = co_await m_inputs.email();
    if (alive.isCancelled())
        co_return;
    co_await emailCaptured(this, m_container, alive, m_inputs.capture, std::move(email));
}

// The page is built by the caller's function, which receives only a callback for going back and
// knows nothing of the dialog around it.
QCoro::Task<void> showCapturedPage(QWidget* context, QString name,
                                   std::function<QWidget*(std::function<void()> onBack)> build)
{
    QPointer<QWidget> over = context ? context->window() : nullptr;
    if (!over)
        co_return;
    // The back callback is made before the dialog exists, so both share this holder, which is
    // filled once the route is created. A press before that, or after the dialog is destroyed,
    // finds null and does nothing.
    auto closing = std::make_shared<QPointer<QDialog>>();
    const DialogPage page(name, [build = std::move(build), closing]() -> QWidget* {
        return build([closing] {
            if (*closing)
                (*closing)->accept();
        });
    });
    QDialog* dialog = page.createRoute(over);
    *closing = dialog;
    // Nothing may follow this wait that uses the window or the dialog, since both can be gone when
    // it resumes.
    co_await awaitDialogOrItsEnd(dialog);
}

}  // namespace brelvo
