/*
 * Draws a roster week as a single PDF page with a heading, a table and a printed line at the foot.
 * The table is first gathered as rows of cells, each cell a list of styled text lines, and only
 * then measured and drawn, because a row's height depends on its tallest cell. Measuring and
 * drawing share the same line height, which keeps text inside its box. The static helpers that
 * select shifts and word the hours supply the cells' content.
 */
#include "features/roster/services/roster_pdf_service.h"

#include "features/food_safety/model/day_key.h"
#include "features/roster/model/autofill.h"
#include "utils/date_extensions.h"
#include "utils/pdf_writer.h"

#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

// In PDF points, like the page size, so 24 is a third of an inch.
constexpr double kRosterMargin = 24;
// Inset of the text on all four sides of a table cell.
constexpr double kRosterPad = 4;
const QColor kRosterGrey(0x6b, 0x6b, 0x6b);
const QColor kRosterFill(0xee, 0xee, 0xee);
const QColor kRosterRule(0x99, 0x99, 0x99);

// One point of spacing is added to the font's own height, whatever the size.
double rosterLineHeight(double size)
{
    return size * (PdfWriter::courierAscent + PdfWriter::courierDescent) + 1;
}

// Courier: each character advances alike, so a text too wide loses its end.
QString rosterFit(const QString& text, double size, double width)
{
    // At Courier's usual advance of 0.6 em, size 9 takes 5.4 points a character, so 85.4 points
    // hold 15. The floor at 0 matters because QString::left returns the whole string for a
    // negative count.
    const int fits = std::max(0, static_cast<int>(width / (PdfWriter::courierAdvance * size)));
    if (text.size() <= fits)
        return text;
    // The full stop marking a cut takes one of the places that fit; with room for one character or
    // none there is no mark.
    return fits <= 1 ? text.left(fits) : text.left(fits - 1) + QLatin1Char('.');
}

// One line of text in a cell or the heading; gapBefore is extra space above it, counted in both
// measuring and drawing.
struct RosterLine {
    QString text;
    double size;
    bool bold;
    QColor colour;
    double gapBefore = 0;
};

// Must add up exactly what drawRosterLines steps through, or text would run out of its box.
double rosterLinesHeight(const QList<RosterLine>& lines)
{
    double height = 0;
    for (const RosterLine& line : lines)
        height += line.gapBefore + rosterLineHeight(line.size);
    return height;
}

void drawRosterLines(PdfWriter& pdf, const QList<RosterLine>& lines, double x, double top, double width)
{
    double y = top;
    for (const RosterLine& line : lines) {
        y += line.gapBefore;
        // The text is placed by its baseline, so the ascent is added to the top of the line.
        pdf.drawText(QPointF(x, y + line.size * PdfWriter::courierAscent), rosterFit(line.text, line.size, width),
                     line.bold ? PdfFont::courierBold : PdfFont::courier, line.size, line.colour);
        y += rosterLineHeight(line.size);
    }
}

// Every shift after the first gets a 2 point gap above its times, while a role has none, so it
// reads as part of the shift above it.
QList<RosterLine> rosterShiftLines(const QList<Shift>& shifts)
{
    QList<RosterLine> lines;
    for (const Shift& shift : shifts) {
        lines.append({shift.from + QLatin1Char('-') + shift.to, 9, false, Qt::black, lines.isEmpty() ? 0.0 : 2.0});
        if (shift.role && !shift.role->isEmpty())
            lines.append({*shift.role, 8, false, kRosterGrey});
    }
    return lines;
}

}  // namespace

QList<Shift> RosterPdfService::cell(const QList<Shift>& shifts, const std::optional<QString>& staffId, const QDate& day)
{
    const QString key = dayKey(day);
    QList<Shift> found;
    // An empty staffId equals the empty id of an open shift, so one comparison serves both people
    // and the open row.
    for (const Shift& shift : shifts)
        if (shift.date == key && shift.staffId == staffId)
            found.append(shift);
    // Starts are compared as text, and equal ones keep the order of the list.
    std::stable_sort(found.begin(), found.end(), [](const Shift& a, const Shift& b) { return a.from < b.from; });
    return found;
}

