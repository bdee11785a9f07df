#pragma once
// A presentation that shows nothing and records what it is asked, for tests of what uses one:
// each question takes the next scripted answer (its default once the script runs out), the picker
// the next scripted path ("" once they run out).
#include "ui/presentation.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

struct AskedQuestion {
    std::optional<std::string> heading;
    std::string text;
    std::vector<std::string> buttons;
    int default_choice = 0;
};

class FakePresentation final : public Presentation {
public:
    std::deque<int> answers;
    std::deque<std::string> picked_paths;
    bool quit_message = false;  // pump_messages takes the quit message from the queue
    // Called with each question as it is asked, before it is answered: what the player does meanwhile.
    std::function<void(const AskedQuestion&)> while_asked;

    int opens = 0;
    int refreshes = 0;
    int pumps = 0;
    int closes = 0;
    std::vector<AskedQuestion> questions;
    std::vector<std::string> error_dialogs;

    void refresh_progress_window() override { ++refreshes; }
    bool pump_messages(unsigned) override {
        ++pumps;
        return !quit_message;
    }
    void close_progress_window() override { ++closes; }
    int ask_choice(const std::optional<std::string>& heading, const std::string& text,
                   const std::vector<std::string>& buttons, int default_choice) override {
        questions.push_back({heading, text, buttons, default_choice});
        if (while_asked) {
            while_asked(questions.back());
        }
        return next(answers, default_choice);
    }
    void show_error_dialog(const std::string& message) override { error_dialogs.push_back(message); }
    std::string choose_disc_image(const std::filesystem::path&) override { return next(picked_paths, std::string()); }

    // For code that owns the presentation it is given (the entry makes its own): a presentation
    // that hands every call to this one, which outlives it and keeps the record.
    std::unique_ptr<Presentation> lent() { return std::make_unique<Lent>(*this); }

protected:
    void show_progress_window() override { ++opens; }

private:
    class Lent final : public Presentation {
    public:
        explicit Lent(FakePresentation& fake) : fake_(fake) {}
        void refresh_progress_window() override { fake_.refresh_progress_window(); }
        bool pump_messages(unsigned wait_ms) override { return fake_.pump_messages(wait_ms); }
        void close_progress_window() override { fake_.close_progress_window(); }
        int ask_choice(const std::optional<std::string>& heading, const std::string& text,
                       const std::vector<std::string>& buttons, int default_choice) override {
            return fake_.ask_choice(heading, text, buttons, default_choice);
        }
        void show_error_dialog(const std::string& message) override { fake_.show_error_dialog(message); }
        std::string choose_disc_image(const std::filesystem::path& start_folder) override {
            return fake_.choose_disc_image(start_folder);
        }

    protected:
        void show_progress_window() override { fake_.show_progress_window(); }

    private:
        FakePresentation& fake_;
    };

    template <typename T>
    static T next(std::deque<T>& script, T otherwise) {
        if (script.empty()) {
            return otherwise;
        }
        T first = std::move(script.front());
        script.pop_front();
        return first;
    }
};

}  // namespace vorn::test
