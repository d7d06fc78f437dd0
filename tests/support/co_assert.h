#pragma once

#include <gtest/gtest.h>

// ASSERT_* cannot run inside a coroutine (it returns, not co_returns). These
// record the failure and end the coroutine.
#define CO_ASSERT_TRUE(cond)                              \
    do {                                                  \
        if (!(cond)) {                                    \
            ADD_FAILURE() << "CO_ASSERT_TRUE(" #cond ")"; \
            co_return;                                    \
        }                                                 \
    } while (0)

#define CO_ASSERT_EQ(a, b)       \
    do {                         \
        bool eq_ = ((a) == (b)); \
        EXPECT_EQ(a, b);         \
        if (!eq_) co_return;     \
    } while (0)
