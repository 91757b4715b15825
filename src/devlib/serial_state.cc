// The serial driver's state, defined apart from its parts so that each of
// them reaches it from above.
#include <cstdint>

#include "devlib/page_buffer.h"
#include "devlib/serial_channel.h"

namespace serial_detail {

SerialDriver driver;
PAGE_BUFFER uint8_t ringAreas[kChannels][kComRingArea];

}  // namespace serial_detail
