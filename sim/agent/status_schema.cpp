/*
 * Validates decoded JSON documents against static field tables and reports every mismatch as a
 * readable line. Each Record is a list of Fields, and each Field names a key, the JSON kind it
 * must have and whether it must be present. An Object or Array field may point at a nested Record,
 * so the tables form trees rooted at kStatus, kUpgrade and kBackupItem. The public checks pass a
 * root to checkTop or loop over list items themselves; checkRecord walks a record's fields, and
 * checkValue tests one value and recurses into nested records. All problems go into one output
 * vector, each prefixed by a dotted path such as "rental.violations[0].id", so one run reports
 * every fault rather than stopping at the first.
 */
#include "sim/agent/status_schema.h"

#include <initializer_list>

#include "sys/iso8601.h"

namespace velbrin::sim::agent {

namespace {

using nlohmann::json;

// The JSON shapes a field can demand; Date is a string that the internet date-time parser accepts,
// not a separate JSON type.
enum class Kind { String, Bool, Int, Number, Date, Object, Array };

// Declared ahead so Record can name it. A namespace-scope initializer_list keeps its backing array
// alive as long as the variable, so the records below and the pointers to them stay valid for the
// whole run.
struct Field;
using Record = std::initializer_list<Field>;

// One expected key. A key that is absent or null fails only when required is set. nested stays
// null when only the outer kind matters; for an Array it describes every element, and each element
// must then be an object.
struct Field {
    const char* key;
    Kind kind;
    bool required;
    const Record* nested = nullptr;  // for Object, and for the elements of Array
};

// Spelled-out values for Field::required, so each table row reads as required or optional.
constexpr bool Req = true;
constexpr bool Opt = false;

const Record kPlatform = {{"ok", Kind::Bool, Req}, {"lastOk", Kind::Date, Opt}};
const Record kRelay = {{"name", Kind::String, Req}, {"connected", Kind::Bool, Req}};
const Record kNetwork = {{"capped", Kind::Bool, Req},
                         {"capDown", Kind::Int, Req},
                         {"capUp", Kind::Int, Req},
                         {"down", Kind::Int, Opt},
                         {"up", Kind::Int, Opt}};
const Record kMdm = {{"enrolled", Kind::Bool, Req}};
const Record kLan = {{"on", Kind::Bool, Req}};
const Record kDisplay = {{"w", Kind::Int, Opt}, {"h", Kind::Int, Opt}};
const Record kPaused = {{"at", Kind::Date, Opt}, {"kind", Kind::String, Opt}};
// Shape of each element of rental.violations; an element that is not an object is reported as such
// and not checked further.
const Record kViolation = {{"id", Kind::String, Req}, {"kind", Kind::String, Req}, {"tier", Kind::String, Req},
                           {"at", Kind::Date, Req},   {"n", Kind::Int, Opt},       {"note", Kind::String, Opt}};
const Record kRental = {{"status", Kind::String, Req},
                        {"kind", Kind::String, Opt},
                        {"startedAt", Kind::Date, Opt},
                        {"endsAt", Kind::Date, Opt},
                        {"paused", Kind::Object, Opt, &kPaused},
                        {"protectedUntil", Kind::Date, Opt},
                        {"monthPrice", Kind::Int, Opt},
                        {"weekPrice", Kind::Int, Opt},
                        {"renewed", Kind::Bool, Opt},
                        {"verifiedAt", Kind::Date, Opt},
                        {"verifyDeadline", Kind::Date, Opt},
                        {"verifyError", Kind::String, Opt},
                        {"tenantName", Kind::String, Opt},
                        {"violations", Kind::Array, Opt, &kViolation}};
const Record kUu = {{"state", Kind::String, Req},
                    {"step", Kind::String, Opt},
                    {"done", Kind::Int, Opt},
                    {"total", Kind::Int, Opt},
                    {"error", Kind::String, Opt}};
const Record kLock = {{"locked", Kind::Bool, Req}, {"reason", Kind::String, Opt}, {"lockAt", Kind::Date, Opt}};
const Record kDisk = {{"name", Kind::String, Opt},
                      {"usedBytes", Kind::Int, Opt},
                      {"totalBytes", Kind::Int, Opt},
                      {"format", Kind::String, Opt},
                      {"interface", Kind::String, Opt}};
const Record kProgress = {{"phase", Kind::String, Opt},
                          {"percent", Kind::Number, Opt},
                          {"bytes", Kind::Int, Opt},
                          {"totalBytes", Kind::Int, Opt},
                          {"timeRemaining", Kind::Number, Opt}};
const Record kDeleting = {{"serial", Kind::String, Req}, {"done", Kind::Int, Opt}, {"total", Kind::Int, Opt}};
const Record kDeleteError = {{"serial", Kind::String, Req}, {"error", Kind::String, Opt}};
const Record kLocalInit = {{"ready", Kind::Bool, Req}, {"code", Kind::String, Opt}};
const Record kBackup = {{"enabled", Kind::Bool, Opt},
                        {"state", Kind::String, Opt},
                        {"encrypted", Kind::Bool, Opt},
                        {"needPassword", Kind::Bool, Opt},
                        {"lastSuccess", Kind::Date, Opt},
                        {"needBytes", Kind::Int, Opt},
                        {"freeBytes", Kind::Int, Opt},
                        {"progress", Kind::Object, Opt, &kProgress},
                        {"error", Kind::String, Opt},
                        {"errorCode", Kind::String, Opt},
                        {"deleting", Kind::Object, Opt, &kDeleting},
                        {"deleteError", Kind::Object, Opt, &kDeleteError},
                        {"local", Kind::Object, Opt, &kLocalInit},
                        {"sent", Kind::Int, Opt},
                        {"speed", Kind::Number, Opt},
                        {"heldBy", Kind::String, Opt}};
const Record kMigration = {{"state", Kind::String, Opt}};
const Record kLocalMount = {{"state", Kind::String, Req},
                            {"path", Kind::String, Opt},
                            {"crossBorder", Kind::Bool, Opt},
                            {"volumeName", Kind::String, Opt},
                            {"readOnly", Kind::Bool, Opt},
                            {"reason", Kind::String, Opt},
                            {"latencyMs", Kind::Int, Opt},
                            {"disk", Kind::Object, Opt, &kDisk},
                            {"backup", Kind::Object, Opt, &kBackup},
                            {"migration", Kind::Object, Opt, &kMigration}};
// Root of the status document, with six required keys: version, platform, relay, network, mdm and
// uu. A present optional object such as rental still has its own required keys enforced, so a
// rental without status yields "rental.status: missing".
const Record kStatus = {{"version", Kind::String, Req},
                        {"platform", Kind::Object, Req, &kPlatform},
                        {"relay", Kind::Object, Req, &kRelay},
                        {"network", Kind::Object, Req, &kNetwork},
                        {"mdm", Kind::Object, Req, &kMdm},
                        {"lan", Kind::Object, Opt, &kLan},
                        {"display", Kind::Object, Opt, &kDisplay},
                        {"rental", Kind::Object, Opt, &kRental},
                        {"lock", Kind::Object, Opt, &kLock},
                        {"localMount", Kind::Object, Opt, &kLocalMount},
                        {"uu", Kind::Object, Req, &kUu},
                        {"netTestedAt", Kind::Date, Opt},
                        {"city", Kind::String, Opt}};

// What the program reads from os/upgrade. It is lenient there (ill-typed keys
// become absent), but a simulator that sends the wrong type is still wrong.
const Record kUpgrade = {{"state", Kind::String, Opt},   {"target", Kind::String, Opt}, {"percent", Kind::Number, Opt},
                         {"downloaded", Kind::Int, Opt}, {"total", Kind::Int, Opt},     {"speed", Kind::Number, Opt},
                         {"failure", Kind::String, Opt}, {"deadline", Kind::Date, Opt}};

// Shape of each element of the backup list; sizeBytes is a Number, so a fractional size passes
// where an Int field would fail.
const Record kBackupItem = {
    {"serial", Kind::String, Req},    {"computerName", Kind::String, Req}, {"model", Kind::String, Opt},
    {"latest", Kind::Date, Opt},      {"createdAt", Kind::Date, Opt},      {"sizeBytes", Kind::Number, Opt},
    {"osVersion", Kind::String, Opt}, {"verified", Kind::Bool, Opt},       {"current", Kind::Bool, Opt}};

// A date is a string that either parser mode accepts; a number such as a Unix timestamp is
// rejected without calling the parser.
bool isDate(const json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    return sys::parseInternetDateTime(s, true) || sys::parseInternetDateTime(s, false);
}

// Phrases for the "path: not …" messages. The trailing return covers a Kind value outside the
// enumerators, for which the switch matches nothing.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::String:
            return "a string";
        case Kind::Bool:
            return "a boolean";
        case Kind::Int:
            return "an integer";
        case Kind::Number:
            return "a number";
        case Kind::Date:
            return "an internet date-time string";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
    }
    return "?";
}

