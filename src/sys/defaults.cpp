#include "sys/defaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "sys/files.h"
#include "sys/http.h"

namespace velbrin::sys {

namespace {

using Json = nlohmann::json;

enum class Kind { text, textList };

std::optional<Kind> kindOf(const std::string& key) {
    if (key == "machineName") return Kind::text;
    if (key == "notifiedViolations") return Kind::textList;
    return std::nullopt;
}

// Reads the document event by event and keeps only the top-level members of
// our keys with their types. Everything else is walked through, never built,
// so a deeply nested or huge member costs neither stack nor memory.
class KnownKeys final : public nlohmann::json_sax<Json> {
public:
    Json values = Json::object();

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t&) override { return other(); }
    bool binary(binary_t&) override { return other(); }
    bool string(string_t& s) override {
        if (depth_ == 0) return false;
        if (depth_ == 1 && kind_ == Kind::text) values[key_] = s;
        if (depth_ == 2 && list_) list_->push_back(s);
        return true;
    }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            key_ = k;
            kind_ = kindOf(k);
            values.erase(k);  // the last member of a name counts, also when it is bad
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // depth_ counts the containers open: 1 inside the document, 2 inside a
    // member's list.
    bool other() {
        if (depth_ == 0) return false;   // the document is not an object
        if (depth_ == 2) list_.reset();  // an element that is not text spoils the list
        return true;
    }
    bool open(bool array) {
        if (depth_ == 0 && array) return false;
        if (depth_ == 1 && array && kind_ == Kind::textList) list_.emplace();
        if (depth_ == 2) list_.reset();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (depth_ == 1 && list_) values[key_] = std::move(*list_);
        if (depth_ == 1) list_.reset();
        return true;
    }

    int depth_ = 0;
    std::string key_;
    std::optional<Kind> kind_;
    std::optional<std::vector<std::string>> list_;
};

// Held while the file is read, changed and replaced, so that two processes'
// changes follow each other. The lock is a file of its own: the defaults file
// is replaced on every write.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const auto path = file.parent_path() / (file.filename().string() + ".lock");
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Without a lock (a read-only folder) the write fails anyway.
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }

private:
    int fd_ = -1;
};

}  // namespace

Json readDefaults(std::string_view text) {
    KnownKeys keys;
    (void)Json::sax_parse(text, &keys);
    return std::move(keys.values);
}

Defaults::Defaults(std::filesystem::path file) : file_(std::move(file)) {
    refresh();
}

std::filesystem::path Defaults::standardFile(const std::filesystem::path& home) {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute()) {
        base = x;
    } else {
        base = home / ".config";
    }
    return base / "velbrin" / "defaults.json";
}

std::optional<Defaults::Stamp> Defaults::stamp() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return std::nullopt;
    return Stamp{.device = static_cast<unsigned long long>(st.st_dev),
                 .inode = static_cast<unsigned long long>(st.st_ino),
                 .size = static_cast<unsigned long long>(st.st_size),
                 .modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void Defaults::refresh() const {
    if (file_.empty()) return;
    const auto now = stamp();
    if (loaded_ && now == read_) return;  // unchanged, or still absent
    loaded_ = true;
    read_ = now;
    // The same size limit as answers from outside; a larger file counts as empty.
    const auto text = now ? Files::read(file_, static_cast<std::size_t>(kMaxBodyBytes)) : std::nullopt;
    values_ = text ? readDefaults(*text) : Json::object();
}

std::optional<nlohmann::json> Defaults::value(const std::string& key) const {
    refresh();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

std::optional<std::string> Defaults::string(const std::string& key) const {
    refresh();
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::vector<std::string>> Defaults::stringList(const std::string& key) const {
    refresh();
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : *it) {
        if (!v.is_string()) return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

void Defaults::setString(const std::string& key, const std::string& value) {
    setValue(key, value);
}

void Defaults::setStringList(const std::string& key, const std::vector<std::string>& value) {
    setValue(key, value);
}

void Defaults::setValue(const std::string& key, nlohmann::json value) {
    change(key, std::move(value));
}

void Defaults::remove(const std::string& key) {
    change(key, std::nullopt);
}

void Defaults::change(const std::string& key, std::optional<nlohmann::json> value) {
    if (file_.empty()) {
        if (value) {
            values_[key] = std::move(*value);
        } else {
            values_.erase(key);
        }
        return;
    }
    FileLock lock(file_);
    refresh();  // another process may have written since this one last read
    const bool present = values_.contains(key);
    if (!value && !present) return;
    if (value && present && values_[key] == *value) return;
    if (value) {
        values_[key] = std::move(*value);
    } else {
        values_.erase(key);
    }
    // Invalid UTF-8 in a value is replaced rather than failing the whole store.
    const auto text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // Kept in memory when the file cannot be written, so this run still sees it.
    if (Files::writeAtomically(file_, text)) read_ = stamp();
}

}  // namespace velbrin::sys
