#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velbrin::sys {

// The per-user folders and the few file operations the program needs.
// Folders are fixed at construction so tests can point them into a sandbox.
class Files {
public:
    Files(std::filesystem::path dataDir, std::filesystem::path tempDir, std::filesystem::path homeDir);

    // $XDG_DATA_HOME (or ~/.local/share), the system temp folder, $HOME.
    static Files fromEnvironment();

    [[nodiscard]] const std::filesystem::path& dataDir() const { return dataDir_; }
    [[nodiscard]] const std::filesystem::path& tempDir() const { return tempDir_; }
    [[nodiscard]] const std::filesystem::path& homeDir() const { return homeDir_; }

    // Whole-file read; none when missing or unreadable (or larger than maxBytes).
    [[nodiscard]] static std::optional<std::string> read(const std::filesystem::path& path,
                                                         std::size_t maxBytes = 64u << 20);
    // Writes a sibling temporary file with `mode`, flushes it, and renames it
    // over `path`, creating parent folders. Readers see the old or the new
    // content, never a mix.
    [[nodiscard]] static bool writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                              std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                                            std::filesystem::perms::owner_write);
    // Creates the folder (and its parents) if needed and makes it the
    // owner's alone: a new one 0700 whatever the process's umask; one that was
    // there loses group and other access but keeps its owner's bits, so a
    // folder its owner made read-only stays read-only.
    [[nodiscard]] static bool makePrivateFolder(const std::filesystem::path& dir);
    // Removes the temporary files writeAtomically(path) leaves when its
    // process dies mid-write: ".NAME.XXXXXX" beside `path`, nothing else.
    static void removeTemporariesOf(const std::filesystem::path& path);
    [[nodiscard]] static bool remove(const std::filesystem::path& path);
    [[nodiscard]] static bool exists(const std::filesystem::path& path);
    [[nodiscard]] static bool setPermissions(const std::filesystem::path& path, std::filesystem::perms mode);
    [[nodiscard]] static std::optional<std::filesystem::perms> permissions(const std::filesystem::path& path);
    // Renames, falling back to copy-and-remove across file systems.
    [[nodiscard]] static bool move(const std::filesystem::path& from, const std::filesystem::path& to);

private:
    std::filesystem::path dataDir_;
    std::filesystem::path tempDir_;
    std::filesystem::path homeDir_;
};

}  // namespace velbrin::sys
