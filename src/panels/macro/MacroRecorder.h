#pragma once
// The step list of the macro editor on plain values: the steps of the shown macro with the
// selected one, the edits that build them (moves, deletes, inserted mouse steps), and the
// recorder that turns captured keys and mouse buttons into steps. Every change is also
// written to an edit log, so that a view shows a list of 2000 steps without rebuilding it
// for each recorded key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "model/MacroEvent.h"
#include "panels/PanelRoute.h"
#include "profile/MacroStore.h"

// How a recording sets the delays of its steps.
enum class DelayMode {
    RealTime = 1,  // the time between the events
    Constant = 2,  // the constant delay
    Ignore = 3,    // no delay
};

// Where a recorded step goes: after the last step, before or after the selected one, or
// over the selected one (its delay stays).
enum class StepPlacement { Append, InsertBefore, InsertAfter, Replace };

enum class StepMove { Up, Down, Top, Bottom };

// What became of a captured event.
enum class RecordOutcome {
    Placed,   // a step was added or replaced
    Dropped,  // nothing to record: a repeat, an unknown key, no selected step, not recording
    Full,     // the list holds kMaxMacroEvents: the first refusal of a recording
};

// One change of the list, in the order it happened. Reset: the whole list is new.
struct StepEdit {
    enum class Kind { Reset, Insert, Remove, Update };
    Kind kind;
    int index;
    bool operator==(const StepEdit&) const = default;
};

inline constexpr int kDefaultConstantDelay = 50;

struct KeyboardKeyRow;
struct MouseEventRow;

// A millisecond tick that wraps like a 32-bit count.
using MillisecondClock = std::function<std::uint32_t()>;

// The step of a row of the mouse event table (buttons and moves): type 1 with the button
// bit for the buttons, the row's device byte less bit 7 for the moves; bit 7 is "down".
MacroEvent MouseButtonStep(const MouseEventRow& row, int delay);
MacroEvent MouseMoveStep(const MouseEventRow& row, int distance, int delay);
// The row of a captured mouse button event; none for other buttons and messages.
std::optional<std::size_t> MouseEventRowOf(const CapturedMouse& mouse);
// The step of a captured key's row: type 10 with the usage, or 9 with the modifier bit.
MacroEvent KeyStep(const KeyboardKeyRow& row, bool press);
// True for the key messages of a press (with or without Alt held).
bool IsKeyPress(std::uint32_t message);

class CMacroStepList {
public:
    explicit CMacroStepList(MillisecondClock clock);

    const std::vector<MacroEvent>& Steps() const { return m_steps; }
    int Count() const { return static_cast<int>(m_steps.size()); }
    // The selected step; -1 for none.
    int Selected() const { return m_selected; }
    void Select(int index);

    // A new list (Reset), nothing selected.
    void Load(std::vector<MacroEvent> steps);
    // The steps as a view shows them after the user changed delays: no edit unless the
    // count differs (then Reset).
    void Adopt(std::vector<MacroEvent> steps);
    // Each false when nothing could be done.
    bool Move(StepMove move);
    bool DeleteSelected();
    bool DeleteAll();
    // After the selected step (after the first when none is selected, first in an empty
    // list), then selected. False when the list is full.
    bool Insert(const MacroEvent& step);

    int ConstantDelay() const { return m_constantDelay; }
    void SetConstantDelay(int delay);

    // The first event's delay counts from the start.
    void StartRecording(DelayMode mode);
    void StopRecording() { m_recording = false; }
    bool IsRecording() const { return m_recording; }
    DelayMode Mode() const { return m_mode; }
    RecordOutcome RecordKey(const CapturedKey& key, StepPlacement placement);
    // `overStopButton`: the pointer is over the button that ends the recording, whose
    // left click must not become part of the macro.
    RecordOutcome RecordMouse(const CapturedMouse& mouse, bool overStopButton,
                              StepPlacement placement);

    // The edits since the last call.
    std::vector<StepEdit> TakeEdits();

private:
    struct KeyId {
        std::uint32_t scanCode;
        bool extended;
        bool operator==(const KeyId&) const = default;
    };

    RecordOutcome Place(MacroEvent step, StepPlacement placement);
    RecordOutcome Refuse();
    // The delay of the event being placed; in real time the clock moves on.
    int TakeEventDelay();
    // The delay a new step that follows another one gets.
    int FollowingDelay() const;
    void InsertAt(int index, MacroEvent step);
    void SetDelay(int index, int delay);
    void Log(StepEdit::Kind kind, int index) { m_edits.push_back({kind, index}); }

    MillisecondClock m_clock;
    std::vector<MacroEvent> m_steps;
    int m_selected = -1;
    std::vector<StepEdit> m_edits;

    int m_constantDelay = kDefaultConstantDelay;
    DelayMode m_mode = DelayMode::RealTime;
    bool m_recording = false;
    bool m_fullTold = false;
    std::uint32_t m_lastEventTime = 0;
    std::optional<KeyId> m_lastKeyDown;
};
