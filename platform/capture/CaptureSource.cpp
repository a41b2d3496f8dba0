/*
 * Supplies the default DeliverEach: one Deliver, and only for a fresh frame, a single take stamped
 * with the current clock time.
 */
#include "platform/capture/CaptureSource.h"

#include "platform/Events.h"

CaptureBatch CaptureSource::DeliverEach(const FrameTarget& target, const TakeFrame& take) {
    CaptureBatch batch;
    batch.result = Deliver(target);
    if (batch.result != CaptureResult::kFreshFrame) return batch;
    batch.taken = 1;
    take(MicrosecondsNow());
    return batch;
}
