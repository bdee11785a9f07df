/*
 * Checks the terminal's way of showing progress and asking questions, from the text helpers up to
 * the whole presentation. ScriptedTerminal feeds in prepared answers and collects what is written,
 * escape sequences included, so the tests can tell drawing from erasing. The progress block is
 * redrawn in place, which needs an exact count of the lines drawn before; other output must
 * therefore take the block away first, or make it forget its place.
 */
#include "core/output.h"
#include "ui/presentation.h"
#include "ui/progress_state.h"
#include "ui/terminal_choice.h"
#include "ui/terminal_progress.h"
#include "ui/terminal_text.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace vorn {
namespace {

// Stands in for a real terminal: answers are handed out in order, and output piles up in written
// until a test clears it.
class ScriptedTerminal final : public TerminalUi {
public:
    explicit ScriptedTerminal(std::deque<std::optional<std::string>> answers, bool readable = true)
        : answers_(std::move(answers)), readable_(readable) {}
    int columns() override { return 40; }
    void write(std::string_view text) override { written += text; }
    void catch_interrupts(bool on) override { catching_interrupts = on; }
    // Reading the interrupt also clears it, so one Ctrl+C is reported once.
    bool take_interrupt() override { return std::exchange(interrupted, false); }
    bool can_read() override { return readable_; }
    std::optional<std::string> read_line() override {
        // Running out of answers counts as end of input. A nullopt placed in the queue says the
        // same at a chosen point.
        if (answers_.empty()) {
            return std::nullopt;
        }
        // Copied before the pop, which destroys the element.
        std::optional<std::string> answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::string written;
    bool catching_interrupts = false;
    bool interrupted = false;  // Ctrl+C was pressed

private:
    std::deque<std::optional<std::string>> answers_;
    bool readable_;
};

TEST(WrapForTerminal, WordsLineBreaksAndLongWords) {
    using Lines = std::vector<std::string>;
    // "one two three" would take 13 characters and "three four" takes 10, both over 9.
    EXPECT_EQ(wrap_for_terminal("one two three four", 9), (Lines{"one two", "three", "four"}));
    // A carriage return with its line feed makes one break, and the empty line between two breaks
    // is kept.
    EXPECT_EQ(wrap_for_terminal("a\nb\r\n\nc", 9), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(wrap_for_terminal("", 9), (Lines{""}));
    // The 17 letters fit on no line of 8, so they are cut into 8, 8 and 1. The word starts on a
    // line of its own instead of filling up the one with "go".
    EXPECT_EQ(wrap_for_terminal("go abcdefghijklmnopq", 8), (Lines{"go", "abcdefgh", "ijklmnop", "q"}));
    // Characters, not bytes, fill a line.
    EXPECT_EQ(wrap_for_terminal("\xc3\xa9\xc3\xa9\xc3\xa9 x", 5), (Lines{"\xc3\xa9\xc3\xa9\xc3\xa9 x"}));
}

TEST(ProgressBlockLines, TextsBarAndHint) {
    ProgressState state;
    state.title = "Preparing the game (first time only)";
    state.intro = "Your copy of the game is being converted.";
    state.label = "Extracting files";
    state.time_left = "About 2 minutes left";
    state.fraction = 0.4567;
    // Lines stay one short of the 41 columns: the intro has 41 characters and is still broken in
    // two.
    const std::vector<std::string> lines = progress_block_lines(state, 41, 0);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Preparing the game (first time only)");
    EXPECT_EQ(lines[1], "Your copy of the game is being");
    EXPECT_EQ(lines[2], "converted.");
    EXPECT_EQ(lines[3], "Extracting files");
    // The bar has 33 cells, and 0.4567 of them is 15.07, so 15 are filled. The percentage is cut
    // to 45, not rounded to 46.
    EXPECT_EQ(lines[4], "[###############------------------]  45%");
    EXPECT_EQ(lines[5], "About 2 minutes left");
    EXPECT_EQ(lines[6], "Ctrl+C: Cancel");

    state.fraction = -1.0;  // indeterminate: a marker that moves with the tick
    EXPECT_EQ(progress_block_lines(state, 41, 0)[4], "[<=>                              ]");
    EXPECT_EQ(progress_block_lines(state, 41, 2)[4], "[  <=>                            ]");
    state.fraction = 1.0;
    EXPECT_EQ(progress_block_lines(state, 41, 0)[4], "[#################################] 100%");
}

TEST(TerminalProgress, RedrawsInPlace) {
    ScriptedTerminal terminal({});
    ProgressState state;
    state.title = "T";
    TerminalProgress progress;
    progress.draw(terminal, state);
    EXPECT_EQ(terminal.written.find('\x1b'), std::string::npos);  // the first block is simply written
    terminal.written.clear();
    state.label = "Next step";
    progress.draw(terminal, state);
    // Up over the six lines drawn before, cleared, and drawn again.
    EXPECT_EQ(terminal.written.rfind("\r\x1b[6A\x1b[J", 0), 0u);
    EXPECT_NE(terminal.written.find("Next step\n"), std::string::npos);
    terminal.written.clear();
    // Drops the count of drawn lines, so the next draw erases nothing above it and writes a new
    // block where the cursor stands.
    progress.forget();
    progress.draw(terminal, state);
    EXPECT_EQ(terminal.written.find('\x1b'), std::string::npos);

    // Taken away for a line written meanwhile: cleared once, and drawn afresh below the line.
    terminal.written.clear();
    progress.take_away(terminal);
    // The second call finds no block to remove. If it moved up again, it would erase lines that
    // belong to others.
    progress.take_away(terminal);
    terminal.written += "a log line\n";
    progress.draw(terminal, state);
    EXPECT_EQ(terminal.written.rfind("\r\x1b[6A\x1b[Ja log line\nT\n", 0), 0u);
    EXPECT_EQ(terminal.written.find("\x1b[J", 1), terminal.written.rfind("\x1b[J"));  // cleared once only
}

// Enter alone, an empty line, presses the first button.
TEST(ParseTerminalAnswer, NumbersLabelsAndTheRest) {
    const std::vector<std::string> buttons = {"Search again", "Browse...", "Quit"};
    struct Case {
        const char* line;
        AnswerKind kind;
        int index;
    };
    // Numbers count from 1 and indexes from 0. Blanks and a trailing carriage return are ignored,
    // as is the case of a label. A number must fill the whole answer, so "2x" fails, and one too
    // large for a 32-bit int is invalid rather than wrapped.
    const Case cases[] = {
        {"1", AnswerKind::button, 0},
        {" 3 ", AnswerKind::button, 2},
        {"quit", AnswerKind::button, 2},
        {"Browse...\r", AnswerKind::button, 1},
        {"", AnswerKind::button, 0},
        {"  ", AnswerKind::button, 0},
        {"0", AnswerKind::invalid, -1},
        {"4", AnswerKind::invalid, -1},
        {"2x", AnswerKind::invalid, -1},
        {"-1", AnswerKind::invalid, -1},
        {"99999999999", AnswerKind::invalid, -1},
    };
    for (const Case& c : cases) {
        const ParsedAnswer answer = parse_terminal_answer(c.line, buttons);
        EXPECT_EQ(answer.kind, c.kind) << c.line;
        EXPECT_EQ(answer.index, c.index) << c.line;
    }
}

TEST(TerminalQuestion, NumberedButtonsAndTheDefault) {
    // The prompt ends without a line break, so the answer is typed beside it. [1] names the button
    // that Enter presses, not the fallback.
    EXPECT_EQ(terminal_question(std::nullopt, "Could not find it.", {"Search again", "Quit"}, 80),
              "\nCould not find it.\n\n  1) Search again\n  2) Quit\nChoose 1-2 [1]: ");
    EXPECT_EQ(terminal_question("Heading", "Text", {"OK"}, 80), "\nHeading\n\nText\n\n  1) OK\nChoose 1-1 [1]: ");
    // Without buttons there is nothing to choose, so neither list nor prompt follows the text.
    EXPECT_EQ(terminal_question(std::nullopt, "Just this.", {}, 80), "\nJust this.\n");
}

TEST(AskChoiceOnTerminal, AnswersEmptyLinesAndEndOfInput) {
    const std::vector<std::string> buttons = {"A", "B", "C"};
    // The fallback 0 differs from the expected 1, so the result must come from the typed "2".
    ScriptedTerminal picks({"2"});
    EXPECT_EQ(ask_choice_on_terminal(picks, std::nullopt, "Pick", buttons, 0), 1);

    // An answer that matches nothing leads to another prompt, and the next line is read; "c" then
    // matches the label "C".
    ScriptedTerminal retries({"nonsense", "c"});
    EXPECT_EQ(ask_choice_on_terminal(retries, std::nullopt, "Pick", buttons, 0), 2);
    EXPECT_NE(retries.written.find("Please answer with a number from 1 to 3: "), std::string::npos);

    ScriptedTerminal enter({""});  // Enter alone presses button 1, whatever the default answer
    EXPECT_EQ(ask_choice_on_terminal(enter, std::nullopt, "Pick", buttons, 2), 0);

    // At end of input no further answer can come, so the fallback is returned instead of asking
    // again.
    ScriptedTerminal ended({std::nullopt});
    EXPECT_EQ(ask_choice_on_terminal(ended, std::nullopt, "Pick", buttons, 2), 2);

    ScriptedTerminal none({});
    EXPECT_EQ(ask_choice_on_terminal(none, std::nullopt, "Only a note", {}, 5), 5);
    EXPECT_NE(none.written.find("Only a note"), std::string::npos);
}

TEST(ChooseDiscImageOnTerminal, ExistingFileOrNothing) {
    const std::string existing = ::testing::TempDir() + "vorn-ui-disc.iso";
    // An empty file will do, since the chooser is tested here for whether the file exists.
    FILE* file = std::fopen(existing.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    // The first path is refused and asked for again; the second is accepted once the blanks around
    // it are gone.
    ScriptedTerminal picks({"/no/such/file.iso", "  " + existing + " "});
    EXPECT_EQ(choose_disc_image_on_terminal(picks, "/elsewhere"), existing);
    EXPECT_NE(picks.written.find("VORN-Cairn2: select your Ornath Warden (USA, SCUS-93016) disc image"),
              std::string::npos);
    EXPECT_NE(picks.written.find("No such file. Path: "), std::string::npos);

    // A relative path is read from the start folder, not from the current one (the build folder).
    const std::filesystem::path start = std::filesystem::path(::testing::TempDir());
    ScriptedTerminal relative({"vorn-ui-disc.iso"});
    EXPECT_EQ(choose_disc_image_on_terminal(relative, start), (start / "vorn-ui-disc.iso").string());

    // An empty line cancels, and so does end of input; both give an empty path.
    ScriptedTerminal cancels({""});
    EXPECT_EQ(choose_disc_image_on_terminal(cancels, start), "");
    ScriptedTerminal ended({});
    EXPECT_EQ(choose_disc_image_on_terminal(ended, start), "");
    std::remove(existing.c_str());
}

// The terminal presentation, as the launcher drives it: the block with lines written above it,
// Ctrl+C as Cancel, a question below the block, and a clean terminal once it is closed.
class TerminalPresentation : public ::testing::Test {
protected:
    // The default arguments let TEST_F build this fixture directly. Fixtures that need answers
    // derive from it and pass them on, because TEST_F gives no constructor arguments.
    explicit TerminalPresentation(std::deque<std::optional<std::string>> answers = {}, bool readable = true) {
        auto owned = std::make_unique<ScriptedTerminal>(std::move(answers), readable);
        // Ownership goes to the presentation on the next line; this pointer serves the tests for
        // as long as that lives.
        terminal = owned.get();
        presentation = Presentation::create_terminal(std::move(owned));
        progress_state() = ProgressState{};
    }

    // A line for people on standard output, as the preparation writes them.
    static void write_line_meanwhile() {
        ::testing::internal::CaptureStdout();
        // The line itself goes to the captured standard output, while the erasing and redrawing of
        // the block around it land in the scripted terminal's written.
        write_console_lines(stdout, "Waiting for it to finish...\n");
        ::testing::internal::GetCapturedStdout();
    }

    ScriptedTerminal* terminal;
    std::unique_ptr<Presentation> presentation;
};

TEST_F(TerminalPresentation, BlockStaysBelowLinesWrittenMeanwhileAndCtrlCCancels) {
    presentation->open_progress_window(WindowWording::preparing);
    // Ctrl+C is caught just while the block is open; closing gives it back below.
    EXPECT_TRUE(terminal->catching_interrupts);
    EXPECT_EQ(terminal->written.rfind("Preparing the game (first time only)\n", 0), 0u);

    terminal->written.clear();
    write_line_meanwhile();
    // Taken away before the line and drawn again after it.
    EXPECT_EQ(terminal->written.rfind("\r\x1b[", 0), 0u);
    EXPECT_NE(terminal->written.find("Preparing the game (first time only)\n"), std::string::npos);

    EXPECT_TRUE(presentation->pump_messages(0));
    EXPECT_FALSE(progress_state().cancel_requested);
    // The interrupt does not act by itself: the next pump takes it and sets the shared cancel
    // flag, and the pump still returns true.
    terminal->interrupted = true;
    EXPECT_TRUE(presentation->pump_messages(0));
    EXPECT_TRUE(progress_state().cancel_requested);

    terminal->written.clear();
    presentation->close_progress_window();
    EXPECT_FALSE(terminal->catching_interrupts);
    // The block goes with the window, so that the lines written meanwhile end the screen.
    EXPECT_EQ(terminal->written.rfind("\r\x1b[", 0), 0u);
    // Ending on the clear sequence shows that nothing is drawn after the block has been erased.
    EXPECT_TRUE(terminal->written.ends_with("\x1b[J"));
    terminal->written.clear();
    // With the block closed, a line or a refresh must leave the terminal alone; erasing now would
    // remove lines written since.
    write_line_meanwhile();
    presentation->refresh_progress_window();
    EXPECT_EQ(terminal->written, "");  // nothing of the block is left to take away or draw
}

class TerminalQuestions : public TerminalPresentation {
protected:
    // One answer is scripted, "2", which is the button at index 1.
    TerminalQuestions() : TerminalPresentation({"2"}) {}
};

TEST_F(TerminalQuestions, QuestionGoesBelowTheBlockWhichStartsAfresh) {
    presentation->open_progress_window(WindowWording::preparing);
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "Disc image not found.", {"Search again", "Quit"}, 1), 1);
    terminal->written.clear();
    // The question has moved the cursor, so the old line count no longer leads to the block. The
    // refresh writes a new one below instead of going up.
    presentation->refresh_progress_window();
    EXPECT_EQ(terminal->written.find('\x1b'), std::string::npos);  // the question is not erased
    presentation->close_progress_window();
}

class TerminalWithoutInput : public TerminalPresentation {
protected:
    // An answer is queued but the terminal says it cannot be read. Taking it anyway would give
    // index 0, which the test below would notice.
    TerminalWithoutInput() : TerminalPresentation({"1"}, false) {}
};

TEST_F(TerminalWithoutInput, QuestionsAreToldAndTakeTheirDefault) {
    ::testing::internal::CaptureStderr();
    // Nobody can answer, so the fallback 1 is returned at once and the text goes to standard
    // error, where it can still be found.
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "Disc image not found.", {"Search again", "Quit"}, 1), 1);
    presentation->show_error_dialog("An error");  // report_error has written it
    EXPECT_EQ(presentation->choose_disc_image("/"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VORN-Cairn2: Disc image not found.\n");
    // No part of the question reaches the terminal itself, not even a prompt.
    EXPECT_EQ(terminal->written, "");
}

}  // namespace
}  // namespace vorn
