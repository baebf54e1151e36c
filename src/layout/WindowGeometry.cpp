/*
 * Converts between twips and pixels and works out the main window's position and the media
 * player's size, from arguments and fixed constants alone.
 */
#include "layout/WindowGeometry.h"

#include <cmath>

int twipsToPixels(int twips, double dotsPerInch)
{
    return static_cast<int>(std::lround(twips * dotsPerInch / Twips::perInch));
}

int pixelsToTwips(int pixels, double dotsPerInch)
{
    return static_cast<int>(std::lround(pixels * Twips::perInch / dotsPerInch));
}

TwipsPoint mainWindowPosition(int screenHeight, int windowHeight)
{
    return {0, screenHeight - windowHeight - mainWindowBottomMargin};
}

TwipsSize mediaPlayerSize(TwipsSize window, TwipsPoint player, TwipsSize current)
{
    const int width = window.width - 2 * player.x + 500;
    const int height = window.height - player.y - 1000;
    // Zero counts as a size; only negative results keep the current one.
    return {width < 0 ? current.width : width, height < 0 ? current.height : height};
}
