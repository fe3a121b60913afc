#include "controls/setcacmp.h"
