// What a replaced file hands on to the file that takes its place.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Gives the new file `to` the owner and group of the replaced file (as far as
// the user may set them), its permission bits, and its extended attributes
// with its access control list. The replaced file is `name` in the folder
// open as `folder`, described by `replaced`. False when the permissions or
// an attribute could not be given.
bool HandOnAttributes(int folder, const std::string& name, const struct stat& replaced, int to);

}  // namespace platform
