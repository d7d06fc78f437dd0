// One program per user: the socket the running one listens on, what a later
// start hands over, and a socket left behind by a program that died.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/hand_over_message.h"
#include "app/single_instance.h"
#include "support/test_env.h"
#include "sys/qt_executor.h"

namespace velbrin::app {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    std::string path() const { return (te.root() / "velbrin.socket").string(); }

    // Lets the listening side read what was handed over.
    std::optional<std::vector<std::string>> received() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (messages.empty() && std::chrono::steady_clock::now() < end) {
            sys::pumpQtEvents(std::chrono::milliseconds(10));
        }
        if (messages.empty()) return std::nullopt;
        auto first = messages.front();
        messages.erase(messages.begin());
        return first;
    }

    // Writes the bytes as another process would, then hangs up.
    bool writeRaw(const std::string& bytes) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string p = path();
        if (fd < 0 || p.size() >= sizeof(address.sun_path)) return false;
        p.copy(address.sun_path, p.size());
        // The listening side reads only when the test lets it: a write that
        // would block fails instead of hanging.
        const timeval limit{.tv_sec = 5, .tv_usec = 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        for (std::size_t sent = 0; ok && sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ok = n > 0;
            if (ok) sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
        return ok;
    }

    testing::TestEnv te;
    std::vector<std::vector<std::string>> messages;
};

TEST_F(SingleInstanceTest, TheRunningProgramGetsTheUrlsOrARequestToShow) {
    EXPECT_FALSE(SingleInstance::handOver(path(), {"velbrin://verified"})) << "nobody listens yet";

    SingleInstance running;
    ASSERT_TRUE(running.listen(path(), [this](const std::vector<std::string>& urls) { messages.push_back(urls); }));
    SingleInstance second;
    EXPECT_FALSE(second.listen(path(), {})) << "one program per user";

    EXPECT_TRUE(SingleInstance::handOver(path(), {"velbrin://verified?x=1", "https://a.example"}));
    EXPECT_EQ(received(), (std::vector<std::string>{"velbrin://verified?x=1", "https://a.example"}));
    EXPECT_TRUE(SingleInstance::handOver(path(), {}));
    EXPECT_EQ(received(), std::vector<std::string>{}) << "no URLs: show the panel";
    EXPECT_TRUE(SingleInstance::handOver(path(), {"line\nbreak"}));
    EXPECT_EQ(received(), std::vector<std::string>{}) << "a URL cannot smuggle a second one in";
}

// Any local process of the same user can write to the socket.
TEST_F(SingleInstanceTest, BytesFromAnyLocalProcessReachTheProgramOnlyAsUrlsItAccepts) {
    SingleInstance running;
    ASSERT_TRUE(running.listen(path(), [this](const std::vector<std::string>& urls) { messages.push_back(urls); }));
    std::string tooMuch;
    while (tooMuch.size() <= HandOverMessage::kMaxBytes) tooMuch += "velbrin://verified\n";
    for (const std::string& bytes : {std::string("\x01\xff garbage\n"), std::string("velbrin://verified"), tooMuch})
        ASSERT_TRUE(writeRaw(bytes));
    ASSERT_TRUE(SingleInstance::handOver(path(), {"velbrin://after"}));
    EXPECT_EQ(received(), std::vector<std::string>{"velbrin://after"})
        << "garbage, a message cut short and one past the size bound give nothing";

    ASSERT_TRUE(writeRaw(std::string("junk\nvelbrin://verified\n\x01\n\0\n", 28)));
    EXPECT_EQ(received(), std::vector<std::string>{"velbrin://verified"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(SingleInstanceTest, ASocketLeftByAProgramThatDiedIsTakenOver) {
    std::ofstream(path()) << "";  // something there that nobody answers on
    SingleInstance running;
    ASSERT_TRUE(running.listen(path(), [this](const std::vector<std::string>& urls) { messages.push_back(urls); }));
    EXPECT_TRUE(SingleInstance::handOver(path(), {"velbrin://verified"}));
    EXPECT_EQ(received(), std::vector<std::string>{"velbrin://verified"});
}

}  // namespace
}  // namespace velbrin::app
