#pragma once

// The reporting chat as the reports screen shows it on its "Ask AI" tab.

class QWidget;

namespace brelvo {

class ProviderContainer;

// A new chat over `container`; an answer's http(s) links open in the system browser.
QWidget* makeReportingChatScreen(ProviderContainer& container);

}  // namespace brelvo
