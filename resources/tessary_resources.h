// The editor's artwork, compiled into the library.
//
// The table is generated at build time by resources/generator (tessary_artgen), which draws
// every picture and writes it out as bytes. Entries are sorted by id and live for the whole
// life of the program; nothing here allocates or locks, so the table may be read from any
// thread.
//
// The entries are the toolkit's own resource records, so the plug-in hands the table over as
// it is: vstgui_set_resources(tessary_resources(&count), count).
#pragma once

#include "vstgui.h"

#include <cstddef>

// { int id; const char* type; const unsigned char* data; size_t size; }: type is "PNG" (a PNG
// file) or "BMP" (a Windows bitmap file, "BM" file header first, 24 bits a pixel).
using tessary_resource_entry = vstgui_resource;

// Returns the first entry and stores the number of entries in *count (when count is not null).
const tessary_resource_entry* tessary_resources(size_t* count);
