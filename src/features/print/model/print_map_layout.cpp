/*
 * Computes the geometry of a map that wires terminals to registers and registers to printers. From
 * left to right come the terminals, the registers, an optional bus, one vertical lane a register,
 * and the printer boxes with a row for each job. The boxes are placed before the wires to them,
 * because those wires need the heights of the rows. It is one pass over the arguments and keeps
 * nothing between calls.
 */
#include "features/print/model/print_map_layout.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelvo {

namespace {

constexpr double kRowPitch = 72;
constexpr double kTop = 36;
constexpr double kFirstTerminalLane = 182;
constexpr double kLanePitch = 14;
constexpr double kRegisterMin = 170, kRegisterMax = 340;
constexpr double kPrinterMin = 300, kPrinterMax = 400;
constexpr double kFreeAround = 32;
constexpr double kUnderRows = 8;
constexpr double kBoxGap = 20;
constexpr double kBusGap = 18;
constexpr double kFirstLane = 22;
constexpr double kLanesToBoxes = 36;
constexpr double kRightMargin = 8, kBottomMargin = 16;
constexpr double kWireNudge = 12;
constexpr double kLeastGain = 4;

// Paused jobs and labels still get a row in their box, but no wire leads to it, and they do not
// call for a bus.
bool mapLive(const PrintJob& job)
{
    return job.on && job.kind != PrintJobKind::label;
}

int kindRank(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt:
        return 0;
    case PrintJobKind::docket:
        return 1;
    case PrintJobKind::label:
        return 2;
    }
    return 3;
}

// Terminal key to the registers it serves, keys in the order of their first register.
QList<std::pair<QString, QStringList>> servedTerminals(const QList<Register>& registers,
                                                       const QHash<QString, QString>& terminalOf)
{
    QList<std::pair<QString, QStringList>> served;
    for (const Register& till : registers) {
        // A register without a terminal is skipped. An entry is made together with its first
        // register, so its list is not empty and PrintMapLayout::of can read ids.first().
        const auto key = terminalOf.constFind(till.id);
        if (key == terminalOf.constEnd())
            continue;
        auto entry = std::find_if(served.begin(), served.end(), [&](const auto& e) { return e.first == *key; });
        if (entry == served.end())
            served.append({*key, {till.id}});
        else
            entry->second.append(till.id);
    }
    return served;
}

// x of the register column.
double terminalsWidth(const QList<std::pair<QString, QStringList>>& served)
{
    if (served.isEmpty())
        return 0;
    // Only a terminal with several registers needs a lane for its bends. Two of them add 2 * 14 +
    // 12 = 40 to the plain gap of 24. Without terminals the registers start at x 0.
    const auto shared = std::count_if(served.begin(), served.end(), [](const auto& e) { return e.second.size() > 1; });
    return PrintMapLayout::terminalWidth + 24 + (shared > 0 ? kLanePitch * double(shared) + 12 : 0);
}

double wiringChannel(bool bus, qsizetype registerCount)
{
    // Must add up to the same distance as boxesLeft in PrintMapLayout::of, plus the right margin,
    // or the spare width comes out wrong. With a bus and three registers it is 18 + 22 + 28 + 36 +
    // 8 = 112.
    return (bus ? kBusGap : 0) + kFirstLane + kLanePitch * double(std::max<qsizetype>(registerCount - 1, 0)) +
           kLanesToBoxes + kRightMargin;
}

}  // namespace

std::optional<QRectF> rectOf(const OrderedRects<QString>& rects, const QString& key)
{
    for (const auto& [k, rect] : rects)
        if (k == key)
            return rect;
    return std::nullopt;
}

