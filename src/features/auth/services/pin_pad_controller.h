#pragma once

// The PIN pad's digits and the check behind them: a typed PIN found among the enabled staff (in
// a fresh copy of the list when the held one has no match), misses counted toward the pad's
// lock, an approval held to its level, and the sign-in of the one found. Widget-free: the pad
// renders `view()` and answers through `PinPadScreenPort`; the staff picker renders
// `PinPickerView`.

#include "base/async/cancellation_token.h"
#include "base/clock_provider.h"
#include "base/di/async_value.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/offline_error.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "features/auth/services/pin_attempts.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/model/staff.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace brelvo {

struct PinPadView {
    static constexpr int kPinLength = 4;

    int filled = 0;           // dots drawn full
    bool keysEnabled = true;  // not while the pad is shut
    bool checking = false;
    std::optional<QString> lockLine{};     // why the pad is shut, hidden while checking
    std::optional<qint64> lockedMicros{};  // the pad opens again after this long

    static PinPadView of(const QString& digits, bool checking, std::optional<qint64> lockedMicros)
    {
        PinPadView view{.filled = int(digits.size()),
                        .keysEnabled = !lockedMicros,
                        .checking = checking,
                        .lockedMicros = lockedMicros};
        if (lockedMicros && !checking) {
            const int seconds = int(std::ceil(double(*lockedMicros) / 1e6));
            view.lockLine =
                seconds <= 60
                    ? QObject::tr("Too many incorrect PINs. Try again in %n second(s).", nullptr, seconds)
                    : QObject::tr("Too many incorrect PINs. Try again in %n minute(s).", nullptr, (seconds + 59) / 60);
        }
        return view;
    }
    bool operator==(const PinPadView&) const = default;
};

// The picker's tiles: the enabled staff of the list as last read.
struct PinPickerView {
    bool loading = false;
    QList<Staff> staff{};
    bool noStaff = false;  // "No staff have been added yet", with a way on

    static PinPickerView of(const AsyncValue<QList<Staff>>& list)
    {
        PinPickerView view;
        const QList<Staff>* held = list.latestValue();
        view.loading = !held && list.isLoading();
        if (held)
            for (const Staff& member : *held)
                if (member.enabled)
                    view.staff.append(member);
        view.noStaff = view.staff.isEmpty() && !view.loading;
        return view;
    }
};

// Who may answer the pad.
struct PinPadRules {
    std::optional<Permissions> overrideMinLevel{};  // an approval: a PIN of this level or above
    std::function<void(const Staff&)> onOverrideStaff{};
};

// What the controller asks of the pad it serves.
class PinPadScreenPort {
public:
    virtual ~PinPadScreenPort() = default;
    virtual void redraw() = 0;
    virtual QCoro::Task<void> alert(QString title, QString text) = 0;
    // A PIN (or a pick) was accepted; told once.
    virtual void succeeded() = 0;
};

class PinPadController {
public:
    PinPadController(ProviderContainer& container, PinPadRules rules, PinPadScreenPort& screen)
        : m_container(container), m_clock(container.read(clockProvider)), m_rules(std::move(rules)), m_screen(screen)
    {
    }

    const QString& digits() const { return m_digits; }
    bool isChecking() const { return m_checking; }
    PinPadView view() const
    {
        return PinPadView::of(m_digits, m_checking,
                              m_container.read(pinAttemptsProvider).lockedFor(m_clock.nowMicros()));
    }

    // A key of the pad: a digit, or "<" for backspace. True once the PIN is whole and is to be
    // checked.
    bool press(const QString& key)
    {
        if (m_checking || m_container.read(pinAttemptsProvider).lockedFor(m_clock.nowMicros()))
            return false;
        if (key == QStringLiteral("<")) {
            if (!m_digits.isEmpty())
                m_digits.chop(1);
            m_screen.redraw();
            return false;
        }
        if (key.size() != 1 || !key[0].isDigit() || m_digits.size() >= PinPadView::kPinLength)
            return false;
        m_digits += key;
        m_screen.redraw();
        return m_digits.size() == PinPadView::kPinLength;
    }

