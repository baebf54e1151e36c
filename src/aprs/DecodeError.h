#pragma once
// What can go wrong inside the decoder. Errors travel as a pointer to one of these
// constants (nullptr for success) so that malformed lines cost no allocation and no
// exception; the entry points turn them into the diagnostic texts of the trace hook.

#include <string_view>

struct DecodeError {
    int number;
    std::string_view description;
    std::string_view source;  // the function that raised it
};

namespace decodeErrors {
inline constexpr DecodeError unknownDataType{1, "unknown data type identifier",
                                             "decodeInformation"};
inline constexpr DecodeError missingCharacter{2, "character missing", "decodeMicE"};
inline constexpr DecodeError missingComma{3, "comma missing", "decodeNmea"};
inline constexpr DecodeError emptyCoordinate{4, "empty coordinate", "parseCoordinate"};
inline constexpr DecodeError invalidTextPosition{5, "invalid text position", "parseCoordinate"};
inline constexpr DecodeError invalidObjectState{6, "object neither live nor killed",
                                                "decodeObject"};
inline constexpr DecodeError signedMinutes{7, "sign in minutes", "parseCoordinate"};
inline constexpr DecodeError invalidCoordinateCharacter{8, "invalid character in coordinate",
                                                        "parseCoordinate"};
}  // namespace decodeErrors
