#pragma once

// What the print map draws and what a tap on it opens, worked out from one setup snapshot: the
// layout, each box's words and mark, which boxes and wires warn, how strongly each box is drawn
// while one register is lit, and the register lit when the map first opens.

#include "features/print/model/print_map_layout.h"
#include "features/print/model/register_checks.h"
#include "features/print/model/setup_status.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

namespace brelvo {

struct MapTerminalLook {
    std::optional<Register> till;  // the first register on it
    QString name;                  // the provider as staff know it
    SetupStatus status;
    bool failing = false;
};

struct MapRegisterLook {
    Register till;
    QString name;  // "(off)" after a register switched off
    bool here = false;
    SetupStatus status;
    bool warned = false;  // in use with something to fix
};

struct MapPrinterLook {
    std::optional<PrinterDevice> printer;  // none: the box of jobs that print nowhere
    QString name;
    QString line;  // its address and answer under the name
    bool unanswered = false;
    SetupStatus status;
    bool notConnected = false;  // dashed
    bool unreachable = false;   // red
};

struct MapRowLook {
    QString label;
    SetupStatus status;
};

// What a tap on a box opens; `key` as `boxAt` names it.
struct MapTap {
    enum class Opens { nothing, printerSheet, printSlot, registerEdit, registerWindow, terminal };
    Opens opens = Opens::nothing;
    std::optional<PrinterDevice> printer;
    std::optional<PrintJob> job;
    std::optional<Register> till;
    std::optional<QString> light;  // the register the tap lights
    bool unlights = false;         // a tap off every box lights nothing
};

// "j:" job id "@" printer id, as the opacities and taps name a row.
inline QString mapRowKey(const MapRow& row)
{
    return QStringLiteral("j:") + row.job.id + QLatin1Char('@') + (row.printer ? row.printer->id : QString());
}

struct PrintMapView {
    static constexpr double faded = 0.3;

    PrintMapLayout layout;
    QHash<QString, MapTerminalLook> terminals;  // by terminal key
    QHash<QString, MapRegisterLook> registers;  // by register id
    QHash<QString, MapPrinterLook> printers;    // by printer id; "" for the jobs that print nowhere
    QHash<QString, MapRowLook> rows;            // by row key
    std::optional<QString> firstLit;            // this device's register when on, else the first on

    // The wires lit with `lit`, as indexes into the layout's; none while nothing is lit.
    std::optional<QSet<int>> litWires(const std::optional<QString>& lit) const
    {
        if (!lit)
            return std::nullopt;
        QSet<int> wires;
        for (int i = 0; i < layout.wires.size(); ++i)
            if (layout.wires[i].registerId == lit || (layout.wires[i].shared && !layout.wires[i].registerId))
                wires.insert(i);
        return wires;
    }
    std::optional<QSet<int>> litTerminalWires(const std::optional<QString>& lit) const
    {
        if (!lit)
            return std::nullopt;
        QSet<int> wires;
        for (int i = 0; i < layout.terminalWires.size(); ++i)
            if (layout.terminalWires[i].registerId == *lit)
                wires.insert(i);
        return wires;
    }

    // How strongly each box is drawn with `lit`: what it prints at full strength, the rest faded.
    // Keys: "r:" register id, "t:" terminal key, "p:" printer key, and the row keys.
    QHash<QString, double> opacities(const std::optional<QString>& lit) const
    {
        QSet<QString> litKeys, litPrinters, litTerminals;
        if (lit) {
            for (const MapWire& wire : layout.wires)
                if (wire.registerId == lit || (wire.shared && !wire.registerId)) {
                    litKeys.insert(wire.key);
                    litPrinters.insert(wire.printerId);
                }
            for (const TerminalWire& wire : layout.terminalWires)
                if (wire.registerId == *lit)
                    litTerminals.insert(wire.terminal);
        }
        const auto strength = [&](bool shown) { return !lit || shown ? 1.0 : faded; };
        QHash<QString, double> target;
        for (const auto& [id, rect] : layout.registers)
            target.insert(QStringLiteral("r:") + id, strength(id == lit));
        for (const auto& [key, rect] : layout.terminals)
            target.insert(QStringLiteral("t:") + key, strength(litTerminals.contains(key)));
        for (const auto& [key, rect] : layout.printers)
            target.insert(QStringLiteral("p:") + key, strength(litPrinters.contains(key)));
        for (const MapRow& row : layout.rows)
            target.insert(mapRowKey(row), strength(litKeys.contains(mapRowKey(row).mid(2))));
        return target;
    }

