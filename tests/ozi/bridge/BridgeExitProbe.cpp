// Loads the bridge library by path, creates waypoints E0, E1, ... and returns from main: the
// process ends normally with the library still loaded, as the program does.
//
//   bridge_exit_probe LIBRARY COUNT CONFIG_HOME

#include "ozi/OziApi.h"

#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    setenv("XDG_CONFIG_HOME", argv[3], 1);
    // Never destroyed: the library stays loaded until the process ends.
    static OziApi& api = *new OziApi(argv[1]);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        if (api.oziCreateWP("E" + std::to_string(i), -1, i * 0.01, 13.25, 100, -1.0, -1, -1, -1, -1,
                            65535, -1, "", -1, -1, -1) != i + 1)
            return 1;
    }
    return 0;
}
