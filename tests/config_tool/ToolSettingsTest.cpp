#include "config_tool/SetupWindow.h"
