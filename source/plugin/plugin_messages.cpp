/*
 * Shows an error in a box that holds its caller until dismissed.
 */
#include "plugin_messages.h"

#include "vst_plugin.h"

void show_error_box(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), kMessageTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
