#pragma once

// What every fuzz target checks besides "no crash": decoded texts are valid
// UTF-8, and what decodes re-encodes to an equal value. A broken property
// aborts, which libFuzzer reports with the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sys/utf8.h"

namespace velbrin::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

inline void checkUtf8(std::string_view text, const char* what) {
    check(sys::isValidUtf8(text), what);
}

// Every key and every string inside the document.
inline void checkDocUtf8(const nlohmann::json& doc, const char* what) {
    if (doc.is_string()) {
        checkUtf8(std::string_view(doc.get_ref<const std::string&>()), what);
    } else if (doc.is_object()) {
        for (const auto& [key, value] : doc.items()) {
            checkUtf8(key, what);
            checkDocUtf8(value, what);
        }
    } else if (doc.is_array()) {
        for (const auto& value : doc) checkDocUtf8(value, what);
    }
}

template <class T>
void checkUtf8(const std::optional<T>& text, const char* what) {
    if (text) checkUtf8(*text, what);
}

}  // namespace velbrin::fuzz
