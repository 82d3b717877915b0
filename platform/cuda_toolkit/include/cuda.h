// Driver interface of the CUDA build (nvcuda.dll): the same calls as the CPU device's, over the installed driver.
#pragma once

#include "../../cuda/include/cuda.h"
