#include "controls/captcmp.h"
