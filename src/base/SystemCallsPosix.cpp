#include "base/SystemCalls.h"

bool localCivilTime(std::time_t when, std::tm& local)
{
    return localtime_r(&when, &local) != nullptr;
}

void useBinaryStandardStreams()
{ }
