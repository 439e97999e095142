// The macro editor's step list: recording keys and mouse buttons with each delay mode on an
// injected clock, where recorded steps go, the step limit, the edits that move and delete
// steps, and the names the step list shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/KeyFunctionTables.h"
#include "panels/macro/MacroRecorder.h"
#include "panels/macro/MacroStepName.h"

namespace {

// Message values for a key going down and up, as passed in CapturedKey. The recorder maps kScanA
// to key button 4 and kScanB to button 5, as the expected steps below show.
constexpr std::uint32_t kKeyDown = 0x0100;
constexpr std::uint32_t kKeyUp = 0x0101;
constexpr std::uint32_t kScanA = 0x1E;
constexpr std::uint32_t kScanB = 0x30;

// Builds a captured key from a message, a scan code and the extended flag, with the last field
// left at 0.
CapturedKey Key(std::uint32_t message, std::uint32_t scanCode, bool extended = false) {
    return {message, scanCode, extended, 0};
}

// Builds a captured mouse event. The extra-button number tells the extra buttons apart: 1 is
// recorded as 0x08 and 2 as 0x10 below.
CapturedMouse Mouse(std::uint32_t message, int extraButton = 0) {
    return {message, {}, extraButton};
}

// A step as the list stores it: type, button, action text and delay.
MacroEvent Step(int type, int button, const char* action, int delay) {
    return {type, button, action, delay};
}

// The delays of all steps in list order, so a whole recording's timing can be checked at once.
std::vector<int> Delays(const CMacroStepList& list) {
    std::vector<int> delays;
    for (const MacroEvent& step : list.Steps()) delays.push_back(step.delay);
    return delays;
}

// Each test gets a step list whose clock is m_now, so a test makes time pass by adding to m_now
// before it records.
class MacroRecorderTest : public testing::Test {
protected:
    CMacroStepList& Recording(DelayMode mode) {
        m_list.StartRecording(mode);
        return m_list;
    }
    // Records a key going down for the scan code, appended unless the test asks for another
    // placement.
    RecordOutcome Press(std::uint32_t scanCode, StepPlacement placement = StepPlacement::Append) {
        return m_list.RecordKey(Key(kKeyDown, scanCode), placement);
    }
    RecordOutcome Release(std::uint32_t scanCode, StepPlacement placement = StepPlacement::Append) {
        return m_list.RecordKey(Key(kKeyUp, scanCode), placement);
    }

