#pragma once

// A temperature read from what someone said ("fridge two is at minus eight point five degrees"),
// without a model: number words and numerals, "minus", "point", and a degree word marking the
// reading meant. Pure.

#include <QString>

#include <optional>

namespace brelvo {

// Degrees Celsius as heard (no range check); none when the phrase holds no number. Of several
// numbers, the last one followed by a degree word, else the last one.
std::optional<double> spokenTemperature(const QString& text);

}  // namespace brelvo
