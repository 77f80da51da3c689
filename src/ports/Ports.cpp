// The ports are header-only interfaces; this keeps the module a library of its own in the build.
#include "ports/Port.h"
