/*
 * Each operation is a plain value in one variant, so a print can be held in a list, compared with
 * another and replayed in order. Two commands are equal only if they are of the same type and
 * their members match.
 */
#pragma once

// One recorded drawing operation of a print, as the capture printer keeps it for the renderers.

#include "features/print/model/print_surface.h"

#include <variant>

namespace brelvo {

struct TextCommand {
    QString text;
    PrintStyles styles;
    int linesAfter = 0;
    bool operator==(const TextCommand&) const = default;
};

struct RowCommand {
    QList<PrintColumn> columns;
    bool operator==(const RowCommand&) const = default;
};

struct HrCommand {
    QString ch = QStringLiteral("-");
    int linesAfter = 0;
    bool operator==(const HrCommand&) const = default;
};

// Holds the same data as EmptyLinesCommand but is a type of its own, so a renderer can tell the
// two operations apart.
struct FeedCommand {
    int lines = 0;
    bool operator==(const FeedCommand&) const = default;
};

struct EmptyLinesCommand {
    int lines = 0;
    bool operator==(const EmptyLinesCommand&) const = default;
};

enum class CutMode { full };

struct CutCommand {
    CutMode mode = CutMode::full;
    bool operator==(const CutCommand&) const = default;
};

struct QRCodeCommand {
    QString data;
    PrintAlign align = PrintAlign::center;
    bool operator==(const QRCodeCommand&) const = default;
};

// The picture in printer dots.
struct ImageCommand {
    // QImage shares its pixels between copies until one is changed, so recording a picture does
    // not duplicate it.
    QImage image;
    bool operator==(const ImageCommand&) const = default;
};

using PrintCommand = std::variant<TextCommand, RowCommand, HrCommand, FeedCommand, EmptyLinesCommand, CutCommand,
                                  QRCodeCommand, ImageCommand>;

}  // namespace brelvo
