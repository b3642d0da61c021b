/*
 * Compares two colours channel by channel, alpha included, and on a mismatch hands gtest both
 * colours as hex text along with the tolerance.
 */
#pragma once

#include <QColor>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brelvo {

// Expected colours are given to within one step per channel.
inline ::testing::AssertionResult colourNear(const QColor& actual, QRgb expected, int tolerance = 1)
{
    // fromRgba keeps the alpha of the expected value; the plain QColor(QRgb) constructor would
    // make it opaque.
    const QColor e = QColor::fromRgba(expected);
    if (std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance
        && std::abs(actual.blue() - e.blue()) <= tolerance && std::abs(actual.alpha() - e.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not within "
                                         << tolerance << " of " << e.name(QColor::HexArgb).toStdString();
}

}  // namespace brelvo
