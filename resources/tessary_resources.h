// The editor's artwork, compiled into the library.
//
// The table is generated at build time by resources/generator (tessary_artgen),
// which draws every image and writes it out as bytes. Entries are sorted by id and
// live for the whole life of the program; nothing here allocates or locks, so the
// table may be read from any thread.
//
// The field order (id, type, data, size) is the toolkit's resource record, so the
// plug-in hands the table over as it is.
#pragma once

#include <cstddef>

struct tessary_resource_entry {
    int id;
    const char* type;  // "PNG" (a PNG file) or "BMP" (a Windows bitmap file, "BM" header first)
    const unsigned char* data;
    size_t size;
};

// Returns the first entry and stores the number of entries in *count (when count is not null).
const tessary_resource_entry* tessary_resources(size_t* count);
