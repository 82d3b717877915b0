// Display-driver interface of the CUDA build (nvapi.dll): the same calls as the CPU device's, with the version of
// the installed driver.
#pragma once

#include "../../cuda/include/nvapi.h"
