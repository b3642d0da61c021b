#pragma once

// The one-time code exchange with the sign-in service: what a code is for and how it came.

#include <QString>

namespace brelvo {

// Sent by name as the "purpose" of the code requests.
enum class OtpPurpose { signin, reset, verify };

// How a code was delivered; its name makes the audit record's login method, "otp_" + name.
enum class OtpChannel { email };

inline QString otpPurposeName(OtpPurpose purpose)
{
    switch (purpose) {
    case OtpPurpose::reset:
        return QStringLiteral("reset");
    case OtpPurpose::verify:
        return QStringLiteral("verify");
    case OtpPurpose::signin:
        break;
    }
    return QStringLiteral("signin");
}

inline QString otpChannelName(OtpChannel)
{
    return QStringLiteral("email");
}

}  // namespace brelvo
