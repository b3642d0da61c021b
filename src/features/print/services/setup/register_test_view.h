#pragma once

// What the register and shop test's report shows, line by line, as it fills in: where it ran
// from, the verdict, each register's setup and card terminal, each printer (a sent slip asks Yes
// or No), and the network search. Each line has a key of its own, so a screen keeps the lines
// that read the same while the others change.

#include "core/theme/status_tone.h"
#include "features/print/model/register_test_report.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct RegisterTestLine {
    enum class Kind {
        note,      // a muted paragraph
        verdict,   // the banner over the report (`title`, `tone`), or a status line while checking
        title,     // a section's heading
        label,     // a register's or a register test's printers' heading
        status,    // a tone's icon (a spinner when none), `text`, a muted `detail`
        rule,      // the line over the network search
        searched,  // what the search covered
        find,      // the button that finds the printers not set up
    };
    Kind kind = Kind::note;
    QString key;
    QString text;
    QString detail;
    std::optional<StatusTone> tone;  // none while checking
    bool question = false;           // a question mark in place of the tone's icon
    QString title;
    // A sent slip's printer: the Yes and No buttons, and the answer given.
    std::optional<qsizetype> asksPrinted;
    QString printerId;
    std::optional<bool> printed;

    bool operator==(const RegisterTestLine&) const = default;
};

// The lines of the report; `tillName` names the register of a register's test.
QList<RegisterTestLine> registerTestLines(const RegisterTestReport& report, const QString& tillName);

}  // namespace brelvo
