// Loads the built plug-in by its file name, the way the file manager does, and
// looks its exports up by their plain names.
#pragma once

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fixtures {

#if defined(_WIN64)
inline const char* kPluginFile = "songcrate.wcx64";
#else
inline const char* kPluginFile = "songcrate.wcx";
#endif

class Module {
public:
    // Loads kPluginFile from the folder of the running test program.
    Module() {
#ifdef _WIN32
        handle_ = ::LoadLibraryA(kPluginFile);
#else
        char self[4096];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : ".";
        dir = dir.substr(0, dir.rfind('/'));
        handle_ = ::dlopen((dir + "/" + kPluginFile).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (!handle_) throw std::runtime_error(std::string("cannot load ") + kPluginFile);
    }
    ~Module() {
#ifdef _WIN32
        ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
        ::dlclose(handle_);
#endif
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The export name, or null when the module has no such export.
    void* Find(const char* name) const {
#ifdef _WIN32
        return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
        return ::dlsym(handle_, name);
#endif
    }

    template <typename Fn>
    Fn Get(const char* name) const {
        void* p = Find(name);
        if (!p) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Fn>(p);
    }

private:
    void* handle_ = nullptr;
};

}  // namespace fixtures
