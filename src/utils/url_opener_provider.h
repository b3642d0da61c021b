/*
 * Offers the desktop UrlOpener to dependency injection through a factory.
 */
#pragma once

#include "base/di/provider.h"
#include "utils/url_opener.h"

namespace brelvo {

inline const Provider<UrlOpener> urlOpenerProvider{[](Ref&) { return UrlOpener::desktop(); }};

}  // namespace brelvo
