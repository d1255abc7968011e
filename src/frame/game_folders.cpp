// The base folder, the data check and the save root.
#include "frame/game_folders.h"

#include "frame/files.h"
#include "kit/system.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* dataFolders[] = {"data", "sound", "map", "text"};
constexpr const char* settingsFile = "\\save\\config.ini";
// Where a copy keeps the settings a new player starts with: beside its saves
// (a built game), or beside its data (an installed copy, which has no save
// folder of its own).
constexpr const char* startingSettingsFiles[] = {settingsFile, "\\default-config.ini"};
constexpr size_t settingsReadChunk = 4096;
// The slots a save folder elsewhere takes over from the one it replaces.
constexpr const char* carriedSlotFiles[] = {"\\save\\SaveData01.sav", "\\save\\SaveData02.sav",
                                            "\\save\\SaveData03.sav"};

// A file for a new save folder: where it goes under the save root, and its
// bytes.
struct CarriedFile {
    const char* relative;
    std::vector<char> bytes;
    bool fromSaveFolder; // taken from the base folder's own save folder
};

bool readWholeFile(const TextBuffer& path, std::vector<char>& bytes) {
    int handle = kit::fileOpen(path.text());
    if (handle <= 0) return false;
    char chunk[settingsReadChunk];
    for (size_t got; (got = kit::fileRead(handle, chunk, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    kit::fileClose(handle);
    return true;
}

// The last part of one of the game's own ASCII paths.
std::string fileNameOf(const char* relative) {
    std::string path = relative;
    return path.substr(path.rfind('\\') + 1);
}

// Converts nothing: the bytes are copied as they stand, up to the first zero byte. UTF-8 text has
// to go through kit::sjisFromUtf8 first.
TextBuffer sjis(const std::string& text) {
    return TextBuffer(text.c_str());
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// The base folder itself when it has no save folder yet (one will be made
// there), else its save folder.
bool saveFolderWritable(const TextBuffer& base) {
    // An existing save folder decides alone: if it cannot be written, a writable base folder does
    // not help.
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
        // The last folder name is cut off as text: "/usr/bin" has its last slash at 4 and gives
        // "/usr/share/porukane". With a slash at 0, as in "/bin", the form with ".." is returned.
        size_t slash = folder.rfind('/');
        if (slash != std::string::npos && slash > 0)
            return sjis(kit::sjisFromUtf8(folder.substr(0, slash) + "/share/porukane"));
        return installed;
    }
    return program;
}

TextBuffer baseFolderFromOption(const std::string& utf8Folder) {
    // Trailing slashes go, but a lone "/" survives because the trimming stops at one character.
    std::string folder = utf8Folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (isAbsolute(folder)) return sjis(kit::sjisFromUtf8(folder));
    return sjis(kit::currentDirectory() + "\\" + kit::sjisFromUtf8(folder));
}

TextBuffer saveRootFor(const TextBuffer& base, bool baseWritable, bool installedCopy,
                       const TextBuffer& userData) {
    // A writable installed copy still goes on to the player's folder; a read-only base is kept
    // only when userData is empty.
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
    std::vector<CarriedFile> carried;
    for (const char* file : startingSettingsFiles) {
        CarriedFile settings{settingsFile, {}, file == settingsFile};
        if (fileExists(base + file) && readWholeFile(base + file, settings.bytes)) {
            carried.push_back(std::move(settings));
            break;
        }
    }
    for (const char* slot : carriedSlotFiles) {
        CarriedFile saved{slot, {}, true};
        if (fileExists(base + slot) && readWholeFile(base + slot, saved.bytes))
            carried.push_back(std::move(saved));
    }
    if (carried.empty() || !kit::makeDirectory(saves.text())) return;
    std::string taken;
    for (const CarriedFile& file : carried) {
        TextBuffer copy = saveRoot + file.relative;
        bool written = kit::writeFileAtomic(copy.text(), file.bytes.data(), file.bytes.size());
        if (written && file.fromSaveFolder) taken += (taken.empty() ? "" : ", ") + fileNameOf(file.relative);
    }
    if (!taken.empty())
        std::fprintf(stderr, "porukane: the new save folder %s took over %s from %s\n",
                     shownPath(saves).c_str(), taken.c_str(), shownPath(base + "\\save").c_str());
}

TextBuffer saveRootInUse(const TextBuffer& base, const TextBuffer& saveRoot) {
    if (saveRoot.empty() || compare(saveRoot, base) == 0) return base;
    TextBuffer saves = saveRoot + "\\save";
    return kit::makeDirectory(saves.text()) ? saveRoot : base;
}

std::string saveRootNote(const TextBuffer& base, const TextBuffer& saveRoot) {
    bool installed = fileExists(base + installedCopyMarker) == 1;
    if (installed || saveFolderWritable(base)) return {};
    TextBuffer saves = base + "\\save";
    std::string why = kit::isFolder(saves.text()) ? shownPath(saves) + " cannot be written"
                                                  : "no save folder can be made in " + shownPath(base);
    if (compare(saveRoot, base) == 0)
        return "porukane: " + why +
               ", nor can one be made in the player's own data folder: saves are read from there, but "
               "nothing can be saved\n";
    return "porukane: " + why + ": saves and settings go to " + shownPath(saveRoot + "\\save") + "\n";
}

std::string shownPath(const TextBuffer& path) {
    return kit::nativePath(path.text());
}
