#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace brelvo {

template <typename T>
struct AuthApiOk {
    T value;
};

// The service refused: its code ("UNKNOWN" when it gave none) and the sentence to show.
struct AuthApiFailure {
    QString code;
    QString message;
};

// The service declared the session invalid (status 401, code "SESSION_INVALID").
struct AuthApiSessionInvalid {
    std::optional<QString> reason;
};

// What every sign-in service operation gives: ok with its value, a refusal, or session invalid.
// Operations without a value use std::monostate.
template <typename T>
class AuthApiOutcome {
public:
    AuthApiOutcome(AuthApiOk<T> ok) : m_outcome(std::move(ok)) {}
    AuthApiOutcome(AuthApiFailure failure) : m_outcome(std::move(failure)) {}
    AuthApiOutcome(AuthApiSessionInvalid invalid) : m_outcome(std::move(invalid)) {}

    bool isOk() const { return std::holds_alternative<AuthApiOk<T>>(m_outcome); }
    bool isFailure() const { return std::holds_alternative<AuthApiFailure>(m_outcome); }
    bool isSessionInvalid() const { return std::holds_alternative<AuthApiSessionInvalid>(m_outcome); }

    // Each accessor requires its kind (std::bad_variant_access otherwise).
    const T& value() const { return std::get<AuthApiOk<T>>(m_outcome).value; }
    const AuthApiFailure& failure() const { return std::get<AuthApiFailure>(m_outcome); }
    const AuthApiSessionInvalid& sessionInvalid() const { return std::get<AuthApiSessionInvalid>(m_outcome); }

    template <typename U, typename F>
    AuthApiOutcome<U> map(F&& convert) const
    {
        if (isOk())
            return AuthApiOk<U>{convert(value())};
        if (isFailure())
            return failure();
        return sessionInvalid();
    }

private:
    std::variant<AuthApiOk<T>, AuthApiFailure, AuthApiSessionInvalid> m_outcome;
};

}  // namespace brelvo
