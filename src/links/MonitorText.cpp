#include "links/MonitorText.h"

#include "links/InformationField.h"

std::optional<std::string> monitorTextToLine(std::string_view data)
{
    data = data.substr(0, data.find('\0'));
    // The radio-port prefix is the port number printed as " %d:Fm ", " 1:Fm " up to
    // " 255:Fm ": the source call starts after the first ":Fm ", not at a fixed column.
    constexpr std::string_view prefixEnd = ":Fm ";
    const std::size_t prefix = data.find(prefixEnd);
    if (prefix == std::string_view::npos)
        return std::nullopt;
    data.remove_prefix(prefix + prefixEnd.size());

    const std::size_t to = data.find(" To ");
    const std::size_t flags = data.find(" <");
    const std::size_t bracket = data.find(']');
    // " To <" holds both marks overlapping: there is no destination between them.
    if (to == std::string_view::npos || flags == std::string_view::npos ||
        bracket == std::string_view::npos || !(to + 4 <= flags && flags < bracket))
        return std::nullopt;

    // Only the header is searched for " Via ": the same words in the information field
    // are data.
    std::string_view destinationAndPath = data.substr(to + 4, flags - (to + 4));
    std::string line(data.substr(0, to));
    line += '>';
    const std::size_t via = destinationAndPath.find(" Via ");
    if (via == std::string_view::npos) {
        line += destinationAndPath;
    } else {
        line += destinationAndPath.substr(0, via);
        line += ',';
        line += destinationAndPath.substr(via + 5);
    }
    line += ':';

    std::string_view information = data.substr(bracket + 1);
    if (!information.empty() && information.front() == '\r')
        information.remove_prefix(1);
    line += withoutTrailingLineEnds(information);
    return line;
}
