#include "string_extensions.h"

namespace brelvo {

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

}  // namespace brelvo
