// The plug-in's message boxes.
#pragma once

#include <string>

#include "win32.h"

// An error report: error icon, brought to the foreground, titled "Quorbel: Tessary".
void show_error_box(HWND owner, const std::string& text);
