#pragma once

// Encodes rendered pictures to PNG files on worker threads while the main
// thread goes on rendering. The files are the same, byte for byte, whatever
// the number of workers.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sys/bitmap.h"

namespace velbrin::app {

class PngWriter {
public:
    // No workers: every add() encodes and writes before it returns.
    explicit PngWriter(unsigned workers);
    ~PngWriter();  // finishes what was added
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    void add(sys::Bitmap bitmap, std::string path);
    // Waits for every file added so far; returns the paths that could not be
    // encoded or written, in the order they were added.
    std::vector<std::string> finish();

    // One per core, at least one.
    [[nodiscard]] static unsigned defaultWorkers();

private:
    struct Job {
        std::size_t index;
        sys::Bitmap bitmap;
        std::string path;
    };
    static bool write(const Job& job);
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::size_t added_ = 0;
    std::size_t done_ = 0;
    bool stopping_ = false;
    std::vector<std::pair<std::size_t, std::string>> failed_;
    std::vector<std::thread> threads_;
};

}  // namespace velbrin::app
