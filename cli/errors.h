// What the tool reports when it refuses or fails: one line naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

class Refusal : public std::runtime_error {
public:
    Refusal(const std::string& file, const std::string& reason) : std::runtime_error(file + ": " + reason) {}
};

}  // namespace cli
