#include "platform/services/DeviceFlags.h"

namespace platform {

DeviceFlags& deviceFlags()
{
    static DeviceFlags flags;
    return flags;
}

} // namespace platform
