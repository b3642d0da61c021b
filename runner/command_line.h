#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brelvo {

// The process arguments without the program path, in order. Linux hands arguments over as
// bytes; one that is not valid UTF-8 becomes an empty string so later ones keep their places.
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);

bool isValidUtf8(std::string_view bytes);

// One NUL-terminated UTF-16 text as UTF-8; empty when it holds an unpaired surrogate.
std::string utf8FromWide(const char16_t* text);

}  // namespace brelvo
