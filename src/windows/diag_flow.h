#pragma once

#include <string>

#include "async/observable.h"
#include "async/task.h"
#include "sys/env.h"
#include "windows/task_set.h"

namespace velbrin::windows {

// The diagnostics window's state: the user's description, and the upload that
// the local agent does for us, ending in a code for support. Main thread only.
class DiagFlow : public async::Observable {
public:
    enum class Stage { form, sending, done, fail };

    explicit DiagFlow(Env& env) : env_(env) {}
    static DiagFlow& shared();

    [[nodiscard]] Stage stage() const { return stage_; }
    [[nodiscard]] const std::string& note() const { return note_; }
    [[nodiscard]] const std::string& code() const { return code_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool copied() const { return copied_; }

    // The description editor writes the note; the gallery sets the rest.
    void setNote(std::string note) { set(note_, std::move(note)); }
    void setStage(Stage stage) { set(stage_, stage); }
    void setCode(std::string code) { set(code_, std::move(code)); }
    void setError(std::string error) { set(error_, std::move(error)); }
    void setCopied(bool copied) { set(copied_, copied); }

    // Back to a fresh form; the description stays.
    void start();
    // Uploads the diagnostics with the current note; returns at once.
    void send();
    // Puts the code on the pasteboard.
    void copy();

private:
    async::Task<void> upload(std::string note);

    Env& env_;
    Stage stage_ = Stage::form;
    std::string note_;
    std::string code_;
    std::string error_;
    bool copied_ = false;
    TaskSet tasks_;  // last: ends the uploads before the fields go
};

[[nodiscard]] const char* stageName(DiagFlow::Stage stage);

}  // namespace velbrin::windows
