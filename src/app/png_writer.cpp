/*
 * Encodes and writes PNG files on a pool of threads that share one mutex. added_ numbers the jobs
 * and done_ counts the finished ones; finish waits on idle_ until the two match. A failure keeps
 * its job's index, so sorting restores the order of adding whichever thread finished first.
 */
#include "app/png_writer.h"

#include <algorithm>
#include <fstream>

#include "view/png.h"

namespace velbrin::app {

PngWriter::PngWriter(unsigned workers) {
    // Each thread stays in work() until it is told to stop and the queue is empty.
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

PngWriter::~PngWriter() {
    // finish runs first so that queued jobs are written. Setting stopping_ then wakes the idle
    // workers, which return because the queue is empty.
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

unsigned PngWriter::defaultWorkers() {
    // hardware_concurrency can return 0 when the count is unknown, hence at least 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

bool PngWriter::write(const Job& job) {
    const auto png = view::encodePng(job.bitmap);
    if (!png) return false;
    std::ofstream out(job.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    out.close();
    // The stream's state after close reflects a failure to open, write or close the file.
    return static_cast<bool>(out);
}

void PngWriter::add(sys::Bitmap bitmap, std::string path) {
    std::unique_lock lock(mutex_);
    Job job{added_++, std::move(bitmap), std::move(path)};
    // With no threads the caller writes the job itself, but still takes an index and counts it in
    // done_, so finish balances.
    if (threads_.empty()) {
        lock.unlock();
        const bool ok = write(job);
        lock.lock();
        if (!ok) failed_.emplace_back(job.index, job.path);
        ++done_;
        return;
    }
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

void PngWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The wait ends with an empty queue only when stopping_ is set.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool ok = write(job);
        lock.lock();
        if (!ok) failed_.emplace_back(job.index, job.path);
        ++done_;
        idle_.notify_all();
    }
}

std::vector<std::string> PngWriter::finish() {
    std::unique_lock lock(mutex_);
    // This also holds at once when nothing was added. failed_ is not cleared, so a later call
    // lists the earlier failures again.
    idle_.wait(lock, [this] { return done_ == added_; });
    std::sort(failed_.begin(), failed_.end());
    std::vector<std::string> paths;
    for (const auto& [index, path] : failed_) paths.push_back(path);
    return paths;
}

}  // namespace velbrin::app
