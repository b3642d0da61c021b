#pragma once

// The verdict on a register, printer, print job or card terminal of the printer setup: a tone
// (none while still checking) and a few words. These functions are the only place verdicts are
// made, so every screen that shows one agrees.

#include "core/theme/status_tone.h"
#include "features/print/model/print_setup.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brelvo {

struct SetupStatus {
    std::optional<StatusTone> tone;  // none: still checking
    QString words;
    bool operator==(const SetupStatus&) const = default;
};

// Worst first: fail, action required, checking, pass, then neutral and info.
int severityRank(const std::optional<StatusTone>& tone);
// The first of the worst; "Nothing to check" (pass) for none.
SetupStatus worstOf(const QList<SetupStatus>& statuses);

// What the card terminal check of a register answered.
enum class TerminalAnswer { notSetUp, unavailable, online, offline };
struct TerminalCheckResult {
    TerminalAnswer answer = TerminalAnswer::notSetUp;
    std::optional<QString> reason;
    bool operator==(const TerminalCheckResult&) const = default;
};

// None while the check runs.
SetupStatus terminalStatus(const std::optional<TerminalCheckResult>& check);

// The physical card terminal a register uses, so that registers on one terminal are known: only a
// Windcave terminal can be told, as "windcave:" and its station id; none for any other.
std::optional<QString> terminalKeyOf(const QString& apiType, const QString& stationId);
// A register's terminal key by register id; none when it has none or it is still being read.
using TerminalKeyLookup = std::function<std::optional<QString>(const QString& registerId)>;
// The names of the other registers among `registers`, in their order, with the same key as `till`.
QStringList sharingTerminal(const Register& till, const QList<Register>& registers, const TerminalKeyLookup& keyOf);

// Whether a printer's address answered: none while the check runs. Keyed by the address as stored.
using PrinterFoundLookup = std::function<std::optional<bool>(const QString& address)>;

SetupStatus printerStatus(const PrinterDevice& printer, const PrinterFoundLookup& found);
SetupStatus jobStatus(const PrintSetup& setup, const std::optional<Site>& site, const PrintJob& job,
                      const PrinterFoundLookup& found);
SetupStatus registerStatus(const PrintSetup& setup, const std::optional<Site>& site, const Register& till,
                           const std::optional<TerminalCheckResult>& terminal, const PrinterFoundLookup& found);

}  // namespace brelvo
