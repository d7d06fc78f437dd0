#include "sys/qt_executor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace velbrin::sys {

using namespace std::chrono;

QtExecutor::QtExecutor() : context_(std::make_unique<QObject>()) {}

QtExecutor::~QtExecutor() {
    for (auto& [id, timer] : timers_) delete timer;
}

void QtExecutor::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

async::TimerId QtExecutor::schedule(async::Duration after, std::function<void()> fn) {
    auto id = nextId_++;
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, fn = std::move(fn)] {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->deleteLater();
        timers_.erase(it);
        fn();
    });
    timers_[id] = timer;
    timer->start(static_cast<int>(std::clamp<long long>(after.count(), 0, 0x7fffffff)));
    return id;
}

void QtExecutor::cancelTimer(async::TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

void QtExecutor::runInBackground(std::function<void()> work, std::function<void()> done) {
    QPointer<QObject> ctx(context_.get());
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done), ctx]() mutable {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        work();
        if (ctx) QMetaObject::invokeMethod(ctx, std::move(done), Qt::QueuedConnection);
    });
}

async::WallTime QtExecutor::wallNow() const {
    return time_point_cast<microseconds>(system_clock::now());
}

async::MonoTime QtExecutor::monoNow() const {
    return time_point_cast<async::Duration>(steady_clock::now());
}

void pumpQtEvents(async::Duration max) {
    if (!QCoreApplication::instance()) return;
    if (max.count() <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(max.count()), &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace velbrin::sys
