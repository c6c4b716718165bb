// QUILLET's beep, the same in the browse screen and in the line editor: two tones on the PC
// speaker through timer channel 2, about 896 Hz for 2 timer ticks and then about 752 Hz for 1.
#pragma once

#include "platform/console/console.h"
#include "quillet/multitasker.h"

namespace quillet {

void Beep(platform::console::Console& console, Multitasker& multitasker);

}  // namespace quillet
