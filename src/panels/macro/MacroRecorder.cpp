/*
 * Keeps the steps of the shown macro, the selected step and a log of edits, and turns captured
 * keyboard and mouse events into steps by way of the key and mouse event tables. Inserts,
 * removals, delay writes and reloads each append a StepEdit, which a view drains with TakeEdits to
 * update its rows one by one. Recording needs StartRecording first; until then RecordKey and
 * RecordMouse drop everything. Each of them filters repeats and unknown inputs, then hands the
 * step to Place. Place positions the step and gives the delay measured since the last event to the
 * step before it.
 */
#include "panels/macro/MacroRecorder.h"

#include <algorithm>
#include <utility>

#include "model/KeyFunctionTables.h"

namespace {

// IsKeyPress treats only these two messages as presses, so any other key message is recorded as a
// release.
constexpr std::uint32_t kKeyDownMessage = 0x0100;
constexpr std::uint32_t kSysKeyDownMessage = 0x0104;  // a key pressed while Alt is held
// RecordKey drops larger scan codes before narrowing them to uint8_t for the table lookup.
constexpr std::uint32_t kLargestScanCode = 0xFF;

// The extra buttons' press rows of the mouse event table; the release row follows each.
constexpr std::size_t kForwardPressRow = 6;
constexpr std::size_t kBackPressRow = 8;
// Only these two extraButton values select a table row; any other extra button records nothing.
constexpr int kForwardExtraButton = 2;
constexpr int kBackExtraButton = 1;

// The press bit of a table row's device byte decides the action: set gives kActionDown, clear
// gives kActionUp.
std::string ActionOf(std::uint8_t deviceByte) {
    return (deviceByte & kPressBit) != 0 ? kActionDown : kActionUp;
}

// A release row directly follows its press row, so a release adds 1; for example ExtraUp with
// extraButton 1 gives row 8 + 1 = 9.
std::optional<std::size_t> ExtraButtonRow(const CapturedMouse& mouse) {
    const std::size_t release = mouse.message == MouseMessage::ExtraUp ? 1 : 0;
    if (mouse.extraButton == kForwardExtraButton) return kForwardPressRow + release;
    if (mouse.extraButton == kBackExtraButton) return kBackPressRow + release;
    return std::nullopt;
}

// Both the down and the up of the left button count, so no half of a stop-button click reaches the
// macro.
bool IsLeftButton(std::uint32_t message) {
    return message == MouseMessage::LeftDown || message == MouseMessage::LeftUp;
}

}  // namespace

// RecordMouse passes 0 here; for the inserting placements Place then sets the delay itself.
MacroEvent MouseButtonStep(const MouseEventRow& row, int delay) {
    return {static_cast<int>(MacroEventType::MouseButton), row.button, ActionOf(row.deviceByte),
            delay};
}

// The step type is the device byte with the press bit cleared; the distance is clamped to
// 0..kMaxMacroButton, so -5 becomes 0.
MacroEvent MouseMoveStep(const MouseEventRow& row, int distance, int delay) {
    const int type = row.deviceByte & ~kPressBit;
    return {type, std::clamp(distance, 0, kMaxMacroButton), ActionOf(row.deviceByte), delay};
}

// Both extra buttons share the same messages, so they are told apart by extraButton; the first six
// rows are found by their message alone.
std::optional<std::size_t> MouseEventRowOf(const CapturedMouse& mouse) {
    if (mouse.message == MouseMessage::ExtraDown || mouse.message == MouseMessage::ExtraUp)
        return ExtraButtonRow(mouse);
    // The rows before the extra buttons each have a message of their own.
    for (std::size_t r = 0; r < kForwardPressRow; ++r)
        if (kMouseEventRows[r].message == mouse.message) return r;
    return std::nullopt;
}

// A row with a nonzero param2 is stored as a Key step carrying param2; any other row is stored as
// a Modifier step carrying param1. The delay starts at 0 and Place sets it.
MacroEvent KeyStep(const KeyboardKeyRow& row, bool press) {
    const std::string action = press ? kActionDown : kActionUp;
    if (row.param2 != 0) return {static_cast<int>(MacroEventType::Key), row.param2, action, 0};
    return {static_cast<int>(MacroEventType::Modifier), row.param1, action, 0};
}

bool IsKeyPress(std::uint32_t message) {
    return message == kKeyDownMessage || message == kSysKeyDownMessage;
}

CMacroStepList::CMacroStepList(MillisecondClock clock) : m_clock(std::move(clock)) {}

// An out-of-range index clears the selection to -1 instead of being clamped; for example, 5 in a
// list of 5 steps does this.
void CMacroStepList::Select(int index) {
    m_selected = (index >= 0 && index < Count()) ? index : -1;
}

