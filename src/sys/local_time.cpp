/*
 * Converts wall times to and from the system's time zone through QDateTime at millisecond
 * precision, and formats them with a fixed zh_CN QLocale.
 */
#include "sys/local_time.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include <chrono>

namespace velbrin::sys {

namespace {

QDateTime toQt(async::WallTime t) {
    // floor, not truncation, so an instant 1.5 ms before the epoch maps to -2 ms rather than -1.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

}  // namespace

LocalDateTime toLocal(async::WallTime t) {
    const QDateTime dt = toQt(t);
    const QDate d = dt.date();
    const QTime tm = dt.time();
    return LocalDateTime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), d.toJulianDay()};
}

async::WallTime fromLocal(int year, int month, int day, int hour, int minute, int second) {
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return async::WallTime(std::chrono::milliseconds(dt.toMSecsSinceEpoch()));
}

std::string formatLocal(async::WallTime t, std::string_view pattern) {
    // Built once, on the first call; the static's initialisation is thread-safe.
    static const QLocale zh(QLocale::Chinese, QLocale::China);
    const QString p = QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
    return zh.toString(toQt(t), p).toStdString();
}

}  // namespace velbrin::sys
