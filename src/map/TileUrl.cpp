/*
 * Builds a tile's address by copying the template and putting the tile's numbers in place of the
 * {z}, {x} and {y} marks.
 */
#include "map/TileUrl.h"

#include "base/NumberText.h"

std::string tileUrl(std::string_view urlTemplate, const webMercator::TileKey& tile)
{
    std::string url;
    url.reserve(urlTemplate.size() + 16);
    for (std::size_t i = 0; i < urlTemplate.size(); ++i) {
        const std::string_view rest = urlTemplate.substr(i);
        if (rest.size() >= 3 && rest[0] == '{' && rest[2] == '}' &&
            (rest[1] == 'z' || rest[1] == 'x' || rest[1] == 'y')) {
            const int value = rest[1] == 'z' ? tile.zoom : rest[1] == 'x' ? tile.x : tile.y;
            url += numberText(value);
            // Skips two characters; the loop's own step passes the third.
            i += 2;
        } else {
            url += urlTemplate[i];
        }
    }
    return url;
}
