/*
 * Checks what an extraction needs before it writes anything, using no shared state. It rounds each
 * song up to whole clusters and sums them in 64 bits, formats megabyte figures with the caller's
 * decimal separator for the refusal text, and builds the overwrite question from an existence
 * callback. It also strips the extension for a row caption.
 */
#include "engine/extract_checks.h"

#include <cstdio>

namespace tunesheaf {

std::int64_t SpaceOnDisk(std::int64_t size, std::int64_t clusterSize) {
    if (size <= 0) return 0;
    if (clusterSize <= 0) return size;
    // Rounds up to whole clusters: 5000 bytes on 4096-byte clusters gives (5000 + 4095) / 4096 = 2
    // clusters, 8192 bytes.
    return (size + clusterSize - 1) / clusterSize * clusterSize;
}

std::int64_t RequiredSpace(const std::vector<std::int32_t>& sizes, std::int64_t clusterSize) {
    std::int64_t total = 0;
    for (std::int32_t size : sizes) total += SpaceOnDisk(size, clusterSize);
    return total;
}

std::string Megabytes(std::int64_t bytes, const std::string& decimalSeparator) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / 1048576.0);
    std::string result = text;
    // "%.2f" follows the C locale's decimal point, so either a point or a comma is looked for and
    // swapped for the caller's separator.
    const std::size_t point = result.find_first_of(".,");
    if (point != std::string::npos) result.replace(point, 1, decimalSeparator);
    return result;
}

std::string NotEnoughSpaceText(std::int64_t required, std::int64_t available, const std::string& decimalSeparator) {
    return "There's not enough space left on the destination drive!\r\n\r\nRequired space: " +
           Megabytes(required, decimalSeparator) + "Mb\r\nAvailable space: " + Megabytes(available, decimalSeparator) +
           "Mb\r\n\r\nDelete or move some files, and try again.";
}

std::string OverwriteQuestion(const std::vector<std::string>& names,
                              const std::function<bool(const std::string& name)>& exists) {
    constexpr int kListed = 5;
    std::string list;
    int found = 0;
    for (const std::string& name : names) {
        if (!exists(name)) continue;
        // The sixth existing name is not listed; it only adds the trailer and ends the loop, so
        // exists is never asked about later names.
        if (++found > kListed) {
            list += "\r\n... and others ...";
            break;
        }
        if (!list.empty()) list += "\r\n";
        list += name;
    }
    if (list.empty()) return {};
    return "The following files already exist in the destination folder:\r\n\r\n" + list +
           "\r\n\r\nDo you want to overwrite them?";
}

std::string SongCaption(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t folder = name.find_last_of("\\/:");
    // A dot before the last folder separator belongs to a folder, as in "a.b\song", so such a name
    // is kept whole.
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return name;
    return name.substr(0, dot);
}

}  // namespace tunesheaf
