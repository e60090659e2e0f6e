#include "navscrollstate.h"