// Int needs a JSON integer, so 3.5, and also 3.0 because nlohmann parses it as a float, gives
// "network.capDown: not an integer"; Number accepts either.
bool hasKind(const json& v, Kind k) {
    switch (k) {
        case Kind::String:
            return v.is_string();
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Int:
            return v.is_number_integer();
        case Kind::Number:
            return v.is_number();
        case Kind::Date:
            return isDate(v);
        case Kind::Object:
            return v.is_object();
        case Kind::Array:
            return v.is_array();
    }
    return false;
}

// Declared ahead because checkValue and checkRecord call each other for nested records.
void checkRecord(const json& object, const Record& record, const std::string& where, std::vector<std::string>& out);

// On a kind mismatch only one message is written and nothing beneath the value is examined, so a
// wrongly typed object never also reports its missing children.
void checkValue(const json& v, const Field& f, const std::string& path, std::vector<std::string>& out) {
    if (!hasKind(v, f.kind)) {
        out.push_back(path + ": not " + kindName(f.kind));
        return;
    }
    if (f.kind == Kind::Object && f.nested) checkRecord(v, *f.nested, path, out);
    if (f.kind == Kind::Array && f.nested) {
        // Each element gets an indexed path; a non-object element is reported and skipped, and the
        // loop goes on to the rest.
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string at = path + "[" + std::to_string(i) + "]";
            if (!v[i].is_object()) {
                out.push_back(at + ": not an object");
                continue;
            }
            checkRecord(v[i], *f.nested, at, out);
        }
    }
}

