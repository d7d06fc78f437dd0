/*
 * Computes SHA-256 digests as lower-case hex for memory or for a file read through Qt. It also
 * fills buffers with random bytes from getrandom and encodes bytes as hex.
 */
#include "sys/crypto.h"

#include <sys/random.h>

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>

namespace velbrin::sys {

std::string sha256Hex(std::string_view bytes) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return h.result().toHex().toStdString();
}

std::optional<std::string> sha256HexOfFile(const std::filesystem::path& path) {
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    // A read error while streaming the file also gives none.
    if (!h.addData(&f)) return std::nullopt;
    return h.result().toHex().toStdString();
}

bool secureRandom(std::span<std::byte> out) {
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so it is called until the span is full. EINTR
    // is retried; any other error, or a zero return, fails.
    while (filled < out.size()) {
        ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

std::string toHex(std::span<const std::byte> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        auto v = static_cast<unsigned>(b);
        // The high nibble comes first, so byte 0x3A becomes "3a".
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 0xF]);
    }
    return out;
}

}  // namespace velbrin::sys
