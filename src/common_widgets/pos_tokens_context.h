#pragma once

#include "core/theme/pos_tokens.h"

class QObject;
class QWidget;

namespace brelvo {

// How every screen reads the tokens of its theme: the nearest ancestor (or the application)
// that carries a theme, else the paper tokens.
struct PosTokensContext {
    static PosTokensPtr tokens(const QWidget* context);
    static const PosTokens& of(const QWidget* context) { return *tokens(context); }
    static void attach(QObject* holder, const PosTokensPtr& tokens);
};

}  // namespace brelvo
