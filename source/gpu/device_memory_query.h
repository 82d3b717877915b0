// Driver-level queries of device 0's memory. Nothing in the plug-in calls them; they load the driver library
// from the Windows folder themselves, as the engine thread does.
#pragma once

#include <cstddef>

// Free and total device memory in bytes (both 0 first); true when every driver step succeeded.
bool get_device_memory_info(size_t* free_bytes, size_t* total_bytes);
// Free device memory in bytes, 0 when a step fails.
size_t get_free_device_memory();
