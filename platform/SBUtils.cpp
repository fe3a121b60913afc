/*
 * Implements the token parser, substring search, path suffix and clamped file size declared in
 * SBUtils.h. TSBStringParser keeps a 1-based cursor and a pending token. HasToken builds the token
 * and caches its answer until NextToken hands the token out, so HasToken can be asked repeatedly
 * without consuming anything.
 */
#include "platform/SBUtils.h"

#include <limits>

namespace platform {

TSBStringParser::TSBStringParser(const std::string& text, const std::string& delimiters, bool allowEmpty)
    : Text(text), Delimiters(delimiters), AllowEmpty(allowEmpty) {}

bool TSBStringParser::HasToken() {
    if (Peeked) return LastResult;
    bool outcome = false;
    const auto length = static_cast<std::int32_t>(Text.size());
    // Trace for "a,,b" split at ",": the first call gives "a". With AllowEmpty false, the second
    // call skips the empty field and gives "b", and a third finds Pos past the end and returns
    // false.
    while (Pos <= length) {
        const char c = Text[static_cast<std::size_t>(Pos - 1)];
        ++Pos;
        if (Delimiters.find(c) == std::string::npos) {
            Token += c;
            // A last character that is not a delimiter closes the token here, since no delimiter
            // follows it.
            if (Pos > length) {
                outcome = true;
                break;
            }
        } else if (!Token.empty() || AllowEmpty) {
            outcome = true;
            break;
        }
    }
    Peeked = true;
    LastResult = outcome;
    return outcome;
}

std::string TSBStringParser::NextToken() {
    if (!Peeked) HasToken();
    std::string result;
    // Swapping leaves Token empty for the next scan.
    result.swap(Token);
    Peeked = false;
    return result;
}

std::int32_t PosFrom(const std::string& subStr, const std::string& s, std::int32_t from) {
    if (from < 1) from = 1;
    // For example, PosFrom("b", "abc", 0) clamps from to 1, finds index 1, and returns 2.
    if (subStr.empty() || static_cast<std::size_t>(from) > s.size()) return 0;
    std::size_t hit = s.find(subStr, static_cast<std::size_t>(from - 1));
    return hit == std::string::npos ? 0 : static_cast<std::int32_t>(hit + 1);
}

std::string AddTrailingBackslash(const std::string& s) {
    return s.empty() || s.back() == '\\' ? s : s + '\\';
}

std::int32_t FileSizeOf(const std::string& path) {
    const std::int64_t size = FileSizeOf64(path);
    // The -1 for a missing entry passes through unchanged.
    return size > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t>(size);
}

}  // namespace platform
