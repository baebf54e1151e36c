#include "app/map/Map.h"
#include "base/Helper.h"
