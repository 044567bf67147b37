/*
 * Drives MainFormLogic without a window: each test hands the logic a RecordingControls, calls the
 * event handlers directly and checks what was stored and shown. Every test starts with Form_Load,
 * because it fills the share table and selects index 0. That load also shows a value itself, so
 * the list of displayed values begins with 10 unless a test clears it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "MainFormLogic.h"
#include "RecordingControls.h"
#include "RuntimeError.h"

namespace {

using Shares = std::array<std::int16_t, 5>;
// The position is the option index, so the order matters: index 1 gives 40, index 3 gives 45.
constexpr Shares kLoadedShares{10, 40, 5, 45, 0};

struct LoadCase {
    const char* name;
    RecordingControls::SelectReport report;
    std::vector<std::int32_t> displayed;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// LoadCase.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class FormLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(FormLoad, FillsTableSelectsFirstOptionAndShowsTen) {
    RecordingControls controls(GetParam().report);
    MainFormLogic logic(controls);
    // The logic needs the controls to be built, so the link back can only be made afterwards. It
    // must precede Form_Load, during which a click may be reported.
    controls.attach(logic);

    // All five slots are zero before the load, which shows that Form_Load fills the table and not
    // the constructor.
    EXPECT_EQ(logic.shares(), Shares{});
    logic.Form_Load();

    EXPECT_EQ(logic.shares(), kLoadedShares);
    EXPECT_EQ(logic.selectedIndex(), 0);
    EXPECT_EQ(controls.selected, 0);
    // A reported click shows 10 from inside SelectOption, then load shows it again.
    EXPECT_EQ(controls.displayed, GetParam().displayed);
    EXPECT_EQ(controls.calls.front(), "SelectOption(0)");
    EXPECT_EQ(controls.calls.back(), "SetShareDisplay(10)");
}

INSTANTIATE_TEST_SUITE_P(
    SelectionReports, FormLoad,
    ::testing::Values(LoadCase{"Silent", RecordingControls::SelectReport::Silent, {10}},
                      LoadCase{"AsClick", RecordingControls::SelectReport::AsClick, {10, 10}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct ClickCase {
    std::int16_t index;
    std::int32_t share;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << "index " << c.index << ", share " << c.share;
}

class Click : public ::testing::TestWithParam<ClickCase> {};

TEST_P(Click, ShowsShareAndEveryTickRepeatsIt) {
    RecordingControls controls;
    MainFormLogic logic(controls);
    logic.Form_Load();
    // Drops the 10 shown by the load, leaving only what the click and the ticks show.
    controls.displayed.clear();

    logic.Option1_Click(GetParam().index);
    EXPECT_EQ(logic.selectedIndex(), GetParam().index);
    for (int tick = 0; tick < 3; ++tick) {
        logic.Timer1_Timer();
    }
    // One click and three ticks make four equal values, for index 3 {45, 45, 45, 45}. The
    // parentheses matter: braces would make a list of two elements.
    EXPECT_EQ(controls.displayed, std::vector<std::int32_t>(4, GetParam().share));
    EXPECT_EQ(logic.shares(), kLoadedShares);
}

// Index 4 has no button but a slot, which holds 0.
INSTANTIATE_TEST_SUITE_P(EveryIndexWithASlot, Click,
                         ::testing::Values(ClickCase{0, 10}, ClickCase{1, 40}, ClickCase{2, 5},
                                           ClickCase{3, 45}, ClickCase{4, 0}),
                         [](const auto& testInfo) { return std::to_string(testInfo.param.index); });

class OutOfRange : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(OutOfRange, StoresIndexFailsWithNineAndLeavesDisplay) {
    RecordingControls controls;
    MainFormLogic logic(controls);
    logic.Form_Load();
    // A valid selection first, different from every bad index, so a leftover value cannot satisfy
    // the index check below.
    logic.Option1_Click(3);
    controls.displayed.clear();

    const std::int16_t bad = GetParam();
    try {
        logic.Option1_Click(bad);
        FAIL() << "no error for index " << bad;
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 9);
        EXPECT_EQ(error.description(), "Subscript out of range");
    }
    // The index is stored before the table is read, so it stays changed although the click failed.
    EXPECT_EQ(logic.selectedIndex(), bad);
    EXPECT_TRUE(controls.displayed.empty());

    // The bad index stays, so every tick fails the same way.
    EXPECT_THROW(logic.Timer1_Timer(), RuntimeError);
    EXPECT_TRUE(controls.displayed.empty());
}

// The nearest index on either side of the table, and both limits of the 16-bit type.
INSTANTIATE_TEST_SUITE_P(OutsideZeroToFour, OutOfRange,
                         ::testing::Values(std::int16_t{5}, std::int16_t{-1}, std::int16_t{32767},
                                           std::int16_t{-32768}),
                         [](const auto& testInfo) {
                             // Test names allow no minus sign, so -1 becomes "minus1". Negation
                             // happens in int, so -32768 gives 32768 without overflow.
                             return (testInfo.param < 0 ? "minus" : "") +
                                    std::to_string(testInfo.param < 0 ? -testInfo.param
                                                                      : testInfo.param);
                         });

// With no click, the ticks use the index the load selected: one 10 from the load and one from each
// tick.
TEST(TickBeforeClick, ShowsSlotZeroAfterLoad) {
    RecordingControls controls;
    MainFormLogic logic(controls);
    logic.Form_Load();
    logic.Timer1_Timer();
    logic.Timer1_Timer();
    EXPECT_EQ(controls.displayed, (std::vector<std::int32_t>{10, 10, 10}));
}

// Choosing the selected option again is not skipped: 40 is shown twice after the load's 10.
TEST(RepeatedClick, ShowsSameShareAgain) {
    RecordingControls controls;
    MainFormLogic logic(controls);
    logic.Form_Load();
    logic.Option1_Click(1);
    logic.Option1_Click(1);
    EXPECT_EQ(logic.selectedIndex(), 1);
    EXPECT_EQ(controls.displayed, (std::vector<std::int32_t>{10, 40, 40}));
}

// A window operation that fails stops the procedure where it fails, and the
// error reaches the caller unchanged.
TEST(FailingWindowOperation, SelectOptionStopsLoadBeforeDisplay) {
    RecordingControls controls;
    controls.failSelect = 380;
    MainFormLogic logic(controls);
    try {
        logic.Form_Load();
        FAIL() << "the failure did not pass";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 380);
    }
    // The failing call is itself recorded, and no SetShareDisplay follows it.
    EXPECT_EQ(controls.calls, std::vector<std::string>{"SelectOption(0)"});
    EXPECT_EQ(logic.shares(), kLoadedShares);  // filled before the selection
}

TEST(FailingWindowOperation, DisplayFailurePassesThroughClickAndTick) {
    RecordingControls controls;
    MainFormLogic logic(controls);
    logic.Form_Load();
    // Set only after the load, which must succeed and show its 10 first.
    controls.failDisplay = 380;
    EXPECT_THROW(logic.Option1_Click(2), RuntimeError);
    // The new index survives the failed display, so the tick below tries to show the same share
    // and fails too.
    EXPECT_EQ(logic.selectedIndex(), 2);
    EXPECT_THROW(logic.Timer1_Timer(), RuntimeError);
    EXPECT_EQ(controls.displayed, std::vector<std::int32_t>{10});
}

}  // namespace
