/*
 * Creates, stores, reads back and deletes the device's secret in one file, together with the
 * encoding and trimming helpers it uses. newSecret encodes 32 random bytes with base64Url, and
 * save writes that text atomically into a private folder. load rejects text that is not UTF-8 and
 * trims surrounding Unicode white space using the decoding helpers. Nothing is cached, so each
 * load sees what the file holds at that moment.
 */
#include "owner/device_credential.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "sys/crypto.h"
#include "sys/files.h"
#include "sys/utf8.h"

namespace velbrin::owner {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSecretBytes = 32;
// A credential is 43 characters; anything far larger is not one of ours.
constexpr std::size_t kMaxFileBytes = 64u << 10;

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length is judged by the lead byte alone, and a stray continuation byte falls through to 2,
// so the input must already be valid UTF-8.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

// Masks off each byte's marker bits and joins the six-bit payloads: the bytes C2 A0 give (0x02 <<
// 6) | 0x20 = 0xA0, the no-break space.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

}  // namespace

std::string base64Url(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // This is the exact unpadded length: 32 bytes reserve (128 + 2) / 3 = 43 characters, which is
    // ten groups of four plus three for the last two bytes.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(v >> shift) & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A one-byte tail yields two characters and a two-byte tail yields three; the missing
        // bytes count as zero bits, and no padding is added.
        const std::uint32_t v = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 0x3F]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 0x3F]);
    }
    return out;
}

std::string trimUnicodeSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t len = sequenceLength(static_cast<unsigned char>(s[begin]));
        if (begin + len > s.size() || !isUnicodeSpace(decodeAt(s, begin, len))) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Steps back over continuation bytes to the lead byte of the last character, so a trailing
        // C2 A0 is decoded and dropped as one character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!isUnicodeSpace(decodeAt(s, start, end - start))) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

fs::path DeviceCredential::file(const Env& env) {
    return env.files.dataDir() / "Velbrin" / "device-credential";
}

std::optional<std::string> DeviceCredential::newSecret() {
    std::array<std::byte, kSecretBytes> bytes{};
    if (!sys::secureRandom(bytes)) return std::nullopt;
    return base64Url(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string DeviceCredential::hash(std::string_view secret) {
    return sys::sha256Hex(secret);
}

std::optional<std::string> DeviceCredential::load(const Env& env) {
    auto text = sys::Files::read(file(env), kMaxFileBytes);
    // A failed read and text that is not valid UTF-8 both count as no credential, and this check
    // also keeps the trimming helpers on well-formed input.
    if (!text || !sys::isValidUtf8(*text)) return std::nullopt;
    std::string secret = trimUnicodeSpace(*text);
    if (secret.empty()) return std::nullopt;
    return secret;
}

bool DeviceCredential::save(const Env& env, std::string_view secret) {
    constexpr auto kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::path path = file(env);
    // If the private folder cannot be made, the save ends before anything is written.
    if (!sys::Files::makePrivateFolder(path.parent_path())) return false;
    // A save cut short by a kill leaves its temporary file, which may hold a
    // whole secret; each save sweeps them away.
    sys::Files::removeTemporariesOf(path);
    // The temporary file is created with these permissions, so the secret is
    // never readable by others, not even for a moment.
    if (!sys::Files::writeAtomically(path, secret, kOwnerOnly)) return false;
    (void)sys::Files::setPermissions(path, kOwnerOnly);
    // The save reports success even when reapplying the permissions fails; only the atomic write
    // decides the result.
    return true;
}

void DeviceCredential::remove(const Env& env) {
    (void)sys::Files::remove(file(env));
}

}  // namespace velbrin::owner
