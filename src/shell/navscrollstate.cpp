#include "navscrollstate.h"