    // Declared before m_list, so it is set before the list that reads it through the clock is
    // built. Delays are differences of clock readings, so the starting value shows in no expected
    // delay.
    std::uint32_t m_now = 5000;
    CMacroStepList m_list{[this] { return m_now; }};
};

// In real time a step's delay is set only when the next step arrives, as the gap until it. A gets
// 120, the release gets 70000 capped to 65535, and B, the last step, keeps 0. The 100 ms before A
// is not kept. In constant mode every step ends with 80, and in Ignore mode with 0.
TEST_F(MacroRecorderTest, EachDelayModeGivesItsDelays) {
    struct Case {
        DelayMode mode;
        std::vector<int> delays;
    };
    // A pressed 100 ms after the start, released 120 ms later, B pressed 70 s after that.
    const Case cases[] = {
        {DelayMode::RealTime, {120, 65535, 0}},
        {DelayMode::Constant, {80, 80, 80}},
        {DelayMode::Ignore, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The cases share one list and one clock, so each case empties the list and sets the
        // constant delay before its recording starts. m_now keeps growing across cases, which does
        // no harm because delays are differences.
        m_list.Load({});
        m_list.SetConstantDelay(80);
        Recording(c.mode);
        m_now += 100;
        ASSERT_EQ(Press(kScanA), RecordOutcome::Placed);
        EXPECT_EQ(Delays(m_list), std::vector<int>{0});  // the first step waits for nothing
        m_now += 120;
        ASSERT_EQ(Release(kScanA), RecordOutcome::Placed);
        m_now += 70000;
        ASSERT_EQ(Press(kScanB), RecordOutcome::Placed);
        EXPECT_EQ(Delays(m_list), c.delays);
        // The step just recorded becomes the selected one.
        EXPECT_EQ(m_list.Selected(), 2);
    }
}

// While the key is held, its repeated presses are Dropped. One hold therefore gives a single down
// step, and each tap gives a down step and an up step, all with delay 0 in Ignore mode.
TEST_F(MacroRecorderTest, AHeldKeyIsOnePressAndTwoTapsAreFourSteps) {
    Recording(DelayMode::Ignore);
    EXPECT_EQ(Press(kScanA), RecordOutcome::Placed);
    EXPECT_EQ(Press(kScanA), RecordOutcome::Dropped);  // the key repeats while held
    EXPECT_EQ(Press(kScanA), RecordOutcome::Dropped);
    EXPECT_EQ(Release(kScanA), RecordOutcome::Placed);
    EXPECT_EQ(Press(kScanA), RecordOutcome::Placed);
    EXPECT_EQ(Release(kScanA), RecordOutcome::Placed);
    const std::vector<MacroEvent> expected = {Step(10, 4, "down", 0), Step(10, 4, "up", 0),
                                              Step(10, 4, "down", 0), Step(10, 4, "up", 0)};
    EXPECT_EQ(m_list.Steps(), expected);
}

// The same scan code gives different steps depending on the extended flag. 0x1C is button 0x28
// plain and 0x58 extended, and 0x1D gives type 9 steps with button 0x01 plain and 0x10 extended.
// Scan codes missing from the key table are Dropped and add nothing.
TEST_F(MacroRecorderTest, KeysBecomeKeyOrModifierStepsAndUnknownKeysAreDropped) {
    struct Case {
        CapturedKey key;
        std::optional<MacroEvent> step;
    };
    const Case cases[] = {
        {Key(kKeyDown, kScanA), Step(10, 0x04, "down", 0)},
        {Key(0x0104, 0x1C, true), Step(10, 0x58, "down", 0)},  // keypad Enter with Alt held
        {Key(0x0105, 0x1C, false), Step(10, 0x28, "up", 0)},   // Enter
        {Key(kKeyDown, 0x1D, false), Step(9, 0x01, "down", 0)},
        {Key(kKeyUp, 0x1D, true), Step(9, 0x10, "up", 0)},
        {Key(kKeyDown, 0x59), std::nullopt},  // no key of the table has it
        {Key(kKeyDown, 0x11E), std::nullopt},
    };
    // One recording serves every case: Load({}) empties the list without ending the recording,
    // since the later cases still record.
    Recording(DelayMode::Ignore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.scanCode);
        m_list.Load({});
        const RecordOutcome outcome = m_list.RecordKey(c.key, StepPlacement::Append);
        EXPECT_EQ(outcome, c.step ? RecordOutcome::Placed : RecordOutcome::Dropped);
        EXPECT_EQ(m_list.Steps(),
                  c.step ? std::vector<MacroEvent>{*c.step} : std::vector<MacroEvent>{});
    }
}

// Over the stop button only messages 0x0201 and 0x0202 are Dropped, and 0x0205 there is still
// recorded. An extra-button number other than 1 or 2, and message 0x020A, give no step.
TEST_F(MacroRecorderTest, MouseButtonsBecomeButtonStepsButNotTheStopButtonClick) {
    struct Case {
        CapturedMouse mouse;
        bool overStopButton;
        std::optional<MacroEvent> step;
    };
    const Case cases[] = {
        {Mouse(0x0201), false, Step(1, 0x01, "down", 0)},
        {Mouse(0x0202), false, Step(1, 0x01, "up", 0)},
        {Mouse(0x0204), false, Step(1, 0x02, "down", 0)},
        {Mouse(0x0208), false, Step(1, 0x04, "up", 0)},
        {Mouse(0x020B, 2), false, Step(1, 0x10, "down", 0)},  // forward
        {Mouse(0x020C, 1), false, Step(1, 0x08, "up", 0)},    // back
        {Mouse(0x020B, 3), false, std::nullopt},
        {Mouse(0x020A), false, std::nullopt},  // the wheel
        {Mouse(0x0201), true, std::nullopt},   // the click that stops the recording
        {Mouse(0x0202), true, std::nullopt},
        {Mouse(0x0205), true, Step(1, 0x02, "up", 0)},
    };
    Recording(DelayMode::Ignore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse.message);
        m_list.Load({});
        const RecordOutcome outcome =
            m_list.RecordMouse(c.mouse, c.overStopButton, StepPlacement::Append);
        EXPECT_EQ(outcome, c.step ? RecordOutcome::Placed : RecordOutcome::Dropped);
        EXPECT_EQ(m_list.Steps(),
                  c.step ? std::vector<MacroEvent>{*c.step} : std::vector<MacroEvent>{});
    }
}

