/*
 * Implements Files with POSIX calls and std::filesystem. It finds the per-user folders from HOME,
 * XDG_DATA_HOME and the system temp path, and supplies static helpers that report failure as false
 * or nullopt; every filesystem call takes an error_code, so none throws. writeAtomically and
 * removeTemporariesOf share one naming rule, ".NAME.XXXXXX" beside the target, so leftovers of an
 * interrupted write can be found and removed.
 */
#include "sys/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace velbrin::sys {

namespace fs = std::filesystem;

Files::Files(fs::path dataDir, fs::path tempDir, fs::path homeDir)
    : dataDir_(std::move(dataDir)), tempDir_(std::move(tempDir)), homeDir_(std::move(homeDir)) {}

namespace {

fs::path homeFromEnvironment() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    // HOME first, then the password database entry of the real user, then /tmp so a path is always
    // returned.
    return "/tmp";
}

}  // namespace

Files Files::fromEnvironment() {
    fs::path home = homeFromEnvironment();
    fs::path data;
    // A relative or empty XDG_DATA_HOME is ignored: XDG_DATA_HOME=data gives HOME/.local/share.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute()) {
        data = x;
    } else {
        data = home / ".local" / "share";
    }
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return Files(data, temp, home);
}

std::optional<std::string> Files::read(const fs::path& path, std::size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    // The size check runs after each chunk, so at most one buffer beyond maxBytes is held before
    // giving up.
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Only more than maxBytes fails: with maxBytes 10, a 10-byte file is returned and an
        // 11-byte one gives none.
        if (out.size() > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return out;
}

bool Files::writeAtomically(const fs::path& path, std::string_view bytes, fs::perms mode) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // For "defaults.json" the template is ".defaults.json.XXXXXX" in the same folder, which keeps
    // the rename on one file system.
    std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    // fchmod is not filtered by the umask, so the file gets exactly `mode`.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A write cut short by a signal is retried; a partial write advances p and writes the
        // rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so the new name never points at data that has not reached the
    // disk.
    ok = ok && ::fsync(fd) == 0;
    // close runs whatever ok is, so the descriptor is released on every path.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    // On any failure the temporary is removed and the target keeps its old content.
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

bool Files::makePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    // mkdir's mode passes through the umask.
    if (::mkdir(dir.c_str(), S_IRWXU) == 0) return ::chmod(dir.c_str(), S_IRWXU) == 0;
    struct stat st {};
    // Only an existing directory counts; a file at that path or any other mkdir error fails.
    if (errno != EEXIST || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A folder that was there may be wider: group and others lose their access.
    // What its owner took from themselves (a folder made read-only) stays taken.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
    // Owner bits stay and group and other bits go: 0755 becomes 0700, 0555 becomes 0500.
    return ::chmod(dir.c_str(), st.st_mode & S_IRWXU) == 0;
}

void Files::removeTemporariesOf(const fs::path& path) {
    // mkstemp's six characters are letters and digits.
    const std::string prefix = "." + path.filename().string() + ".";
    // For "defaults.json", ".defaults.json.a1B2c3" matches, while ".defaults.json.tmp" (three
    // characters) is kept.
    const auto isTemporary = [&](const std::string& name) {
        return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    std::error_code ec;
    // Listing stops at the first error; whatever cannot be listed or removed is left in place.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        // A folder whose name matches is left, since only regular files are removed.
        if (isTemporary(it->path().filename().string()) && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
}

bool Files::remove(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // A path that was already missing reports success, since fs::remove sets no error for it.
    return !ec;
}

bool Files::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::setPermissions(const fs::path& path, fs::perms mode) {
    std::error_code ec;
    fs::permissions(path, mode, fs::perm_options::replace, ec);
    return !ec;
}

std::optional<fs::perms> Files::permissions(const fs::path& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return std::nullopt;
    // mask keeps the permission bits and drops set-user-ID and similar bits; status follows
    // symlinks.
    return st.permissions() & fs::perms::mask;
}

bool Files::move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // The copy overwrites `to`, and the source is removed only after the copy succeeded.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::remove(from, ec);
    return true;
}

}  // namespace velbrin::sys
