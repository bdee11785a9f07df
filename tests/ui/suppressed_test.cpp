// With windows suppressed the model is kept and every window operation returns at once; this
// runs with the real native interface on Windows, so nothing may be shown.
#include "ui/native_presentation.h"
#include "ui/presentation.h"
#include "ui/progress_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace vorn {
namespace {

// A fraction of -1 means the amount done is not known. The last check shows that progress_state
// returns the same object on each call, which is how the presentation and its callers share it.
TEST(ProgressState, StartsEmptyAndIndeterminate) {
    const ProgressState fresh;
    EXPECT_TRUE(fresh.title.empty() && fresh.intro.empty() && fresh.label.empty() && fresh.time_left.empty());
    EXPECT_EQ(fresh.fraction, -1.0);
    EXPECT_FALSE(fresh.cancel_requested);
    EXPECT_EQ(&progress_state(), &progress_state());
}

// A presentation of another kind makes the pointer cast give null, which counts as showing
// nothing. That lets the tests ask without knowing which kind they were given.
bool shows_a_window(const Presentation& presentation) {
    const auto* native = dynamic_cast<const NativePresentation*>(&presentation);
    return native != nullptr && native->progress_window().native != nullptr;
}

TEST(WindowsSuppressed, ModelIsKeptAndNothingIsShown) {
    const std::unique_ptr<Presentation> presentation = Presentation::create(Windows::suppressed);
    ProgressState& state = progress_state();
    // Leftovers from an earlier run: opening has to replace both, which the checks on fraction and
    // time left below confirm.
    state.fraction = 0.5;
    state.time_left = "soon";

    // Opening fills in the texts and resets the progress even though no window appears, so code
    // that reads the state sees the same values as with one.
    presentation->open_progress_window(WindowWording::updating);
    EXPECT_EQ(state.title, "Preparing the update (only this time)");
    EXPECT_EQ(state.intro,
              "This version needs the game code rebuilt for your computer. It only happens after an update.");
    EXPECT_EQ(state.label, "Starting...");
    EXPECT_EQ(state.fraction, -1.0);
    EXPECT_EQ(state.time_left, "");
    EXPECT_FALSE(shows_a_window(*presentation));

    // No close is needed in between; the new wording simply replaces the old in the same state.
    presentation->open_progress_window(WindowWording::preparing);
    EXPECT_EQ(state.title, "Preparing the game (first time only)");
    EXPECT_EQ(state.intro,
              "Your copy of the game is being converted into a program for this computer. This happens once; next "
              "time the game starts right away.");

    presentation->refresh_progress_window();
    // A steady clock is used because it cannot be set back during the wait.
    const auto before = std::chrono::steady_clock::now();
    // Returning at once here would make a loop that polls with this call spin, so the wait of 30
    // ms is kept without any messages to handle.
    EXPECT_TRUE(presentation->pump_messages(30));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));  // it still waits
    presentation->close_progress_window();
    EXPECT_FALSE(shows_a_window(*presentation));
}

// The fallbacks differ from call to call, so a fixed answer such as 0 could not pass. The question
// without buttons gives back 3 all the same.
TEST(WindowsSuppressed, EveryQuestionGetsItsDefaultAtOnce) {
    const std::unique_ptr<Presentation> presentation = Presentation::create(Windows::suppressed);
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "An error", {"Quit"}, 0), 0);
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "The new version could not be prepared.",
                                       {"Play the previous version", "Quit"}, 1),
              1);
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "No disc image", {"Search again", "Browse...", "Quit"}, 2), 2);
    EXPECT_EQ(presentation->ask_choice(std::nullopt, "", {}, 3), 3);
    // An empty path means that no image was chosen.
    EXPECT_EQ(presentation->choose_disc_image({}), "");
}

}  // namespace
}  // namespace vorn
