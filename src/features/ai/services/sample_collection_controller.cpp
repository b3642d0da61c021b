#include "features/ai/services/sample_collection_controller.h"

namespace brelvo {

QCoro::Task<void> SampleCollectionController::stopRecording(Cart)
{
    co_return;
}

}  // namespace brelvo
