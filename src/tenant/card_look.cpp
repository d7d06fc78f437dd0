/*
 * Small helpers the tenant cards use to pick identity colours and to format times, counts and
 * versions.
 */
#include "tenant/card_look.h"

#include <chrono>
#include <cstdlib>

#include "sys/local_time.h"
#include "tenant/tenant_model.h"

namespace velbrin::tenant {

ui::Color identityLine(const TenantModel& model) {
    return isTrial(model) ? ui::idTrialLine : ui::idMonthLine;
}

const view::LinearGradient& identityGradient(IdFill fill) {
    switch (fill) {
        case IdFill::idTrial:
            return ui::idTrial;
        case IdFill::idWeek:
            return ui::idWeek;
        case IdFill::idMonth:
            break;
    }
    return ui::idMonth;
}

std::string clockTime(async::WallTime t) {
    return sys::formatLocal(t, "HH:mm");
}

double secondsBetween(async::WallTime from, async::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string grouped(std::int64_t n) {
    const unsigned long long magnitude =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it. For
        // 1234567, which has 7 digits, commas precede indexes 1 and 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string majorMinor(const std::string& version) {
    std::string out;
    int parts = 0;
    std::size_t start = 0;
    // The `start <= size` test lets the part after the final dot be read. Empty parts are skipped
    // without counting, so "15..3" gives "15.3" and "" gives "".
    while (start <= version.size() && parts < 2) {
        std::size_t dot = version.find('.', start);
        if (dot == std::string::npos) dot = version.size();
        if (dot > start) {
            if (parts++ > 0) out += '.';
            out += version.substr(start, dot - start);
        }
        start = dot + 1;
    }
    return out;
}

}  // namespace velbrin::tenant
