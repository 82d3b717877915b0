// The process's heap allocations so far (malloc, calloc, realloc and the aligned forms, from any thread and any
// library), for showing that a stretch of work allocates nothing.
#pragma once

unsigned long heap_allocations();
