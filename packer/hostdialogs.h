// The Linux plug-in has no windows of its own. Where the host offers its own
// input box and message box (Double Commander's start-up record), it asks for
// artist and album, and for the wrapper identity, through them and shows its
// messages there; without them the archive's name must tell artist and album.
#pragma once

#include "packer/extension.h"

namespace packer {

// Takes the host's dialog functions, or forgets them (null).
void UseHostDialogs(const tExtensionStartupInfo* info);

}  // namespace packer
