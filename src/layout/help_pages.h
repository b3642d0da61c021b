#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace brelvo {

class UrlOpener;

// The help site's root: an absolute https address ending in "/", fixed when the build is configured.
QString helpSiteBaseUrl();

// The help page of a screen, by its route name; none for a screen without one.
std::optional<QString> helpUrlFor(const QString& routeName);
QString helpSearchUrl(const QString& query);
// `group` is a help path such as "sales" or "food-safety".
QString helpGroupUrl(const QString& group);

// How a page shows a short notice; empty where the page has no way to.
using HelpNotice = std::function<void(const QString& text, std::chrono::milliseconds shownFor)>;

inline const QString noBrowserNotice = QStringLiteral("No browser here. Link copied.");
inline constexpr std::chrono::seconds noBrowserNoticeTime{4};

// Opens the address in the system browser. Never fails outward: an address that does not parse,
// or a platform that cannot or will not open it, leaves it on the clipboard with a notice instead.
QCoro::Task<void> openHelpUrl(QString address, UrlOpener& opener, HelpNotice notice = {});

}  // namespace brelvo
