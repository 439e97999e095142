#pragma once
// The rules of the key assignment panel on plain values: which editor page shows an
// assignment and what its controls hold, the assignment the controls make, a captured
// key, and the name of an assignment for key tooltips and the screen reader. The panel
// reads its controls into a KeyEditorState, calls these, and writes the state back.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/KeyRecord.h"

struct CapturedKey;

// The editor pages: the user data of the function combo's items and the page indexes of
// the editor's tab layout.
enum class KeyCategory : int {
    Default = 0,
    MouseButton = 1,
    Swing = 2,
    Wheel = 3,
    DpiAction = 4,
    Fire = 5,
    KeyboardKey = 6,
    Media = 7,
    System = 8,
    Macro = 9,
    GunKey = 10,
    Combination = 11,
};
inline constexpr int kNoCategory = -1;
inline constexpr int kCategoryCount = 12;
// Nothing for a number no page has.
std::optional<KeyCategory> CategoryOf(int number);

// Nothing selected in a combo or among the modifier options.
inline constexpr int kNoItem = -1;

// The modifier options "key_ComBox_check_0" .. 4: none, Ctrl, Shift, Alt, Win.
inline constexpr int kModifierOptionCount = 5;
inline constexpr int kNoModifierOption = 0;

// The repeat items of the macro: items 0..3 are repeat modes, the last one a count.
inline constexpr int kMacroRepeatItemCount = 5;
inline constexpr int kMacroRepeatCountItem = 4;
// The gun key items: the four recoil patterns.
inline constexpr int kGunKeyItemCount = 4;

// Swing and wheel: a direction item and three edits.
struct RepeatFields {
    int direction = kNoItem;
    std::string count;
    std::string delay;
    std::string speed;
};

// What the editor's controls hold. Combos by selected item, edits by text; the keyboard
// key by the language key of its name (empty when the key edit is empty).
struct KeyEditorState {
    int category = kNoCategory;  // user data of the selected function item
    int mouseButton = kNoItem;
    RepeatFields swing;
    RepeatFields wheel;
    int dpiAction = kNoItem;
    std::string fireInterval;
    std::string fireCount;
    int modifier = kNoItem;  // the selected modifier option
    std::string keyName;
    int media = kNoItem;
    int system = kNoItem;
    int macro = kNoItem;
    int macroItems = 0;  // how many macros the macro combo lists
    int macroRepeat = kNoItem;
    std::string macroCount;
    bool macroCountShown = false;
    int gunKey = kNoItem;
    int combination = kNoItem;
};

// Shows `shown` (the stored current or default assignment): sets the state's category
// (kNoCategory when no page shows the type) and the controls of that page. A keyboard key
// the tables do not know is cleared in `stored`'s current assignment as well.
void ShowAssignment(KeyEditorState& state, KeyRecord& stored, KeyAssignment shown);

// The assignment the controls make. It becomes `stored`'s current assignment and is
// returned with the default one; the edits get their clamped numbers back.
KeyRecord BuildAssignment(KeyEditorState& state, KeyRecord& stored);

// A key caught while the key edit has the focus. True when the key changed the editor
// and `stored`, and the assignment is to be applied; key releases and keys outside the
// keyboard table are ignored.
bool CaptureKey(KeyEditorState& state, KeyRecord& stored, const CapturedKey& key);

// The text of a language key; the tests give their own.
using Translate = std::function<std::string(std::string_view key)>;

// The name of what `assignment` does, for key tooltips and the screen reader: a function
// name, the keys of a key combination joined by "+", or a macro name. Nothing when the
// type keeps whatever name the key showed before.
std::optional<std::string> AssignmentText(const KeyAssignment& assignment,
                                          std::span<const std::string> macroNames,
                                          const Translate& translate);
// A key's tooltip: "Key_Set" followed by the name.
std::string KeyToolTipText(std::string_view name, const Translate& translate);
