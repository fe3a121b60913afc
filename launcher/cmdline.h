// The launcher's command line, split as the programs read it.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// The arguments after the program path, up to the first empty one. Between
// arguments, control characters, blanks and empty pairs of quotation marks are
// skipped. An argument ends at a blank or control character outside a quoted run;
// quotation marks stay in it, except one pair that encloses it whole.
std::vector<std::string> CommandLineArguments(const std::string& commandLine);

}  // namespace launcher
