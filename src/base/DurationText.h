#pragma once

#include <string>

// A media position or length as h:mm:ss ("0:00:05", "1:02:03", "25:00:00"): whole seconds,
// the fraction dropped, hours without a bound. Negative and non-finite values give "0:00:00".
std::string durationText(double seconds);