PrintMapLayout PrintMapLayout::of(const PrintSetup& setup, const QList<Register>& registers,
                                  const QHash<QString, QString>& terminalOf, double width)
{
    PrintMapLayout layout;
    const qsizetype n = registers.size();
    QHash<QString, int> indexOf;
    for (int i = 0; i < n; ++i)
        indexOf.insert(registers[i].id, i);
    const QList<PrintJob> jobs = setup.jobs();
    const QList<PrinterDevice> livePrinters = setup.printers();
    // The bus replaces a bundle of wires from every register to the same row, so it takes two
    // registers and a live job that names none.
    const bool drawBus = n >= 2 && std::any_of(jobs.begin(), jobs.end(), [](const PrintJob& job) {
                             return mapLive(job) && job.registerIds.isEmpty();
                         });

    const auto served = servedTerminals(registers, terminalOf);
    const double g = terminalsWidth(served);
    const double channel = wiringChannel(drawBus, n);
    double registerWidth = kRegisterMin, printerWidth = kPrinterMin;
    // An unbounded width keeps the smallest boxes. Otherwise each side gets half of the spare
    // width up to its limit: 200 to spare gives registers of 270 and printers of 400. A width that
    // is too small leaves nothing to spare, and the map comes out wider than asked.
    if (std::isfinite(width)) {
        const double spare = std::max(0.0, width - kFreeAround - (channel + g + kRegisterMin + kPrinterMin));
        registerWidth = std::min(kRegisterMin + spare / 2, kRegisterMax);
        printerWidth = std::min(kPrinterMin + spare / 2, kPrinterMax);
    }

    for (int i = 0; i < n; ++i)
        layout.registers.append({registers[i].id, QRectF(g, kTop + kRowPitch * i, registerWidth, boxHeight)});
    const double right = g + registerWidth;

    int lane = 0;
    for (const auto& [key, ids] : served) {
        // The ids come from the same register list as layout.registers, so the lookup finds a
        // rectangle. The terminal stands level with its first register.
        const QRectF first = *rectOf(layout.registers, ids.first());
        layout.terminals.append({key, QRectF(0, first.top(), terminalWidth, boxHeight)});
        const double yt = first.top() + boxHeight / 2;
        for (const QString& id : ids) {
            const double yr = rectOf(layout.registers, id)->center().y();
            TerminalWire wire{.terminal = key, .registerId = id};
            // Both heights come from the same sum, so exact comparison holds for the first
            // register, whose wire runs straight. The others bend in the terminal's lane, at x 182
            // for the first shared terminal and 196 for the next.
            if (yr == yt) {
                wire.points = {{terminalWidth, yt}, {g, yt}};
            } else {
                const double x = kFirstTerminalLane + kLanePitch * lane;
                wire.points = {{terminalWidth, yt}, {x, yt}, {x, yr}, {g, yr}};
            }
            layout.terminalWires.append(wire);
        }
        if (ids.size() > 1)
            ++lane;
    }

    const double busX = right + kBusGap;
    const double laneOrigin = (drawBus ? busX : right) + kFirstLane;
    const double boxesLeft = laneOrigin + kLanePitch * double(std::max<qsizetype>(n - 1, 0)) + kLanesToBoxes;

    // Printers used by the first registers first, then those fed only by every-register jobs,
    // then those without jobs.
    const auto firstUse = [&](const PrinterDevice& printer) {
        // With three registers, a printer used by the second one ranks 1, one fed only by
        // every-register jobs 3, and one without jobs 4. Paused jobs and labels count too, and ids
        // of registers not on the map are ignored.
        qsizetype rank = n + 1;
        for (const PrintJob& job : jobs) {
            if (!job.printerIds.contains(printer.id))
                continue;
            if (job.registerIds.isEmpty())
                rank = std::min(rank, n);
            for (const QString& id : job.registerIds)
                if (indexOf.contains(id))
                    rank = std::min<qsizetype>(rank, indexOf.value(id));
        }
        return rank;
    };
    QList<std::pair<qsizetype, PrinterDevice>> ranked;
    for (const PrinterDevice& printer : livePrinters)
        ranked.append({firstUse(printer), printer});
    // The stable sort keeps printers of equal rank in the setup's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto byKind = [](QList<PrintJob> group) {
        std::stable_sort(group.begin(), group.end(),
                         [](const PrintJob& a, const PrintJob& b) { return kindRank(a.kind) < kindRank(b.kind); });
        return group;
    };
    QList<std::pair<std::optional<PrinterDevice>, QList<PrintJob>>> groups;
    // A job sent to several printers gets a row in each of their boxes.
    for (const auto& [rank, printer] : ranked) {
        QList<PrintJob> on;
        for (const PrintJob& job : jobs)
            if (job.printerIds.contains(printer.id))
                on.append(job);
        groups.append({printer, byKind(on)});
    }
    // Jobs that reach none of the setup's printers are gathered in a last box, which has no
    // printer and an empty key.
    QList<PrintJob> nowhere;
    for (const PrintJob& job : jobs)
        if (setup.printersOf(job).isEmpty())
            nowhere.append(job);
    if (!nowhere.isEmpty())
        groups.append({std::nullopt, byKind(nowhere)});

    double top = kTop;
    for (const auto& [printer, group] : groups) {
        // A printer without jobs still gets the height of one row.
        const double height = double(std::max<qsizetype>(group.size(), 1)) * rowHeight + headerHeight + kUnderRows;
        layout.printers.append({printer ? printer->id : QString(), QRectF(boxesLeft, top, printerWidth, height)});
        for (int l = 0; l < group.size(); ++l)
            layout.rows.append({group[l], printer,
                                QRectF(boxesLeft, top + headerHeight + rowHeight * l, printerWidth, rowHeight)});
        top += height + kBoxGap;
    }

    // A register's horizontal wire keeps off the height of a row's wire where it can.
    QList<double> rowLines;
    for (const MapRow& row : layout.rows)
        rowLines.append(row.rect.center().y());
    const auto clearance = [&](double y) {
        double least = std::numeric_limits<double>::infinity();
        for (double line : rowLines)
            least = std::min(least, std::abs(y - line));
        return least;
    };
    QList<double> regY;
    for (const auto& [id, rect] : layout.registers) {
        const double y = rect.center().y();
        double choice = y;
        // A shift must gain more than 4 of clearance. A register level with a lone row has
        // clearance 0 and moves up by 12; moving down gains no more, so up stays. Without rows the
        // clearance is infinite and the wire keeps to the middle.
        for (const double candidate : {y - kWireNudge, y + kWireNudge})
            if (clearance(candidate) > clearance(choice) + kLeastGain)
                choice = candidate;
        regY.append(choice);
    }

    // The heights at which rows leave the bus, kept so that the bus can be drawn long enough to
    // reach them.
    QList<double> taps;
    for (const MapRow& row : layout.rows) {
        if (!mapLive(row.job))
            continue;
        const double y = row.rect.center().y();
        const QString printerId = row.printer ? row.printer->id : QString();
        // The job id alone would not tell the rows of a job on two printers apart.
        const QString key = row.job.id + QLatin1Char('@') + printerId;
        if (row.job.registerIds.isEmpty() && drawBus) {
            taps.append(y);
            layout.wires.append({{{busX, y}, {boxesLeft, y}}, std::nullopt, key, printerId, true});
            continue;
        }
        // A job for every register comes this far only when there is no bus, which for a live job
        // means fewer than two registers.
        QList<int> served;
        if (row.job.registerIds.isEmpty()) {
            for (int i = 0; i < n; ++i)
                served.append(i);
        } else {
            // Registers the job names that are not on the map have no box to start from and get no
            // wire.
            for (const QString& id : row.job.registerIds)
                if (indexOf.contains(id))
                    served.append(indexOf.value(id));
        }
        for (const int i : served) {
            // The lane belongs to the register, so its wires to different rows share one vertical
            // line and registers do not run over each other there.
            const double x = laneOrigin + kLanePitch * i;
            layout.wires.append({{{right, regY[i]}, {x, regY[i]}, {x, y}, {boxesLeft, y}},
                                 registers[i].id, key, printerId, false});
        }
    }
    if (drawBus) {
        double busTop = std::numeric_limits<double>::infinity(), busBottom = -busTop;
        for (int i = 0; i < n; ++i) {
            // These stubs carry the whole bus rather than one job, so their job key and printer id
            // are empty.
            layout.wires.append({{{right, regY[i]}, {busX, regY[i]}}, registers[i].id, QString(), QString(), true});
            busTop = std::min(busTop, regY[i]);
            busBottom = std::max(busBottom, regY[i]);
        }
        for (double y : taps) {
            busTop = std::min(busTop, y);
            busBottom = std::max(busBottom, y);
        }
        // The bus spans from the highest to the lowest joint, whether a register's stub or a row's
        // tap. At least two registers exist here, so the infinite starting values have been
        // replaced.
        layout.bus = QRectF(QPointF(busX - 2, busTop), QPointF(busX + 2, busBottom));
    }

    const double registersBottom = layout.registers.isEmpty() ? 0 : layout.registers.last().second.bottom();
    // Boxes are stacked downwards, so the last one reaches lowest.
    const double boxesBottom = layout.printers.isEmpty() ? 16 : layout.printers.last().second.bottom();
    layout.size = QSizeF(boxesLeft + printerWidth + kRightMargin, std::max(registersBottom, boxesBottom) + kBottomMargin);
    return layout;
}

}  // namespace brelvo