void checkRecord(const json& object, const Record& record, const std::string& where, std::vector<std::string>& out) {
    for (const Field& f : record) {
        // The root record is called with an empty where, so its keys appear bare ("version"),
        // while nested ones are joined with dots ("platform.ok").
        std::string path = where.empty() ? f.key : where + "." + f.key;
        auto it = object.find(f.key);
        // Null counts as absent, so an optional null is accepted and a required null reads
        // "missing" rather than a type error. Keys present in the object but absent from the
        // record are never visited.
        if (it == object.end() || it->is_null()) {
            if (f.required) out.push_back(path + ": missing");
            continue;
        }
        checkValue(*it, f, path, out);
    }
}

// A non-object document yields one message and no field checks, since checkRecord looks keys up in
// whatever value it is given.
std::vector<std::string> checkTop(const json& doc, const Record& record) {
    std::vector<std::string> out;
    if (!doc.is_object()) return {"document: not an object"};
    checkRecord(doc, record, "", out);
    return out;
}

}  // namespace

std::vector<std::string> checkStatus(const json& status) {
    return checkTop(status, kStatus);
}

std::vector<std::string> checkUpgrade(const json& upgrade) {
    return checkTop(upgrade, kUpgrade);
}

std::vector<std::string> checkBackupList(const json& items) {
    // The list itself must be an array. Each element must be an object and is checked against
    // kBackupItem, giving paths like "items[2].serial: missing".
    if (!items.is_array()) return {"items: not an array"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string at = "items[" + std::to_string(i) + "]";
        if (!items[i].is_object()) {
            out.push_back(at + ": not an object");
            continue;
        }
        checkRecord(items[i], kBackupItem, at, out);
    }
    return out;
}

}  // namespace velbrin::sim::agent
