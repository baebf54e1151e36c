#pragma once
// The product profiles: which radio-link items of the Options menu each one shows.

enum class ProductProfile { Basic, Pro, Encoder, Player };

struct OptionsMenuVisibility {
    bool agwpeItems;  // "Connect to AGWPE", the KISS and APRS-IS links, "Network Settings..."
                      // and the separator after them
    bool tncItems;    // "Set TNC Com Port", "Connect to TNC" and the separator after them
};

constexpr OptionsMenuVisibility optionsMenuVisibility(ProductProfile profile)
{
    switch (profile) {
    case ProductProfile::Basic:
        return {true, false};
    case ProductProfile::Pro:
    case ProductProfile::Encoder:
        return {true, true};
    case ProductProfile::Player:
        return {false, false};
    }
    return {true, true};
}
