#pragma once

// What other features place of the food-safety evidence views (the supplier page's
// certificates): one attached file's tile and the full-screen photo viewer.

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

// An `AttachmentValue` for `value` (a media map, else "—"), with "Remove attachment" when
// `onRemove` is given.
QWidget* attachmentValueWidget(ProviderContainer& container, QJsonValue value, std::function<void()> onRemove = {},
                               QWidget* parent = nullptr);

// Opens `FullScreenImageDialog` over `context`'s window; completes when it closes.
QCoro::Task<void> showFullScreenImage(ProviderContainer& container, QWidget* context, std::optional<QString> s3Key,
                                      std::optional<QString> localPath, std::optional<QString> thumbnail);

}  // namespace brelvo
