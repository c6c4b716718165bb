// VENDDESC turns the VENDINFO.DIZ a software package carries into a FILE_ID.DIZ of at most ten
// lines of 45 characters: the longest product description of its VENDDATA record that fits.
#pragma once

#include <span>
#include <string>

namespace platform { class Machine; }

namespace venddesc {

// `VENDDESC vendinfo.diz file_id.diz`. Exit code 0 when the FILE_ID.DIZ was written (also after
// a VALIDATION message, which says why to distrust it), 1 after the usage text and every error.
int run(std::span<const std::string> args, platform::Machine& machine);

}  // namespace venddesc
