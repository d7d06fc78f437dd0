// One program per user: the socket the running one listens on, what a later
// start hands over, and a socket left behind by a program that died.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

TEST_F(SingleInstanceTest, ASocketLeftByAProgramThatDiedIsTakenOver) {
    std::ofstream(path()) << "";  // something there that nobody answers on
    SingleInstance running;
    ASSERT_TRUE(running.listen(path(), [this](const std::vector<std::string>& urls) { messages.push_back(urls); }));
    EXPECT_TRUE(SingleInstance::handOver(path(), {"velbrin://verified"}));
    EXPECT_EQ(received(), std::vector<std::string>{"velbrin://verified"});
}

}  // namespace
}  // namespace velbrin::app
