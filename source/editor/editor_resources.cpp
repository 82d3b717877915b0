#include "editor_resources.h"

#include <mutex>

#include "vstgui.h"

#if TESSARY_HAVE_RESOURCES
#include "tessary_resources.h"

void install_editor_resources() {
  static std::once_flag once;
  std::call_once(once, [] {
    size_t count = 0;
    const tessary_resource_entry* table = tessary_resources(&count);
    vstgui_set_resources(table, count);
  });
}
#else
// A build without the artwork: every bitmap is empty and the editor does not open.
void install_editor_resources() {}
#endif
