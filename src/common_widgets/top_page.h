#pragma once

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace brelvo {

// Whether `widget` is on the page the user is looking at: shown; inside the active modal
// dialog when one is open; and, at every level up to its window, not covered by a widget
// raised over it (a sheet, a drawer, another page of an overlapping stack). A sibling covers
// a level when it contains that level's centre, so a snack bar along the bottom covers nothing.
bool isOnTopPage(const QWidget* widget);

// Whether `focus` is, or sits inside, a text entry that takes typing.
bool isEditableTextEntry(const QWidget* focus);

// Whether `focus` is, or sits inside, a password or PIN entry: hidden echo, or input hints for
// hidden or sensitive text. PIN pads that are not line edits set those hints.
bool isSecretEntry(const QWidget* focus);

// The key event of `type` as the platform hands it to a window, once per key. An application-
// wide filter sees a key again at every widget it propagates through; this sees it only there.
const QKeyEvent* windowKeyEvent(const QObject* watched, const QEvent* event, int type);

}  // namespace brelvo
