#pragma once
// Helpers of the profile tests, on top of the helpers all tests share.
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Identifiers as hand-edited or foreign files hold them, each of which names its file
// as it is.
inline const std::vector<std::string>& ForeignIdentifiers() {
    static const std::vector<std::string> identifiers = {
        "{3F2A 11B0-4C5D-9E8F-0A1B2C3D4E5F}",
        "Profil f\xC3\xBCr die Maus",
        "x.",
        ".hidden",
        "a'b&c $HOME",
        std::string(200, 'a'),
    };
    return identifiers;
}

// Identifiers that must never become file names. Seen from a folder two levels below
// the test's root, "../../victim" is the root's "victim".
inline const std::vector<std::string>& RefusedIdentifiers() {
    static const std::vector<std::string> identifiers = {
        "",
        "a/b",
        "a\\b",
        "c:x",
        "..",
        "x..y",
        "../../victim",
        "../victim",
        "..\\..\\victim",
        "/tmp/victim",
        "x\\..\\victim",
        std::string("a\0b", 3),
    };
    return identifiers;
}

// Every regular file below `root` with its bytes, leaving out those below `skip`.
inline std::map<std::string, std::string> FilesBelow(const std::string& root,
                                                     const std::string& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    const fs::path skipped = skip.empty() ? fs::path() : fs::path(skip).lexically_normal();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path path = entry.path().lexically_normal();
        if (!skip.empty() && path.string().starts_with(skipped.string())) continue;
        files[path.string()] = ReadText(path.string());
    }
    return files;
}
