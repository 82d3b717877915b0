// The library's image resources: the table the plug-in hands over once, before
// any editor opens (from its start-up, on whatever thread loads it). The toolkit
// keeps only the pointer, so the table must outlive every bitmap; CBitmap looks
// entries up under a lock, so a table handed over again while an editor loads
// its artwork is seen whole or not at all. `type` is "PNG" or "BMP".
#pragma once

#include <cstddef>

struct vstgui_resource {
  int id;
  const char* type;
  const unsigned char* data;
  size_t size;
};

void vstgui_set_resources(const vstgui_resource* table, size_t count);

namespace VSTGUI {

using ::vstgui_resource;
using ::vstgui_set_resources;

}  // namespace VSTGUI