    MapTap tapOf(const QString& key) const
    {
        using Opens = MapTap::Opens;
        const QString id = key.mid(2);
        if (key.startsWith(QLatin1String("p:"))) {
            const MapPrinterLook printer = printers.value(id);
            return printer.printer ? MapTap{.opens = Opens::printerSheet, .printer = printer.printer} : MapTap{};
        }
        if (key.startsWith(QLatin1String("j:"))) {
            for (const MapRow& row : layout.rows)
                if (mapRowKey(row) == key)
                    return {.opens = Opens::printSlot, .job = row.job};
            return {};
        }
        if (key.startsWith(QLatin1String("m:")))
            return registers.contains(id) ? MapTap{.opens = Opens::registerEdit, .till = registers.value(id).till}
                                          : MapTap{};
        if (key.startsWith(QLatin1String("r:"))) {
            MapTap tap{.opens = Opens::registerWindow, .light = id};
            if (registers.contains(id))
                tap.till = registers.value(id).till;
            return tap;
        }
        if (key.startsWith(QLatin1String("t:")))
            return terminals.value(id).till ? MapTap{.opens = Opens::terminal, .till = terminals.value(id).till}
                                            : MapTap{};
        return {.unlights = true};
    }
};

// `terminalNameOf` names a register's card terminal's provider; `width` may be infinite.
inline PrintMapView printMapView(const SetupSnapshot& now,
                                 const std::function<QString(const Register&)>& terminalNameOf, double width)
{
    PrintMapView view;
    const QList<Register> registers = now.registers();
    QHash<QString, QString> terminalOf;
    for (const Register& till : registers)
        if (hasTerminal(till))
            terminalOf.insert(till.id, now.terminalKeys.value(till.id).value_or(QStringLiteral("register:") + till.id));
    view.layout = PrintMapLayout::of(now.setup, registers, terminalOf, width);

    for (const TerminalWire& wire : view.layout.terminalWires) {
        const std::optional<Register> till = now.registerById(wire.registerId);
        const SetupStatus status = now.terminalStatusOf(wire.registerId);
        MapTerminalLook& look = view.terminals[wire.terminal];
        if (!look.till) {
            look.till = till;
            look.name = till ? terminalNameOf(*till) : QString();
            look.status = status;
        }
        look.failing = look.failing || status.tone == StatusTone::fail;
    }

    const RegisterChecks checks(now.setup);
    for (const Register& till : registers)
        view.registers.insert(till.id, {.till = till,
                                        .name = till.name + (till.switchedOff ? QStringLiteral("  (off)") : QString()),
                                        .here = now.thisRegister == till.id,
                                        .status = now.statusOf(till),
                                        .warned = !till.switchedOff && !checks.checksFor(till.id).isEmpty()});

    for (const auto& [key, rect] : view.layout.printers) {
        MapPrinterLook look;
        look.printer = key.isEmpty() ? std::nullopt : now.setup.printer(key);
        if (!look.printer) {
            look.name = QStringLiteral("No printer");
            look.line = QStringLiteral("Prints nothing");
            look.status = {StatusTone::actionRequired, QStringLiteral("These print nowhere")};
            look.notConnected = true;
        } else {
            look.name = look.printer->name;
            look.status = now.statusOf(*look.printer);
            if (look.printer->address.trimmed().isEmpty()) {
                look.line = QStringLiteral("Not connected");
                look.notConnected = true;
            } else {
                const std::optional<bool> answer = now.foundOf(*look.printer);
                look.line = look.printer->address
                            + (!answer   ? QStringLiteral(" · not checked")
                               : *answer ? QStringLiteral(" · found")
                                         : QStringLiteral(" · not found"));
                look.unanswered = look.unreachable = answer == false;
            }
        }
        view.printers.insert(key, look);
    }

    for (const MapRow& row : view.layout.rows)
        view.rows.insert(mapRowKey(row),
                         {.label = row.job.label() + (row.job.on ? QString() : QStringLiteral("  (off)")),
                          .status = now.statusOf(row.job)});

    const auto on = [&](const QString& id) {
        return std::any_of(registers.begin(), registers.end(),
                           [&](const Register& till) { return till.id == id && !till.switchedOff; });
    };
    if (now.thisRegister && on(*now.thisRegister))
        view.firstLit = now.thisRegister;
    else
        for (const Register& till : registers)
            if (!till.switchedOff) {
                view.firstLit = till.id;
                break;
            }
    return view;
}

}  // namespace brelvo
