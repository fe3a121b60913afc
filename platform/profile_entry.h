// The system side of WriteProfileString: stores an entry whose names and value
// have already been made safe.
#pragma once

#include <string>

namespace platform::detail {

void WriteProfileEntry(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value);

}  // namespace platform::detail
