/*
 * Splits a command line into arguments. NextToken skips separators and reads up to a blank outside
 * quotes, then one enclosing pair of quotes is removed. For example, prog "a b" "" c gives a b and
 * c.
 */
#include "launcher/cmdline.h"

namespace launcher {

namespace {

// NUL is not a separator, so a NUL inside the string stays part of a token.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

// Moves at past blanks, control characters and empty quotation pairs.
void SkipSeparators(const std::string& line, std::size_t& at) {
    for (;;) {
        if (at < line.size() && IsSeparator(line[at]))
            ++at;
        else if (at + 1 < line.size() && line[at] == '"' && line[at + 1] == '"')
            at += 2;
        else
            return;
    }
}

std::string NextToken(const std::string& line, std::size_t& at) {
    SkipSeparators(line, at);
    const std::size_t start = at;
    bool quoted = false;
    // A quotation mark only toggles quoting and stays in the token, so x"a b"y is one token,
    // quotes included.
    for (; at < line.size(); ++at) {
        if (line[at] == '"')
            quoted = !quoted;
        else if (!quoted && IsSeparator(line[at]))
            break;
    }
    return line.substr(start, at - start);
}

std::string WithoutEnclosingQuotes(const std::string& token) {
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
    return token;
}

}  // namespace

std::vector<std::string> CommandLineArguments(const std::string& commandLine) {
    std::size_t at = 0;
    NextToken(commandLine, at);  // the program path
    std::vector<std::string> arguments;
    // After the separators are skipped, a token can only be empty at the end of the line, so the
    // loop ends there.
    for (std::string token = NextToken(commandLine, at); !token.empty(); token = NextToken(commandLine, at))
        arguments.push_back(WithoutEnclosingQuotes(token));
    return arguments;
}

}  // namespace launcher
