#pragma once

// The desktop's file chooser for certificates and attached files: one existing file of the
// accepted types, from the documents folder.

#include "features/food_safety/services/food_safety_media_service.h"

namespace brelvo {

class DesktopAttachmentPicker : public AttachmentPicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override;
};

// "Documents and photos (*.pdf *.jpg …)" for the extensions given without their dots.
QString attachmentNameFilter(const QStringList& extensions);

}  // namespace brelvo
