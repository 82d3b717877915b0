// Implementation lands in the files beside this one.
#include "win32.h"