    // After `alive` is cancelled (the pad went) nothing more is touched.
    QCoro::Task<void> check(CancellationToken alive)
    {
        if (m_digits.isEmpty())
            co_return;
        const QString digits = m_digits;
        m_checking = true;
        m_screen.redraw();
        ProviderContainer& container = m_container;
        std::exception_ptr failure;
        try {
            const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
            if (!alive)
                co_return;
            std::optional<Staff> match = firstMatch(staff, digits);
            bool unverifiable = false;
            if (!match) {
                // A PIN set on another device since the list was read is found in a fresh copy.
                std::optional<QList<Staff>> fresh = co_await container.read(staffListRefresherProvider).fresh();
                if (!alive)
                    co_return;
                if (fresh)
                    match = firstMatch(*fresh, digits);
                // No list at all, here or in the cloud: the PIN cannot be checked, so it is not called wrong.
                unverifiable = !fresh && staff.isEmpty();
            }
            if (unverifiable) {
                m_container.invalidate(staffListFutureProvider);
                co_await m_screen.alert(QObject::tr("Network Error"), networkSentence());
                if (!alive)
                    co_return;
                clearDigits();
            } else if (!match) {
                recordMiss();
                co_await m_screen.alert(QObject::tr("Incorrect pin"), QObject::tr("Please try again."));
                if (!alive)
                    co_return;
                clearDigits();
            } else if (!m_rules.overrideMinLevel) {
                signIn(*match, QStringLiteral("pin"));
            } else if (!atLeast(match->level(), *m_rules.overrideMinLevel)) {
                co_await m_screen.alert(QObject::tr("This PIN doesn't have permission"),
                                        QStringLiteral("A %1 PIN is required. Please try again.")
                                            .arg(memberName(*m_rules.overrideMinLevel)));
                if (!alive)
                    co_return;
                clearDigits();
            } else {
                if (m_rules.onOverrideStaff)
                    m_rules.onOverrideStaff(*match);
                succeed();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure) {
            if (isNetworkFailure(failure))
                co_await m_screen.alert(QObject::tr("Network Error"), networkSentence());
            else
                co_await m_screen.alert(QObject::tr("Error"),
                                        failureAfterLead(QStringLiteral("An error occurred: "), failure));
            if (!alive)
                co_return;
            clearDigits();
            m_container.invalidate(staffListFutureProvider);
        }
        m_checking = false;
        m_screen.redraw();
    }

    // Makes `member` the current staff, by "pin" or by "pick".
    void signIn(const Staff& member, const QString& method)
    {
        m_container.read(currentStaffIdProvider.notifier()).set(member.id);
        QJsonObject details;
        details.insert(QStringLiteral("staffId"), member.id);
        details.insert(QStringLiteral("staffName"), member.displayName());
        details.insert(QStringLiteral("loginMethod"), method);
        m_container.read(auditServiceProvider).logEvent(AuditAction::staffLogin, std::move(details));
        if (method == QStringLiteral("pin"))
            m_container.read(pinAttemptsProvider.notifier()).recordSignIn(m_clock.nowMicros());
        succeed();
    }

    void succeed()
    {
        if (m_reported)
            return;
        m_reported = true;
        m_screen.succeeded();
    }

private:
    static std::optional<Staff> firstMatch(const QList<Staff>& staff, const QString& digits)
    {
        for (const Staff& member : staff)
            if (member.enabled && member.pinMatches(digits))
                return member;
        return std::nullopt;
    }
    static bool isNetworkFailure(const std::exception_ptr& error)
    {
        return isConnectionError(error) || ErrorLogger::errorText(error).toLower().contains(QStringLiteral("network"));
    }
    static QString networkSentence()
    {
        return QObject::tr("Unable to verify PIN code. Please check your internet connection and try again.");
    }

    void clearDigits()
    {
        m_digits.clear();
        m_screen.redraw();
    }
    void recordMiss()
    {
        const PinAttemptsNotifier::Miss miss =
            m_container.read(pinAttemptsProvider.notifier()).recordMiss(m_clock.nowMicros());
        // The digits never leave the pad, not even to the audit trail.
        AuditService& audit = m_container.read(auditServiceProvider);
        if (miss.counted)
            audit.logEvent(AuditAction::authenticationFailed, QJsonObject{{"loginMethod", "pin"}});
        if (miss.locked)
            audit.logEvent(AuditAction::authenticationFailed,
                           QJsonObject{{"loginMethod", "pin"}, {"lockedSeconds", qint64(miss.locked->count())}});
    }

    ProviderContainer& m_container;
    Clock& m_clock;
    PinPadRules m_rules;
    PinPadScreenPort& m_screen;
    QString m_digits;
    bool m_checking = false;
    bool m_reported = false;
};

}  // namespace brelvo
