// Fontconfig keeps the patterns of the fonts it resolved for the life of the process
// (cairo's font cache holds them; a plug-in tears neither down, the host may use
// both). The hook must be visible to the sanitizer's runtime despite the build's
// hidden default.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
