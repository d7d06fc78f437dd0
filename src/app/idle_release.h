#pragma once

#include <QObject>
#include <QTimer>

namespace velbrin::app {

// Gives idle memory back (sys::releaseIdleMemory) a few seconds after the
// last paint of any window: building and painting a page is what leaves freed
// heap behind, and a program that paints nothing has nothing new to give back,
// so no timer runs while nothing is drawn.
class IdleRelease final : public QObject {
public:
    static constexpr int kQuietMilliseconds = 3000;

    // Watches the application's events from now until destroyed.
    IdleRelease();
    ~IdleRelease() override;
    IdleRelease(const IdleRelease&) = delete;
    IdleRelease& operator=(const IdleRelease&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer quiet_;
};

}  // namespace velbrin::app