// Three steps with delays 10, 20, 30; B is pressed 40 ms after the recording starts.
TEST_F(MacroRecorderTest, InsertedAndReplacingStepsGoAroundTheSelectedStep) {
    // Each case starts again from these loaded steps, with delays 10, 20 and 30.
    const MacroEvent a = Step(10, 4, "down", 10), b = Step(10, 4, "up", 20),
                     c = Step(10, 6, "down", 30);
    // The step kScanB records. Its delay is 0 in real time, and 80 in constant mode except when it
    // lands at index 0.
    const MacroEvent newB = Step(10, 5, "down", 0), newB80 = Step(10, 5, "down", 80);
    struct Case {
        const char* label;
        StepPlacement placement;
        DelayMode mode;
        int selected;
        std::vector<MacroEvent> steps;
        int selectedAfter;
        std::vector<StepEdit> edits;
    };
    using K = StepEdit::Kind;
    // In "before, real time", B goes in at index 1 with delay 0, and step 0 before it gets the 40
    // ms since the recording began. The edits are therefore Insert 1 then Update 0, and the
    // selection follows the old step to index 2. Replace keeps the old delay 20 and only updates,
    // and Append ignores the selection.
    const Case cases[] = {
        {"before, real time",
         StepPlacement::InsertBefore,
         DelayMode::RealTime,
         1,
         {Step(10, 4, "down", 40), newB, b, c},
         2,
         {{K::Insert, 1}, {K::Update, 0}}},
        {"before, constant",
         StepPlacement::InsertBefore,
         DelayMode::Constant,
         1,
         {Step(10, 4, "down", 80), newB80, b, c},
         2,
         {{K::Insert, 1}, {K::Update, 0}}},
        {"before the first",
         StepPlacement::InsertBefore,
         DelayMode::Constant,
         0,
         {newB, a, b, c},
         1,
         {{K::Insert, 0}}},
        {"after, real time",
         StepPlacement::InsertAfter,
         DelayMode::RealTime,
         1,
         {a, Step(10, 4, "up", 40), newB, c},
         2,
         {{K::Insert, 2}, {K::Update, 1}}},
        {"after, constant",
         StepPlacement::InsertAfter,
         DelayMode::Constant,
         2,
         {a, b, Step(10, 6, "down", 80), newB80},
         3,
         {{K::Insert, 3}, {K::Update, 2}}},
        {"replace",
         StepPlacement::Replace,
         DelayMode::RealTime,
         1,
         {a, Step(10, 5, "down", 20), c},
         1,
         {{K::Update, 1}}},
        {"append",
         StepPlacement::Append,
         DelayMode::RealTime,
         0,
         {a, b, Step(10, 6, "down", 40), newB},
         3,
         {{K::Insert, 3}, {K::Update, 2}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.label);
        // Load, Select and SetConstantDelay run before Recording, and TakeEdits then drops any
        // edits queued so far, so only the recorded step's edits are compared.
        m_list.Load({a, b, c});
        m_list.SetConstantDelay(80);
        m_list.Select(t.selected);
        Recording(t.mode);
        m_list.TakeEdits();
        m_now += 40;
        EXPECT_EQ(Press(kScanB, t.placement), RecordOutcome::Placed);
        EXPECT_EQ(m_list.Steps(), t.steps);
        EXPECT_EQ(m_list.Selected(), t.selectedAfter);
        EXPECT_EQ(m_list.TakeEdits(), t.edits);
    }
}

// A freshly loaded list has no selected step, and these three placements need one. The key is
// Dropped and the list keeps its single step.
TEST_F(MacroRecorderTest, InsertingAroundOrOverNoSelectedStepRecordsNothing) {
    for (StepPlacement placement :
         {StepPlacement::InsertBefore, StepPlacement::InsertAfter, StepPlacement::Replace}) {
        m_list.Load({Step(10, 4, "down", 10)});
        Recording(DelayMode::RealTime);
        EXPECT_EQ(Press(kScanB, placement), RecordOutcome::Dropped);
        EXPECT_EQ(m_list.Count(), 1);
    }
}

// Filling the last free slot still places the step. The first refused step of a recording returns
// Full and later ones return Dropped, and Insert returns false. Replace at step 0 is still Placed
// because it does not grow the list. After a new StartRecording, the first refusal is Full again.
TEST_F(MacroRecorderTest, NothingIsAddedPastTheStepLimitAndTheUserIsToldOncePerRecording) {
    m_list.Load(std::vector<MacroEvent>(kMaxMacroEvents - 1, Step(10, 4, "down", 5)));
    Recording(DelayMode::Ignore);
    EXPECT_EQ(Press(kScanA), RecordOutcome::Placed);
    EXPECT_EQ(m_list.Count(), kMaxMacroEvents);
    EXPECT_EQ(Release(kScanA), RecordOutcome::Full);
    EXPECT_EQ(Press(kScanB), RecordOutcome::Dropped);
    EXPECT_EQ(m_list.RecordMouse(Mouse(0x0204), false, StepPlacement::Append),
              RecordOutcome::Dropped);
    EXPECT_FALSE(m_list.Insert(Step(1, 1, "down", 0)));
    EXPECT_EQ(m_list.Count(), kMaxMacroEvents);
    // Replacing adds nothing.
    m_list.Select(0);
    EXPECT_EQ(m_list.RecordMouse(Mouse(0x0204), false, StepPlacement::Replace),
              RecordOutcome::Placed);

    m_list.StopRecording();
    Recording(DelayMode::Ignore);
    EXPECT_EQ(Press(kScanA), RecordOutcome::Full);
    EXPECT_EQ(m_list.Count(), kMaxMacroEvents);
}

// Keys before StartRecording and clicks after StopRecording are both Dropped, so the list stays
// empty.
TEST_F(MacroRecorderTest, NothingIsRecordedOutsideARecording) {
    EXPECT_EQ(Press(kScanA), RecordOutcome::Dropped);
    Recording(DelayMode::Ignore);
    m_list.StopRecording();
    EXPECT_EQ(m_list.RecordMouse(Mouse(0x0201), false, StepPlacement::Append),
              RecordOutcome::Dropped);
    EXPECT_EQ(m_list.Count(), 0);
}

// Moving the selected step past either end, or moving with nothing selected (-1), does nothing and
// returns false. Otherwise the step moves and stays selected at its new index: for example, index
// 2 moved Up swaps with index 1 and is selected at 1.
TEST_F(MacroRecorderTest, MovesAndDeletesKeepTheMovedStepSelected) {
    const MacroEvent a = Step(10, 4, "down", 1), b = Step(10, 5, "down", 2),
                     c = Step(10, 6, "down", 3), d = Step(10, 7, "down", 4);
    struct Case {
        int selected;
        StepMove move;
        bool moved;
        std::vector<MacroEvent> steps;
        int selectedAfter;
    };
    const Case cases[] = {
        {0, StepMove::Up, false, {a, b, c, d}, 0},     {2, StepMove::Up, true, {a, c, b, d}, 1},
        {3, StepMove::Down, false, {a, b, c, d}, 3},   {1, StepMove::Down, true, {a, c, b, d}, 2},
        {2, StepMove::Top, true, {c, a, b, d}, 0},     {1, StepMove::Bottom, true, {a, c, d, b}, 3},
        {3, StepMove::Bottom, false, {a, b, c, d}, 3}, {-1, StepMove::Top, false, {a, b, c, d}, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.selected);
        SCOPED_TRACE(static_cast<int>(t.move));
        m_list.Load({a, b, c, d});
        m_list.Select(t.selected);
        EXPECT_EQ(m_list.Move(t.move), t.moved);
        EXPECT_EQ(m_list.Steps(), t.steps);
        EXPECT_EQ(m_list.Selected(), t.selectedAfter);
    }

    // Deleting the last step selects the new last one and queues one Remove edit for its old
    // index. DeleteAll clears the list and the selection, after which DeleteSelected has nothing
    // to remove and returns false.
    m_list.Load({a, b, c, d});
    m_list.Select(3);
    m_list.TakeEdits();
    EXPECT_TRUE(m_list.DeleteSelected());
    EXPECT_EQ(m_list.Steps(), (std::vector<MacroEvent>{a, b, c}));
    EXPECT_EQ(m_list.Selected(), 2);
    EXPECT_EQ(m_list.TakeEdits(), (std::vector<StepEdit>{{StepEdit::Kind::Remove, 3}}));
    EXPECT_TRUE(m_list.DeleteAll());
    EXPECT_EQ(m_list.Count(), 0);
    EXPECT_EQ(m_list.Selected(), -1);
    EXPECT_FALSE(m_list.DeleteSelected());
}

// Insert needs no recording. It places the step after the selected one, or after the first step
// when none is selected, or at 0 in an empty list, and then selects the new step.
TEST_F(MacroRecorderTest, InsertedStepsFollowTheSelectedOrTheFirstStep) {
    const MacroEvent a = Step(10, 4, "down", 1), b = Step(10, 5, "down", 2),
                     x = Step(1, 1, "up", 0);
    struct Case {
        std::vector<MacroEvent> steps;
        int selected;
        std::vector<MacroEvent> after;
        int selectedAfter;
    };
    const Case cases[] = {
        {{}, -1, {x}, 0},
        {{a, b}, -1, {a, x, b}, 1},
        {{a, b}, 1, {a, b, x}, 2},
    };
    for (const Case& t : cases) {
        m_list.Load(t.steps);
        m_list.Select(t.selected);
        EXPECT_TRUE(m_list.Insert(x));
        EXPECT_EQ(m_list.Steps(), t.after);
        EXPECT_EQ(m_list.Selected(), t.selectedAfter);
    }
}

// Rows 10 to 13 give move steps of types 4 and 5, going down or up. The distance becomes the
// button, clamped into 0..255 (300 gives 255 and -3 gives 0), and the last argument becomes the
// delay.
TEST(MacroSteps, MouseMovesAndButtonsOfTheEventTable) {
    struct Case {
        std::size_t row;
        int distance;
        MacroEvent step;
    };
    const Case moves[] = {
        {10, 12, Step(4, 12, "down", 50)},
        {11, 0, Step(4, 0, "up", 50)},
        {12, 300, Step(5, 255, "down", 50)},
        {13, -3, Step(5, 0, "up", 50)},
    };
    for (const Case& c : moves)
        EXPECT_EQ(MouseMoveStep(kMouseEventRows[c.row], c.distance, 50), c.step) << c.row;
    EXPECT_EQ(MouseButtonStep(kMouseEventRows[6], 7), Step(1, 0x10, "down", 7));
    EXPECT_EQ(MouseButtonStep(kMouseEventRows[9], 7), Step(1, 0x08, "up", 7));
}

// Type 10 and type 9 steps are named from the key table in the Keyboard style, and a button the
// table lacks gets an empty name. Mouse steps use the Mouse style, and moves carry their distance
// and are named by type and action. Types 2 and 3 give an empty StepName.
TEST(MacroSteps, NamesOfSteps) {
    struct Case {
        MacroEvent step;
        StepName name;
    };
    const Case cases[] = {
        {Step(10, 0x04, "down", 0), {"keyboard_key_A", StepNameStyle::Keyboard, std::nullopt}},
        {Step(10, 0x58, "up", 0),
         {"keyboard_key_Num Enter", StepNameStyle::Keyboard, std::nullopt}},
        {Step(9, 0x10, "down", 0), {"keyboard_key_RCtrl", StepNameStyle::Keyboard, std::nullopt}},
        {Step(1, 0x04, "down", 0), {"mouse_key_middle", StepNameStyle::Mouse, std::nullopt}},
        {Step(1, 0x08, "up", 0), {"mouse_key_back", StepNameStyle::Mouse, std::nullopt}},
        {Step(4, 12, "down", 0), {"mouse_move_to_left_text", StepNameStyle::Mouse, 12}},
        {Step(4, 12, "up", 0), {"mouse_move_to_right_text", StepNameStyle::Mouse, 12}},
        {Step(5, 3, "up", 0), {"mouse_move_to_down_text", StepNameStyle::Mouse, 3}},
        {Step(10, 0xFF, "down", 0), {"", StepNameStyle::Keyboard, std::nullopt}},
        {Step(2, 1, "down", 0), {}},
        {Step(3, 1, "down", 0), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOfStep(c.step), c.name) << c.step.type << " " << c.step.button;
}

}  // namespace
