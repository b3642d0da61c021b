#pragma once

// The picture that heads a receipt. It is reduced to a small black-and-white PNG once, when a
// manager picks it, and kept in the receipt template as Base64 text; printing only decodes it.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace brelvo {

namespace ReceiptLogo {

inline constexpr int maxWidth = 384;   // the dots of a 58 mm line
inline constexpr int maxHeight = 160;

// Any common picture file to the stored text: flattened on white, shrunk to fit (never
// enlarged), padded to a width of whole bytes and dithered to black and white. None when the
// bytes are no picture.
std::optional<QString> fromPicked(const QByteArray& bytes);
// The stored text to a picture for `imageRaster`; none when there is no logo or it does not read.
std::optional<QImage> decode(const std::optional<QString>& text);
// The PNG of the stored text; none for none, empty text or text that is not Base64.
std::optional<QByteArray> bytes(const std::optional<QString>& text);

}  // namespace ReceiptLogo

}  // namespace brelvo
