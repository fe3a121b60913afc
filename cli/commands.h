// The tool's commands. Each returns the process's exit status on success and
// throws Refusal, platform::FileError, tunesheaf::WriterError or another
// std::exception when it refuses or fails; an existing archive is then unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Settings {
    bool quiet = false;     // no progress bar, no summary line
    std::string codePage;   // the archives' code page
};

struct WrapperIdentity {
    std::string name;
    std::int32_t id = 0;
};

int Create(const Settings& settings, const std::string& archive, const std::vector<std::string>& files,
           const std::string& artist, const std::string& album, const std::optional<WrapperIdentity>& wrapper);
int Add(const Settings& settings, const std::string& archive, const std::vector<std::string>& files);
int Remove(const Settings& settings, const std::string& archive, const std::vector<std::string>& names);
int List(const Settings& settings, const std::string& archive, bool json);
int Info(const Settings& settings, const std::string& archive, bool json);
int Extract(const Settings& settings, const std::string& archive, const std::string& folder,
            const std::vector<std::string>& names, bool overwrite);
int Verify(const Settings& settings, const std::string& archive);

}  // namespace cli
