#include "app/main/Main.h"
#include "base/Helper.h"
