// Placeholder until the udev listener lands: no device-change notifications.
#include "device/linux/hotplug.h"

namespace orvin::device {

bool StartHotplugNotifications(DeviceChangeSink) { return false; }

}  // namespace orvin::device
