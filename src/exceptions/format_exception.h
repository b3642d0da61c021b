#pragma once

#include "exceptions/app_exception.h"

namespace brelvo {

// Input that cannot be read as what it claims to be: a date text, an image. The sentence is what
// the screen shows.
class FormatException : public AppException {
public:
    using AppException::AppException;
};

}  // namespace brelvo
