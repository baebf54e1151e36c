#pragma once
// Window lengths in twips (1440 to the inch) and the arithmetic of placing and resizing the
// main window. Qt-free, so the arithmetic is tested on its own.

namespace Twips {
constexpr int perInch = 1440;
}

struct TwipsPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

struct TwipsSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsSize&, const TwipsSize&) = default;
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Rounded to the nearest pixel at `dotsPerInch` (15 twips to a pixel at 96).
int twipsToPixels(int twips, double dotsPerInch);
int pixelsToTwips(int pixels, double dotsPerInch);

// The main window starts at the left edge with its bottom 1000 twips above the screen's bottom.
constexpr int mainWindowBottomMargin = 1000;
TwipsPoint mainWindowPosition(int screenHeight, int windowHeight);

// The media player follows the window: width = window width - 2 * player left + 500,
// height = window height - player top - 1000. A dimension that would be negative (a very
// small or minimised window) keeps its current value; the other is still set.
TwipsSize mediaPlayerSize(TwipsSize window, TwipsPoint player, TwipsSize current);

// The main window's layout at creation.
namespace MainWindowLayout {
constexpr TwipsSize window{9636, 4848};
constexpr TwipsRect vaSpread1{240, 120, 9324, 492};
constexpr TwipsRect Label1{120, 240, 252, 252};
constexpr TwipsRect Command1{120, 720, 852, 732};
constexpr TwipsRect Command4{120, 1560, 852, 732};
constexpr TwipsRect Command5{120, 2400, 852, 732};
constexpr TwipsRect MediaPlayer1{1080, 720, 8172, 3972};
}  // namespace MainWindowLayout
