#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "async/manual_loop.h"
#include "async/spawn.h"
#include "sys/qt_executor.h"

namespace velbrin::testing {

namespace detail {
template <class T>
async::Task<void> store(async::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
}
inline async::Task<void> storeVoid(async::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}
}  // namespace detail

// A fixture whose executor is a virtual-time ManualLoop that also lets Qt
// network replies arrive.
class AsyncTest : public ::testing::Test {
protected:
    AsyncTest() {
        async::setCurrent(&loop);
        loop.setExternalPump(sys::pumpQtEvents);
    }
    ~AsyncTest() override { async::setCurrent(nullptr); }

    // Runs the task to its end on virtual time (at most `cap` of it).
    template <class T>
    T run(async::Task<T> task, async::Duration cap = std::chrono::hours(24)) {
        auto out = std::make_shared<std::optional<T>>();
        async::spawn(detail::store(std::move(task), out));
        loop.runUntil([&] { return out->has_value(); }, cap);
        if (!out->has_value()) {
            ADD_FAILURE() << "task did not finish";
            throw std::runtime_error("task did not finish");
        }
        return std::move(**out);
    }
    void run(async::Task<void> task, async::Duration cap = std::chrono::hours(24)) {
        auto done = std::make_shared<bool>(false);
        async::spawn(detail::storeVoid(std::move(task), done));
        loop.runUntil([&] { return *done; }, cap);
        EXPECT_TRUE(*done) << "task did not finish";
    }

    async::ManualLoop loop;
};

}  // namespace velbrin::testing
