#pragma once
// Rewrites the monitor text of an AGWPE "U" frame (AGWPE TCP/IP API tutorial) into the
// one-line APRS form SOURCE>DESTINATION,PATH:INFORMATION. The header line reads
// " 1:Fm SRC To DST Via D1,D2 <UI pid=F0 Len=NN >[hh:mm:ss]" and a CR, then the
// information field; the radio port is printed with as many digits as it has
// (" 10:Fm " on port 10). AGWPE ends the text with CR CR, Dire Wolf with a single CR; every
// CR and LF at the end goes, as on every link (links/InformationField.h), and nothing else
// of the information field.

#include <optional>
#include <string>
#include <string_view>

// The data part of a "U" frame (up to its first NUL) as one line; nothing when the text
// lacks ":Fm ", " To ", " <" or "]" in its header.
std::optional<std::string> monitorTextToLine(std::string_view data);
