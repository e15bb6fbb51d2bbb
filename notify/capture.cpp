#include "notify/capture.h"

namespace orvin::notify {

// Placeholder until the capture thread exists.
void StopCapture() {}

}  // namespace orvin::notify
