// Fontconfig keeps the patterns of the fonts the toolkit resolved for the life of the
// process (cairo's font cache holds them); they are not the editor's to release. The
// hook must be visible to the sanitizer's runtime, which the build's hidden default
// would prevent.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