// A single Reset replaces the queued edits, so a view rebuilds once rather than replaying stale
// indexes.
void CMacroStepList::Load(std::vector<MacroEvent> steps) {
    m_steps = std::move(steps);
    m_selected = -1;
    m_edits.clear();  // a reset makes every earlier edit moot
    Log(StepEdit::Kind::Reset, -1);
}

// With an equal count, the indexes a view holds stay valid, so nothing is logged and the selection
// is kept. Any other count re-checks the selection against the new size and logs one Reset.
void CMacroStepList::Adopt(std::vector<MacroEvent> steps) {
    const bool sameCount = steps.size() == m_steps.size();
    m_steps = std::move(steps);
    if (sameCount) return;
    Select(m_selected);
    m_edits.clear();
    Log(StepEdit::Kind::Reset, -1);
}

// Moving logs a Remove at the old place and an Insert at the new one, the new index counted after
// the removal. For example, Bottom from index 1 of 4 steps removes 1, then inserts at 3. Up on the
// first step, Down on the last, or Top or Bottom onto the step's own place return false with
// nothing logged.
bool CMacroStepList::Move(StepMove move) {
    const int from = m_selected;
    const int last = Count() - 1;
    if (from < 0) return false;
    int to = from;
    switch (move) {
        case StepMove::Up:
            to = from - 1;
            break;
        case StepMove::Down:
            to = from + 1;
            break;
        case StepMove::Top:
            to = 0;
            break;
        case StepMove::Bottom:
            to = last;
            break;
    }
    if (to == from || to < 0 || to > last) return false;
    MacroEvent step = std::move(m_steps[static_cast<std::size_t>(from)]);
    m_steps.erase(m_steps.begin() + from);
    Log(StepEdit::Kind::Remove, from);
    InsertAt(to, std::move(step));
    m_selected = to;
    return true;
}

bool CMacroStepList::DeleteSelected() {
    if (m_selected < 0) return false;
    // Deleting the only step leaves min(0, -1), so the selection becomes -1.
    m_steps.erase(m_steps.begin() + m_selected);
    Log(StepEdit::Kind::Remove, m_selected);
    // The step that took its place, so that steps can be deleted one after another.
    m_selected = std::min(m_selected, Count() - 1);
    return true;
}

// An empty list returns false and logs nothing; otherwise Load logs one Reset.
bool CMacroStepList::DeleteAll() {
    if (m_steps.empty()) return false;
    Load({});
    return true;
}

// The insert index is 0 in an empty list, max(-1, 0) + 1 = 1 with nothing selected, and 3 when
// step 2 is selected. A full list refuses the step before anything is logged.
bool CMacroStepList::Insert(const MacroEvent& step) {
    if (Count() >= kMaxMacroEvents) return false;
    const int index = m_steps.empty() ? 0 : std::max(m_selected, 0) + 1;
    InsertAt(index, step);
    m_selected = index;
    return true;
}

void CMacroStepList::SetConstantDelay(int delay) {
    m_constantDelay = std::clamp(delay, 0, kMaxMacroDelay);
}

// The clock reading here is what the first event's real-time delay is measured from. Clearing
// m_lastKeyDown and m_fullTold gives each recording a fresh repeat filter and one new full-list
// report.
void CMacroStepList::StartRecording(DelayMode mode) {
    m_mode = mode;
    m_lastEventTime = m_clock();
    m_lastKeyDown.reset();
    m_fullTold = false;
    m_recording = true;
}

// Only the last pressed key is remembered, so a press is dropped as a repeat only while no other
// key has gone down since. The filter runs before the scan-code and table checks, so even an
// unknown key's release clears it.
RecordOutcome CMacroStepList::RecordKey(const CapturedKey& key, StepPlacement placement) {
    if (!m_recording) return RecordOutcome::Dropped;
    const KeyId id{key.scanCode, key.extended};
    const bool press = IsKeyPress(key.message);
    if (press) {
        // Held keys repeat their press; only the first one counts.
        if (m_lastKeyDown == id) return RecordOutcome::Dropped;
        m_lastKeyDown = id;
    } else if (m_lastKeyDown == id) {
        m_lastKeyDown.reset();
    }
    if (key.scanCode > kLargestScanCode) return RecordOutcome::Dropped;
    const KeyboardKeyRow* row =
        FindKeyRowByScanCode(static_cast<std::uint8_t>(key.scanCode), key.extended);
    if (row == nullptr) return RecordOutcome::Dropped;
    return Place(KeyStep(*row, press), placement);
}

