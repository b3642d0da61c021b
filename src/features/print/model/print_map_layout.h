#pragma once

// The geometry of the print map, a wiring diagram of a shop's printing: card terminals on the
// left, registers in the middle, printer boxes listing their jobs on the right, wires between
// them and a bus for the jobs of every register. Map coordinates are logical pixels, y down.

#include "features/print/model/print_setup.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

namespace brelvo {

// One job line inside a printer box; no printer in the box of jobs that print nowhere.
struct MapRow {
    PrintJob job;
    std::optional<PrinterDevice> printer;
    QRectF rect;
    bool operator==(const MapRow&) const = default;
};

// From a register (or the bus) to a job row.
struct MapWire {
    QList<QPointF> points;
    std::optional<QString> registerId;  // none: starts at the bus
    QString key;                        // job id "@" printer id; empty for a register's wire to the bus
    QString printerId;                  // empty for the nowhere box and for a wire to the bus
    bool shared = false;                // part of the bus
    bool operator==(const MapWire&) const = default;
};

struct TerminalWire {
    QList<QPointF> points;
    QString terminal;
    QString registerId;
    bool operator==(const TerminalWire&) const = default;
};

// Keeps insertion order, which is the drawing order.
template <typename Value>
using OrderedRects = QList<std::pair<Value, QRectF>>;

struct PrintMapLayout {
    OrderedRects<QString> registers;  // by register id, in register order
    OrderedRects<QString> terminals;  // by terminal key, in first use
    QList<TerminalWire> terminalWires;
    OrderedRects<QString> printers;   // by printer id; "" for the jobs that print nowhere
    QList<MapRow> rows;
    QList<MapWire> wires;
    std::optional<QRectF> bus;
    QSizeF size;

    // `terminalOf`: the key of each register's terminal, only for registers that have one;
    // `width` may be infinite.
    static PrintMapLayout of(const PrintSetup& setup, const QList<Register>& registers,
                             const QHash<QString, QString>& terminalOf, double width);

    static constexpr double boxHeight = 56;
    static constexpr double terminalWidth = 170;
    static constexpr double headerHeight = 54;
    static constexpr double rowHeight = 36;
};

// The rectangle under `key`, or none.
std::optional<QRectF> rectOf(const OrderedRects<QString>& rects, const QString& key);

}  // namespace brelvo
