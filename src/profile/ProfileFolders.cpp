/*
 * Builds the paths of profile-related files: the per-user product folder, a kind's profile folder
 * inside it, the default data folder under the program folder, and files named by identifiers.
 * Each kind, UUID or file name passes IsSafeFileStem first, and a refused one gives an empty
 * string in place of a path. IsPlainFilePath checks a finished path for the same shape.
 */
#include "profile/ProfileFolders.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/Platform.h"
#include "profile/JsonFile.h"

std::string GetProductFolder() {
    const std::string folder = LocalAppDataFolder();
    // Folder creation results are ignored here and in ProfileFolderIn.
    MakeFolders(folder);  // a failure shows in the file operations that follow
    return folder;
}

std::string ProfileFolderIn(const std::string& productFolder, std::string_view kindName) {
    // Checked before any folder is made, so a refused kind leaves the disk unchanged.
    if (!IsSafeFileStem(kindName)) return {};
    // The product folder is made first because each mkdir call creates only one level.
    MakeFolders(productFolder);
    // The product folder already ends with '/', so "mouse" gives product folder + "mouse/".
    const std::string folder = productFolder + std::string(kindName) + "/";
    ::mkdir(folder.c_str(), 0755);  // exists already, or the file operations report it
    return folder;
}

std::string GetProfileFolder(std::string_view kindName) {
    return ProfileFolderIn(GetProductFolder(), kindName);
}

std::string GetDefaultDataFolder() {
    return ProgramFolder() + kDefaultDataFolderName + "/";
}

std::string DefaultProfilePathIn(const std::string& defaultDataFolder, std::string_view kindName) {
    if (!IsSafeFileStem(kindName)) return {};
    return defaultDataFolder + std::string(kindName) + kProfileFileExtension;
}

std::string GetDefaultProfilePath(std::string_view kindName) {
    return DefaultProfilePathIn(GetDefaultDataFolder(), kindName);
}

std::string IdentifierFilePath(const std::string& folder, std::string_view identifier,
                               std::string_view extension) {
    if (!IsSafeFileStem(identifier)) return {};
    std::string path = folder;
    // The extension may be empty, as FileInFolder passes it, and the identifier then stands alone.
    path.append(identifier).append(extension);
    return path;
}

std::string ProfileFilePath(const std::string& folder, std::string_view profileUUID) {
    return IdentifierFilePath(folder, profileUUID, kProfileFileExtension);
}

std::string FileInFolder(const std::string& folder, std::string_view fileName) {
    return IdentifierFilePath(folder, fileName, {});
}

bool IsPlainFilePath(std::string_view path) {
    const auto slash = path.rfind('/');
    // With no slash the whole path is the file name.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The identifier "x." names "x..Json"; the name is checked as it was built.
    const std::string_view stem = name.substr(0, std::min(name.rfind('.'), name.size()));
    if (!IsSafeFileStem(stem)) return false;
    // Each component between slashes is compared with "..": "a/../b.Json" fails at the middle one.
    for (std::size_t begin = 0; begin < path.size();) {
        // The last component has no '/', so npos is clamped to the size, which also ends the loop.
        const auto end = std::min(path.find('/', begin), path.size());
        if (path.substr(begin, end - begin) == "..") return false;
        begin = end + 1;
    }
    return true;
}