// Other buttons over the stop button are still recorded; only the left button is dropped there.
RecordOutcome CMacroStepList::RecordMouse(const CapturedMouse& mouse, bool overStopButton,
                                          StepPlacement placement) {
    if (!m_recording) return RecordOutcome::Dropped;
    if (overStopButton && IsLeftButton(mouse.message)) return RecordOutcome::Dropped;
    const std::optional<std::size_t> row = MouseEventRowOf(mouse);
    if (!row) return RecordOutcome::Dropped;
    return Place(MouseButtonStep(kMouseEventRows[*row], 0), placement);
}

// Every placement except Append needs a selected step. Replace overwrites the selected step's
// type, button and action but keeps its delay, and it works even in a full list. The delay
// measured now is written on the step before the new one, so a step's delay is the gap that
// follows it.
RecordOutcome CMacroStepList::Place(MacroEvent step, StepPlacement placement) {
    const int selected = m_selected;
    if (placement != StepPlacement::Append && selected < 0) return RecordOutcome::Dropped;
    if (placement == StepPlacement::Replace) {
        MacroEvent& target = m_steps[static_cast<std::size_t>(selected)];
        target.type = step.type;
        target.button = step.button;
        target.action = std::move(step.action);
        Log(StepEdit::Kind::Update, selected);
        return RecordOutcome::Placed;
    }
    // Refuse answers Full only the first time in a recording and Dropped after that. The clock is
    // read only for accepted steps.
    if (Count() >= kMaxMacroEvents) return Refuse();
    const int delay = TakeEventDelay();
    switch (placement) {
        case StepPlacement::Append: {
            const int index = Count();
            // In constant mode with 50 ms, appending to 3 steps gives the new step 3 a delay of 50
            // and step 2 a delay of 50. In real time the new step gets 0 and step 2 gets the
            // measured gap, for example 120.
            step.delay = index == 0 ? 0 : FollowingDelay();
            InsertAt(index, std::move(step));
            if (index > 0) SetDelay(index - 1, delay);
            m_selected = index;
            break;
        }
        // The selection moves to selected + 1 so that it stays on the same step, which the insert
        // pushed down. At index 0 there is no earlier step to take the measured delay, and the new
        // step gets 0.
        case StepPlacement::InsertBefore:
            step.delay = selected > 0 ? FollowingDelay() : 0;
            InsertAt(selected, std::move(step));
            if (selected > 0) SetDelay(selected - 1, delay);
            m_selected = selected + 1;
            break;
        // The selected step takes the measured delay, and the selection moves onto the new step,
        // so further InsertAfter events go in one after another.
        case StepPlacement::InsertAfter:
            step.delay = FollowingDelay();
            InsertAt(selected + 1, std::move(step));
            SetDelay(selected, delay);
            m_selected = selected + 1;
            break;
        case StepPlacement::Replace:
            break;  // handled above: it keeps the step's delay
    }
    return RecordOutcome::Placed;
}

RecordOutcome CMacroStepList::Refuse() {
    if (m_fullTold) return RecordOutcome::Dropped;
    m_fullTold = true;
    return RecordOutcome::Full;
}

// The unsigned subtraction wraps with the tick: last 0xFFFFFFF0 and now 0x10 give 0x20, that is 32
// ms. The result is capped at kMaxMacroDelay.
int CMacroStepList::TakeEventDelay() {
    switch (m_mode) {
        case DelayMode::RealTime: {
            const std::uint32_t now = m_clock();
            const std::uint32_t elapsed = now - m_lastEventTime;  // wraps like the tick
            m_lastEventTime = now;
            return static_cast<int>(std::min<std::uint32_t>(elapsed, kMaxMacroDelay));
        }
        case DelayMode::Constant:
            return m_constantDelay;
        case DelayMode::Ignore:
            return 0;
    }
    return 0;
}

// Only constant mode gives a new step a delay of its own; real time learns the gap only when the
// next event comes.
int CMacroStepList::FollowingDelay() const {
    return m_mode == DelayMode::Constant ? m_constantDelay : 0;
}

void CMacroStepList::InsertAt(int index, MacroEvent step) {
    m_steps.insert(m_steps.begin() + index, std::move(step));
    Log(StepEdit::Kind::Insert, index);
}

void CMacroStepList::SetDelay(int index, int delay) {
    m_steps[static_cast<std::size_t>(index)].delay = delay;
    Log(StepEdit::Kind::Update, index);
}

// The log is left empty, so each edit is handed out exactly once.
std::vector<StepEdit> CMacroStepList::TakeEdits() {
    return std::exchange(m_edits, {});
}
