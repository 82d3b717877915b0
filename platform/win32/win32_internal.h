// Helpers shared by the layer's files; nothing outside platform/win32 includes this.
#pragma once

#include <string>

#include "win32.h"

namespace win32_detail {

// R, without a trailing '/'; empty when neither TESSARY_ROOT, XDG_DATA_HOME nor a home folder is known.
std::string root_folder();

// Creates `path` and its missing parents (mode 0755 before the umask). True when the folder exists afterwards.
bool make_folders(const std::string& path);

}  // namespace win32_detail
