#pragma once

// A captured document on screen as it will print, with Print, Save PDF and Email. The receipt
// preview and the statement, voucher and layby previews are built of these parts, so every
// picture, PDF and e-mail of a print comes from one capture of the engine's own layout.

#include "base/async/cancellation_token.h"
#include "base/async/task_scope.h"
#include "base/clock.h"
#include "core/theme/text_role.h"
#include "features/print/model/capture_printer.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTimeZone;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;
class ShareSheet;

// Makes the document afresh on a capture printer.
using CaptureDocument = std::function<QCoro::Task<std::shared_ptr<CapturePrinter>>()>;

// How long a progress message may stay up, and an outcome after it.
inline constexpr std::chrono::seconds capturedProgressLimit{30};
inline constexpr std::chrono::seconds capturedOutcomeTime{8};

// A progress ring while the capture runs, then the paper in a scroll area, or why there is none
// (`capturedPaperView`).
class CapturedDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit CapturedDocumentView(CaptureDocument capture, QWidget* parent = nullptr);
    ~CapturedDocumentView() override;

private:
    void show(std::shared_ptr<CapturePrinter> surface, std::exception_ptr failure);

    QVBoxLayout* m_column = nullptr;
    QWidget* m_loading = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The paper-coloured sheet at most `width` wide with a soft shadow, centred 16 from the edges;
// the page puts its content in `column`.
QWidget* capturedSheetBackground(QVBoxLayout*& column, int width = 400);

// An on-screen copy of a slip drawn for the eye: a column of centred texts, rules and rows with
// the label at the left and the value at the right, on the surface tone.
struct PaperLook {
    TextRole role = TextRole::bodyMedium;
    TextTone tone = TextTone::ink;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    double spacing = 0;   // between letters
};

class OnScreenPaper : public QWidget {
public:
    using Look = PaperLook;

    explicit OnScreenPaper(QWidget* parent = nullptr);

    QLabel* text(const QString& text, Look look = {}, Qt::Alignment align = Qt::AlignHCenter);
    // A rule across the paper in the theme's rule colour.
    void rule(int thickness);
    // The label and its value on one line, at the two sides or together in the middle; the
    // value's label is returned.
    QLabel* row(const QString& label, Look labelLook, const QString& value, Look valueLook, bool centred = false);
    void add(QWidget* widget, Qt::Alignment align = Qt::AlignHCenter);
    void space(int height);

    // "$" and exactly two decimals, no thousands separators.
    static QString money(double amount);
    // The local calendar day of a stored ISO-8601 time as day/month/year without leading zeros;
    // a text that reads as no time, as it stands.
    static QString dayMonthYear(const QString& stored, const QTimeZone& zone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// The bar of three equal buttons along the bottom; "Email" is the emphasised one.
struct CapturedActionBar {
    QPushButton* print = nullptr;
    QPushButton* savePdf = nullptr;
    QPushButton* email = nullptr;
};
CapturedActionBar addCapturedActionBar(QVBoxLayout* page);

// Renders a fresh capture as a PDF, saves it where the user chooses ("<stem>.pdf" proposed) and
// tells under which name ("Saved ") or why not over `screen`, while `alive` holds.
QCoro::Task<void> saveCapturedPdf(QWidget* screen, ShareSheet& sheet, Clock& clock, CancellationToken alive,
                                  CaptureDocument capture, QString stem);

struct CapturedEmail {
    std::optional<QString> suggested;  // the address offered
    QString subject;
    QString message;
    QString what;   // what the outcome names: "Receipt", "Statement"
    QString store;  // the shop's name in the e-mail
    QString sending = QStringLiteral("Sending email…");  // said while it goes
};

// Asks through the e-mail dialog, then sends a fresh capture, or queues it while offline, and
// tells the outcome (`capturedEmailNotice`).
QCoro::Task<void> emailCaptured(QWidget* screen, ProviderContainer& container, CancellationToken alive,
                                CaptureDocument capture, CapturedEmail email);

// The current site's name, "Store" without one.
QString capturedStoreName(ProviderContainer& container);

// A page of one captured document: its title, the paper and the three actions.
class CapturedDocumentScreen : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString key;  // the page's object name
        CaptureDocument capture;
        // Prints on the real printers; the outcome's text, else throws.
        std::function<QCoro::Task<QString>()> print;
        QString pdfStem;
        // The e-mail's suggested address and texts, read when Email is pressed.
        std::function<QCoro::Task<CapturedEmail>()> email;
        std::function<void()> onBack{};
        // Without it the page offers no Save PDF.
        bool offersPdf = true;
        // The lead a failed print's error text follows.
        QString printFailureLead = QStringLiteral("Print error: ");
        // Added at the right of the title bar, in order; the page takes them.
        QList<QWidget*> barActions{};
        // An on-screen copy drawn for the eye in place of the capture, which still prints and is
        // e-mailed; it scrolls when taller than the page.
        std::function<QWidget*()> paper{};
        int sheetWidth = 400;
    };

    CapturedDocumentScreen(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~CapturedDocumentScreen() override;

    QPushButton* printButton() const { return m_actions.print; }
    QPushButton* savePdfButton() const { return m_actions.savePdf; }
    QPushButton* emailButton() const { return m_actions.email; }

    QCoro::Task<void> print();
    QCoro::Task<void> savePdf();
    QCoro::Task<void> email();

private:
    ProviderContainer& m_container;
    Inputs m_inputs;
    CapturedActionBar m_actions;
    TaskScope m_tasks;  // last: goes first
};

// Lays a page built by `build` over the whole window of `context`, under the route name `name`;
// completes when the page's back button closes it, at once when `context` is gone, and inside
// the window's destruction when the page goes with it (the caller then touches nothing).
QCoro::Task<void> showCapturedPage(QWidget* context, QString name,
                                   std::function<QWidget*(std::function<void()> onBack)> build);

}  // namespace brelvo
