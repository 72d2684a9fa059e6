// The folder of the running test program, where Windows looks first for a DLL it loads by name.
#pragma once

#include <windows.h>

#include <string>

namespace updater
{

inline std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

// The full path of a loaded module, or "" when it is not loaded.
inline std::string LoadedPath(const char* name)
{
    HMODULE module = ::GetModuleHandleA(name);
    if (module == nullptr) return "";
    char path[MAX_PATH] = {};
    return std::string(path, ::GetModuleFileNameA(module, path, MAX_PATH));
}

} // namespace updater
