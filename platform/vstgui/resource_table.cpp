// The image resource table the plug-in hands over.
#include "resource_table.h"

#include <cstring>
#include <mutex>

#include "toolkit_internal.h"

namespace {

// Keeps the plug-in's image table as a borrowed pointer with its count; both change and are
// searched under one lock, so a search cannot pair one table with another's count.
std::mutex resourceLock;
const vstgui_resource* resourceTable = nullptr;
size_t resourceCount = 0;

}  // namespace

void vstgui_set_resources(const vstgui_resource* table, size_t count) {
  std::lock_guard<std::mutex> lock(resourceLock);
  resourceTable = table;
  resourceCount = table ? count : 0;
}

namespace VSTGUI {

const vstgui_resource* findResource(int id, const char* type) {
  std::lock_guard<std::mutex> lock(resourceLock);
  for (size_t i = 0; i < resourceCount; ++i) {
    const vstgui_resource& r = resourceTable[i];
    // The first match wins, and entries without a type or data are passed over.
    if (r.id == id && r.type && std::strcmp(r.type, type) == 0 && r.data) return &r;
  }
  return nullptr;
}

}  // namespace VSTGUI
