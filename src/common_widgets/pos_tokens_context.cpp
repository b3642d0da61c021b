/*
 * Finds the theme tokens for a widget through a dynamic property set on some object above it. A
 * lookup climbs the parent chain, then tries the application, then takes the fallback, so a nearer
 * holder overrides a farther one.
 */
#include "common_widgets/pos_tokens_context.h"

#include "core/theme/pos_preset.h"

#include <QApplication>
#include <QWidget>

Q_DECLARE_METATYPE(brelvo::PosTokensPtr)

namespace brelvo {

namespace {
constexpr const char* kProperty = "brelvoPosTokens";

PosTokensPtr carried(const QObject* object)
{
    const QVariant value = object->property(kProperty);
    return value.isValid() ? value.value<PosTokensPtr>() : nullptr;
}
}  // namespace

PosTokensPtr PosTokensContext::tokens(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        // A property that holds a null pointer counts as none, and the climb goes on.
        if (PosTokensPtr found = carried(w))
            return found;
    }
    if (qApp) {
        if (PosTokensPtr found = carried(qApp))
            return found;
    }
    return fallbackTokens();
}

void PosTokensContext::attach(QObject* holder, const PosTokensPtr& tokens)
{
    holder->setProperty(kProperty, QVariant::fromValue(tokens));
}

}  // namespace brelvo
