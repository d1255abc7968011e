// The base folder, the data check and the save root.
#include "frame/game_folders.h"

#include "frame/files.h"
#include "kit/system.h"

#include <vector>

namespace {

constexpr const char* dataFolders[] = {"data", "sound", "map", "text"};
constexpr const char* settingsFile = "\\save\\config.ini";
// Where a copy keeps the settings a new player starts with: beside its saves
// (a built game), or beside its data (an installed copy, which has no save
// folder of its own).
constexpr const char* startingSettingsFiles[] = {settingsFile, "\\default-config.ini"};
constexpr size_t settingsReadChunk = 4096;

bool readWholeFile(const TextBuffer& path, std::vector<char>& bytes) {
    int handle = kit::fileOpen(path.text());
    if (handle <= 0) return false;
    char chunk[settingsReadChunk];
    for (size_t got; (got = kit::fileRead(handle, chunk, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    kit::fileClose(handle);
    return true;
}

TextBuffer sjis(const std::string& text) {
    return TextBuffer(text.c_str());
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// The base folder itself when it has no save folder yet (one will be made
// there), else its save folder.
bool saveFolderWritable(const TextBuffer& base) {
    TextBuffer saves = base + "\\save";
    return kit::isFolder(saves.text()) ? kit::folderWritable(saves.text()) : kit::folderWritable(base.text());
}

} // namespace

std::string missingDataFolders(const TextBuffer& folder) {
    std::string missing;
    for (const char* name : dataFolders) {
        TextBuffer path = folder + "\\" + name;
        if (kit::isFolder(path.text())) continue;
        missing += (missing.empty() ? "" : " ") + std::string(name) + "/";
    }
    return missing;
}

TextBuffer defaultBaseFolder() {
    TextBuffer program = sjis(kit::programFolder());
    if (program.empty() || hasGameData(program)) return program;
    TextBuffer installed = program + installedDataFromProgram;
    if (hasGameData(installed)) {
        // Shown in messages and --help: keep it free of "bin/..".
        std::string folder = kit::nativePath(program.text());
        size_t slash = folder.rfind('/');
        if (slash != std::string::npos && slash > 0)
            return sjis(kit::sjisFromUtf8(folder.substr(0, slash) + "/share/porukane"));
        return installed;
    }
    return program;
}

TextBuffer baseFolderFromOption(const std::string& utf8Folder) {
    std::string folder = utf8Folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (isAbsolute(folder)) return sjis(kit::sjisFromUtf8(folder));
    return sjis(kit::currentDirectory() + "\\" + kit::sjisFromUtf8(folder));
}

TextBuffer saveRootFor(const TextBuffer& base, bool baseWritable, bool installedCopy,
                       const TextBuffer& userData) {
    if ((baseWritable && !installedCopy) || userData.empty()) return base;
    return userData + userGameFolder;
}

TextBuffer chooseSaveRoot(const TextBuffer& base) {
    bool installed = fileExists(base + installedCopyMarker) == 1;
    return saveRootFor(base, saveFolderWritable(base), installed, sjis(kit::userDataFolder()));
}

void seedNewSaveFolder(const TextBuffer& base, const TextBuffer& saveRoot) {
    if (saveRoot.empty() || compare(saveRoot, base) == 0) return;
    TextBuffer saves = saveRoot + "\\save";
    if (kit::isFolder(saves.text())) return;
    std::vector<char> settings;
    bool found = false;
    for (const char* file : startingSettingsFiles)
        if (!found && fileExists(base + file)) found = readWholeFile(base + file, settings);
    if (!found || !kit::makeDirectory(saves.text())) return;
    TextBuffer copy = saveRoot + settingsFile;
    kit::writeFileAtomic(copy.text(), settings.data(), settings.size());
}

std::string shownPath(const TextBuffer& path) {
    return kit::nativePath(path.text());
}
