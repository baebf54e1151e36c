#include "base/SystemCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool localCivilTime(std::time_t when, std::tm& local)
{
    return localtime_s(&local, &when) == 0;
}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
