#pragma once

#include <stdexcept>

namespace brelvo {

// A call to a peer that gave no answer to use: none came (cut, refused, timed out), the caller
// aborted it, or the peer's own answer was a failure. Not an AppException: screens say what an
// outage means through the offline rules, not the network layer's words.
class TransportException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace brelvo
