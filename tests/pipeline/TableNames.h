#pragma once

#include "intake/StationTable.h"

#include <string>
#include <vector>

// The Name cells of the table from the top row down.
inline std::vector<std::string> tableNames(const StationTable& table)
{
    std::vector<std::string> all;
    for (int row = 1; row <= table.rowCount(); ++row)
        all.push_back(table.cell(row, StationColumn::Name));
    return all;
}