namespace {

// Shifts with a problem are left out of the sum, although cell() still shows them.
int rosterPaidMinutes(const QList<Shift>& shifts, const QTimeZone& zone)
{
    int minutes = 0;
    for (const Shift& shift : shifts)
        if (!shift.problem())
            minutes += shift.paidMinutes(zone);
    return minutes;
}

}  // namespace

QString RosterPdfService::hoursLabel(const QList<Shift>& shifts, const QTimeZone& zone)
{
    const int minutes = rosterPaidMinutes(shifts, zone);
    return minutes == 0 ? QStringLiteral("-") : rosterHours(minutes);
}

// Adds up all the person's shifts it is given without looking at dates, so the caller must pass
// one week's shifts only.
std::optional<QString> RosterPdfService::weekHours(const QList<Shift>& shifts, const Staff& person,
                                                   const QTimeZone& zone)
{
    QList<Shift> theirs;
    for (const Shift& shift : shifts)
        if (shift.staffId == person.id)
            theirs.append(shift);
    const int minutes = rosterPaidMinutes(theirs, zone);
    if (person.maxHoursPerWeek)
        return rosterHours(minutes) + QStringLiteral(" / ") + QString::number(*person.maxHoursPerWeek) +
               QStringLiteral(" h");
    if (minutes == 0)
        return std::nullopt;
    return rosterHours(minutes) + QStringLiteral(" h");
}

QString RosterPdfService::fileName(const QDate& week, const QString& siteName)
{
    const QList<QDate> days = rosterWeekDays(week);
    // Only the last day carries month and year: the week from 31 March 2025 gives "31-6 Apr 2025".
    const QString range = formatDate(days.front().startOfDay(), QStringLiteral("d")) + QLatin1Char('-') +
                          formatDate(days.back().startOfDay(), QStringLiteral("d MMM y"));
    QString name = siteName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Roster");
    // Dropping a character can leave two spaces together, as "A / B" does, so the spaces are
    // collapsed afterwards, giving "A B".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 &-]"));
    name.remove(unsafe);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString joined = name + QStringLiteral(" roster ") + range + QStringLiteral(".pdf");
    return joined.replace(spaces, QStringLiteral(" "));
}

