#pragma once

// The nights Auckland's clocks change, for the tables of tests that must hold across them: back an
// hour at 03:00 on the first Sunday of April (02:00 to 02:59 comes twice), on an hour at 02:00 on
// the last Sunday of September (02:00 to 02:59 never comes).

#include <QDate>

namespace brelvo::test {

struct ClockChange {
    QDate back;
    QDate forward;
};

inline const ClockChange kAucklandClockChanges[] = {{QDate(2024, 4, 7), QDate(2024, 9, 29)},
                                                    {QDate(2025, 4, 6), QDate(2025, 9, 28)},
                                                    {QDate(2026, 4, 5), QDate(2026, 9, 27)}};

}  // namespace brelvo::test
