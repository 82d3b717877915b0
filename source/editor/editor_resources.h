// Hands the library's artwork to the toolkit, once per process, before the first
// editor loads a bitmap.
#pragma once

void install_editor_resources();