QByteArray RosterPdfService::build(bool draft, const QDate& week, const QList<Shift>& shifts, const QString& siteName,
                                   const QList<Staff>& staff, const QDateTime& printedAt) const
{
    PdfWriter pdf;
    pdf.setTitle(QStringLiteral("Roster ") + describeRosterWeek(week));
    pdf.beginPage(QSizeF(pageWidth, pageHeight));
    const double left = kRosterMargin;
    const double width = pageWidth - 2 * kRosterMargin;

    // Title: the site over the week, "DRAFT" boxed on the right, both on one bottom edge.
    const QString title = QStringLiteral("Roster ") + describeRosterWeek(week);
    const QList<RosterLine> heading{{siteName, 10, false, kRosterGrey}, {title, 18, true, Qt::black, 2}};
    const double headingHeight = rosterLinesHeight(heading);
    // The 60 points kept free hold the DRAFT box: five characters at size 10 take 30, plus 12 of
    // padding makes 42.
    drawRosterLines(pdf, heading, left, kRosterMargin, width - 60);
    if (draft) {
        const double boxWidth = PdfWriter::textWidth(QStringLiteral("DRAFT"), 10) + 12;
        const double boxHeight = rosterLineHeight(10) + 6;
        const QRectF box(left + width - boxWidth, kRosterMargin + headingHeight - boxHeight, boxWidth, boxHeight);
        pdf.strokeRect(box, 0.6, kRosterGrey);
        // The offsets 6 and 3 are half the padding added to the box's width and height, which
        // centres the word.
        pdf.drawText(QPointF(box.left() + 6, box.top() + 3 + 10 * PdfWriter::courierAscent), QStringLiteral("DRAFT"),
                     PdfFont::courierBold, 10, QColor(0x33, 0x33, 0x33));
    }

    // The table: the name column 1.5 shares, each day 1.
    const double share = width / 8.5;
    const QList<QDate> days = rosterWeekDays(week);
    // Index 0 is the name column and 1 to 7 are the days, the order in which every row appends its
    // cells. The 793.89 points between the margins give shares of about 93.4, so names get about
    // 140.1.
    QList<double> columnLeft{left};
    QList<double> columnWidth{1.5 * share};
    for (int i = 0; i < 7; ++i) {
        columnLeft.append(left + (1.5 + i) * share);
        columnWidth.append(share);
    }
    struct RosterRow {
        QList<QList<RosterLine>> cells;
        bool filled = false;
    };
    QList<RosterRow> rows;
    // Starts with one empty cell, the corner above the names, so that the dates line up with their
    // columns.
    RosterRow head{{{}}, true};
    for (const QDate& day : days)
        head.cells.append({{formatDate(day.startOfDay(), QStringLiteral("EEE d MMM")), 9, true, Qt::black}});
    rows.append(head);
    // Only open shifts dated within the week count; without one, the row is left out instead of
    // being drawn empty.
    const bool anyOpen = std::any_of(shifts.begin(), shifts.end(), [&](const Shift& shift) {
        return shift.isOpen() && std::any_of(days.begin(), days.end(), [&](const QDate& d) { return dayKey(d) == shift.date; });
    });
    if (anyOpen) {
        RosterRow open{{{{QStringLiteral("Open shifts"), 9, true, Qt::black}}}};
        for (const QDate& day : days)
            open.cells.append(rosterShiftLines(cell(shifts, std::nullopt, day)));
        rows.append(open);
    }
    for (const Staff& person : staff) {
        QList<RosterLine> name{{person.displayName(), 9, true, Qt::black}};
        if (const std::optional<QString> note = weekHours(shifts, person, printedAt.timeZone()))
            name.append({*note, 8, false, kRosterGrey});
        RosterRow row{{name}};
        for (const QDate& day : days)
            row.cells.append(rosterShiftLines(cell(shifts, person.id, day)));
        rows.append(row);
    }
    RosterRow hours{{{{QStringLiteral("Rostered hours"), 9, true, Qt::black}}}, true};
    // Each total takes every valid shift of the day, open ones and those of people not listed
    // included, so it can exceed what the rows of people add up to.
    for (const QDate& day : days) {
        QList<Shift> dated;
        for (const Shift& shift : shifts)
            if (shift.date == dayKey(day))
                dated.append(shift);
        hours.cells.append({{hoursLabel(dated, printedAt.timeZone()), 9, true, Qt::black}});
    }
    rows.append(hours);

    double y = kRosterMargin + headingHeight + 10;
    for (const RosterRow& row : rows) {
        // All cells of a row share the tallest one's height, so their borders meet.
        double tallest = 0;
        for (const QList<RosterLine>& lines : row.cells)
            tallest = std::max(tallest, rosterLinesHeight(lines));
        const double height = tallest + 2 * kRosterPad;
        // Later drawing covers earlier drawing in a PDF, so the fill comes before the borders and
        // the text.
        if (row.filled)
            pdf.fillRect(QRectF(left, y, width, height), kRosterFill);
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            const QRectF box(columnLeft[c], y, columnWidth[c], height);
            pdf.strokeRect(box, 0.5, kRosterRule);
            drawRosterLines(pdf, row.cells[c], box.left() + kRosterPad, box.top() + kRosterPad, box.width() - 2 * kRosterPad);
        }
        y += height;
    }

    const QString printed = QStringLiteral("Printed ") + formatDate(printedAt, QStringLiteral("dd MMM y, HH:mm"));
    // The baseline is raised by the descent, so the lowest strokes end on the bottom margin.
    pdf.drawText(QPointF(left, pageHeight - kRosterMargin - 8 * PdfWriter::courierDescent), printed, PdfFont::courier, 8,
                 kRosterGrey);
    return pdf.toPdf();
}

}  // namespace brelvo
