/*
 * Converts between a stored key assignment, which is a position, a function type and two parameter
 * bytes, and the editor's per-category fields. ShowAssignment picks a category page from the
 * assignment's type and fills that page's fields. BuildAssignment reads the fields of the chosen
 * category back into the record, keeping its position. CaptureKey turns a pressed keyboard key
 * into a keyboard-key assignment, and AssignmentText names an assignment through the function
 * tables and a translate callback. Both directions rely on the same byte layouts: timing nibbles,
 * bit 7 as the direction of swing and wheel assignments, and single-bit modifiers.
 */
#include "panels/keyset/KeyAssignmentRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "model/KeyFunctionTables.h"
#include "panels/EditNumbers.h"
#include "panels/PanelRoute.h"

namespace {

// Delay and speed each take one nibble of param1, so each is limited to 0..15.
constexpr int kNibbleMax = 15;
constexpr int kByteMax = 255;
constexpr int kRepeatCountMax = 127;  // swing and wheel counts live in bits 0..6
constexpr int kNibbleShift = 4;
constexpr std::uint8_t kLowNibble = 0x0F;
// Bit 7 of param2 marks the second direction of a swing or wheel assignment; kCountBits masks out
// the count below it.
constexpr std::uint8_t kDirectionBit = 0x80;
constexpr std::uint8_t kCountBits = 0x7F;
// The wheel's second direction counts down from here.
constexpr int kWheelCountBase = 128;
constexpr int kSecondDirection = 1;
// A keyboard param1 above this bit is treated as a combination rather than as a modifier bit.
constexpr std::uint8_t kLastModifierBit = 0x80;
// Stored as the repeat byte when no repeat mode is selected.
constexpr std::uint8_t kNoRepeatMode = 255;
// Only these two message values are accepted as key presses by CaptureKey.
constexpr std::uint32_t kKeyDown = 0x0100;
constexpr std::uint32_t kSystemKeyDown = 0x0104;
constexpr std::uint32_t kLastScanCode = 0xFF;

// Types whose keys keep the name they showed before.
constexpr std::array<std::uint8_t, 6> kTypesKeepingTheirName = {
    KeyFunction::MouseMove, 0x21, 0x50, 0x60, KeyFunction::Combination, 0xC0};

constexpr std::string_view kCloseText = "close_text";
constexpr std::string_view kKeySetText = "Key_Set";
constexpr std::string_view kKeyJoin = "+";
constexpr std::string_view kSwingLeft = "mouse_key_left_Swing";
constexpr std::string_view kSwingRight = "mouse_key_right_Swing";
constexpr std::string_view kWheelUp = "mouse_key_up_Swing";
constexpr std::string_view kWheelDown = "mouse_key_down_Swing";
constexpr std::string_view kFireKey = "mouse_key_fire_key";
constexpr std::string_view kDpiShift = "mouse_key_DPI_shift";

// ---- Table look-ups ----

template <std::size_t N>
int FindRow(const std::array<FunctionRow, N>& rows, std::uint8_t param1, std::uint8_t param2) {
    // Returns the first row where both parameters match, or kNoItem, which RowAt and TakeRow treat
    // as no selection.
    for (std::size_t r = 0; r < N; ++r)
        if (rows[r].param1 == param1 && rows[r].param2 == param2) return static_cast<int>(r);
    return kNoItem;
}

template <std::size_t N>
const FunctionRow* RowAt(const std::array<FunctionRow, N>& rows, int item) {
    if (item < 0 || item >= static_cast<int>(N)) return nullptr;
    return &rows[static_cast<std::size_t>(item)];
}

// A combo without a selection leaves the assignment as it is.
template <std::size_t N>
void TakeRow(KeyAssignment& assignment, const std::array<FunctionRow, N>& rows, int item) {
    const FunctionRow* row = RowAt(rows, item);
    if (row == nullptr) return;
    assignment.type = row->type;
    assignment.param1 = row->param1;
    assignment.param2 = row->param2;
}

// The first keyboard row in [from, to) whose parameters are these.
const KeyboardKeyRow* FindKeyRow(std::size_t from, std::uint8_t param1, std::uint8_t param2) {
    for (std::size_t r = from; r < kKeyboardKeyRows.size(); ++r)
        if (kKeyboardKeyRows[r].param1 == param1 && kKeyboardKeyRows[r].param2 == param2)
            return &kKeyboardKeyRows[r];
    return nullptr;
}

// The modifier row (0..7) of exactly this bit.
std::optional<std::size_t> FindModifierRow(std::uint8_t bit) {
    for (std::size_t r = 0; r < kModifierRowCount; ++r)
        if (kKeyboardKeyRows[r].param1 == bit && kKeyboardKeyRows[r].param2 == 0) return r;
    return std::nullopt;
}

// ---- Numbers in edits ----

// The field's number, clamped, shown back in the field.
std::uint8_t TakeNumber(std::string& text, int highest) {
    const int value = ParseClamped(text, 0, highest);
    text = std::to_string(value);
    return static_cast<std::uint8_t>(value);
}

std::string Decimal(int value) {
    return std::to_string(value);
}

// ---- Show ----

void ShowTiming(RepeatFields& fields, std::uint8_t param1) {
    fields.delay = Decimal(param1 >> kNibbleShift);
    fields.speed = Decimal(param1 & kLowNibble);
}

void ShowSwing(RepeatFields& fields, const KeyAssignment& shown) {
    ShowTiming(fields, shown.param1);
    fields.count = Decimal(shown.param2 & kCountBits);
    fields.direction = (shown.param2 & kDirectionBit) != 0 ? kSecondDirection : 0;
}

void ShowWheel(RepeatFields& fields, const KeyAssignment& shown) {
    ShowTiming(fields, shown.param1);
    const bool second = (shown.param2 & kDirectionBit) != 0;
    // In the first direction bit 7 is clear, so the unmasked param2 is the count.
    fields.count = Decimal(second ? kWheelCountBase - (shown.param2 & kCountBits) : shown.param2);
    fields.direction = second ? kSecondDirection : 0;
}

// A key without a modifier: a key the table does not know is cleared.
void ShowPlainKey(KeyEditorState& state, KeyAssignment& current, std::uint8_t param2) {
    if (const KeyboardKeyRow* row = FindKeyRow(0, 0, param2)) {
        state.modifier = kNoModifierOption;
        state.keyName = row->nameKey;
        return;
    }
    state.modifier = kNoItem;
    state.keyName.clear();
    current.param1 = 0;
    current.param2 = 0;
}

// One modifier with a key; more than one modifier bit shows as none.
void ShowModifiedKey(KeyEditorState& state, KeyAssignment& current, const KeyAssignment& shown) {
    // A param1 with more than one bit set is cleared in current, so the next build matches the
    // "none" modifier that is shown. The key code in param2 is kept.
    if (const std::optional<std::size_t> row = FindModifierRow(shown.param1)) {
        state.modifier = ModifierOptionOfRow(*row);
    } else {
        current.param1 = 0;
        state.modifier = kNoModifierOption;
    }
    const KeyboardKeyRow* key = FindKeyRow(kModifierRowCount, 0, shown.param2);
    state.keyName = key != nullptr ? std::string(key->nameKey) : std::string();
}

KeyCategory ShowKeyboardKey(KeyEditorState& state, KeyAssignment& current,
                            const KeyAssignment& shown) {
    if (shown.param1 > kLastModifierBit) {
        state.combination = FindRow(kCombinationRows, shown.param1, shown.param2);
        return KeyCategory::Combination;
    }
    // param1 0 means a plain key; 1..0x80 means a single modifier bit, or a value that
    // ShowModifiedKey resets.
    if (shown.param1 == 0)
        ShowPlainKey(state, current, shown.param2);
    else
        ShowModifiedKey(state, current, shown);
    return KeyCategory::KeyboardKey;
}

bool IsMacroItem(const KeyEditorState& state, std::uint8_t index) {
    return index < state.macroItems;
}

void DeselectMacro(KeyEditorState& state) {
    state.macro = kNoItem;
    state.macroRepeat = kNoItem;
    state.macroCountShown = false;
}

// A macro index outside the listed macros clears the whole macro selection. A repeat byte outside
// the repeat items, such as 255, shows no repeat selection.
void ShowMacroMode(KeyEditorState& state, const KeyAssignment& shown) {
    if (!IsMacroItem(state, shown.param1)) return DeselectMacro(state);
    state.macro = shown.param1;
    state.macroRepeat = shown.param2 < kMacroRepeatItemCount ? shown.param2 : kNoItem;
    state.macroCountShown = false;
}

void ShowMacroCount(KeyEditorState& state, const KeyAssignment& shown) {
    if (!IsMacroItem(state, shown.param1)) return DeselectMacro(state);
    state.macro = shown.param1;
    state.macroRepeat = kMacroRepeatCountItem;
    state.macroCount = Decimal(shown.param2);
    state.macroCountShown = true;
}

// Returns the category page number. An unknown type returns kNoCategory and leaves the state
// unchanged.
int ShowByType(KeyEditorState& state, KeyAssignment& current, const KeyAssignment& shown) {
    const auto page = [](KeyCategory category) { return static_cast<int>(category); };
    switch (shown.type) {
        case KeyFunction::Nothing:
            return page(KeyCategory::Default);
        case KeyFunction::MouseButton:
            state.mouseButton = FindRow(kMouseButtonRows, shown.param1, shown.param2);
            return page(KeyCategory::MouseButton);
        case KeyFunction::Swing:
            ShowSwing(state.swing, shown);
            return page(KeyCategory::Swing);
        case KeyFunction::Wheel:
            ShowWheel(state.wheel, shown);
            return page(KeyCategory::Wheel);
        case KeyFunction::DpiAction:
            state.dpiAction = FindRow(kDpiActionRows, shown.param1, shown.param2);
            return page(KeyCategory::DpiAction);
        case KeyFunction::Fire:
            state.fireInterval = Decimal(shown.param1);
            state.fireCount = Decimal(shown.param2);
            return page(KeyCategory::Fire);
        case KeyFunction::KeyboardKey:
            return page(ShowKeyboardKey(state, current, shown));
        case KeyFunction::Consumer:
            state.media = FindRow(kMediaRows, shown.param1, shown.param2);
            return page(KeyCategory::Media);
        case KeyFunction::System:
            state.system = FindRow(kSystemRows, shown.param1, shown.param2);
            return page(KeyCategory::System);
        case KeyFunction::MacroRepeatMode:
            ShowMacroMode(state, shown);
            return page(KeyCategory::Macro);
        case KeyFunction::MacroRepeatCount:
            ShowMacroCount(state, shown);
            return page(KeyCategory::Macro);
        case KeyFunction::GunKey:
            state.gunKey = shown.param1 < kGunKeyItemCount ? shown.param1 : kNoItem;
            return page(KeyCategory::GunKey);
        case KeyFunction::Combination:
            state.combination = FindRow(kCombinationRows, shown.param1, shown.param2);
            return page(KeyCategory::Combination);
        default:
            return kNoCategory;
    }
}

// ---- Build ----

std::uint8_t TakeTiming(RepeatFields& fields) {
    const std::uint8_t delay = TakeNumber(fields.delay, kNibbleMax);
    const std::uint8_t speed = TakeNumber(fields.speed, kNibbleMax);
    // Example: delay 3 and speed 10 give 0x3A.
    return static_cast<std::uint8_t>(delay << kNibbleShift | speed);
}

KeyAssignment BuildSwing(RepeatFields& fields) {
    const std::uint8_t param1 = TakeTiming(fields);
    std::uint8_t param2 = TakeNumber(fields.count, kRepeatCountMax);
    if (fields.direction == kSecondDirection) param2 |= kDirectionBit;
    return {0, KeyFunction::Swing, param1, param2};
}

KeyAssignment BuildWheel(RepeatFields& fields) {
    const std::uint8_t param1 = TakeTiming(fields);
    const int count = TakeNumber(fields.count, kRepeatCountMax);
    const int param2 =
        fields.direction == kSecondDirection ? (kWheelCountBase - count) | kDirectionBit : count;
    return {0, KeyFunction::Wheel, param1, static_cast<std::uint8_t>(param2)};
}

KeyAssignment BuildFire(KeyEditorState& state) {
    const std::uint8_t interval = TakeNumber(state.fireInterval, kByteMax);
    const std::uint8_t count = TakeNumber(state.fireCount, kByteMax);
    return {0, KeyFunction::Fire, interval, count};
}

// Option n maps to bit 1 << (n-1); for example, option 3 gives 0x04. "None" and out-of-range
// options give 0.
std::uint8_t ModifierBit(int option) {
    if (option <= kNoModifierOption || option >= kModifierOptionCount) return 0;
    return static_cast<std::uint8_t>(1u << (option - 1));
}

KeyAssignment BuildKeyboardKey(const KeyEditorState& state, const KeyAssignment& current) {
    // The key code comes from current.param2, which ShowPlainKey, ShowModifiedKey and CaptureKey
    // keep in step. No shown key name means key 0.
    const std::uint8_t key = state.keyName.empty() ? 0 : current.param2;
    return {0, KeyFunction::KeyboardKey, ModifierBit(state.modifier), key};
}

// A macro the combo does not list leaves the assignment as it is.
KeyAssignment BuildMacro(KeyEditorState& state, const KeyAssignment& current) {
    if (state.macro < 0 || state.macro >= state.macroItems) return current;
    const auto macro = static_cast<std::uint8_t>(state.macro);
    if (state.macroRepeat == kMacroRepeatCountItem)
        return {0, KeyFunction::MacroRepeatCount, macro, TakeNumber(state.macroCount, kByteMax)};
    // A negative repeat selection is written as kNoRepeatMode; any other selection is written as
    // its item index.
    const std::uint8_t mode =
        state.macroRepeat < 0 ? kNoRepeatMode : static_cast<std::uint8_t>(state.macroRepeat);
    return {0, KeyFunction::MacroRepeatMode, macro, mode};
}

KeyAssignment BuildGunKey(const KeyEditorState& state, const KeyAssignment& current) {
    if (state.gunKey < 0 || state.gunKey >= kGunKeyItemCount) return current;
    return {0, KeyFunction::GunKey, static_cast<std::uint8_t>(state.gunKey), 0};
}

// Table categories start from the current assignment, so a combo without a selection keeps it. An
// unknown category resets to the defaults. Positions are not set here, because BuildAssignment
// restores them.
KeyAssignment BuildByCategory(KeyEditorState& state, const KeyRecord& stored) {
    const std::optional<KeyCategory> category = CategoryOf(state.category);
    if (!category) return stored.defaults;
    KeyAssignment built = stored.current;
    switch (*category) {
        case KeyCategory::Default:
            return stored.defaults;
        case KeyCategory::MouseButton:
            TakeRow(built, kMouseButtonRows, state.mouseButton);
            return built;
        case KeyCategory::Swing:
            return BuildSwing(state.swing);
        case KeyCategory::Wheel:
            return BuildWheel(state.wheel);
        case KeyCategory::DpiAction:
            TakeRow(built, kDpiActionRows, state.dpiAction);
            return built;
        case KeyCategory::Fire:
            return BuildFire(state);
        case KeyCategory::KeyboardKey:
            return BuildKeyboardKey(state, stored.current);
        case KeyCategory::Media:
            TakeRow(built, kMediaRows, state.media);
            return built;
        case KeyCategory::System:
            TakeRow(built, kSystemRows, state.system);
            return built;
        case KeyCategory::Macro:
            return BuildMacro(state, stored.current);
        case KeyCategory::GunKey:
            return BuildGunKey(state, stored.current);
        case KeyCategory::Combination:
            TakeRow(built, kCombinationRows, state.combination);
            return built;
    }
    return stored.defaults;
}

// ---- Names ----

bool KeepsItsName(std::uint8_t type) {
    return std::find(kTypesKeepingTheirName.begin(), kTypesKeepingTheirName.end(), type) !=
           kTypesKeepingTheirName.end();
}

template <std::size_t N>
std::optional<std::string> RowName(const std::array<FunctionRow, N>& rows, int item,
                                   const Translate& translate) {
    const FunctionRow* row = RowAt(rows, item);
    if (row == nullptr) return std::nullopt;
    return translate(row->nameKey);
}

template <std::size_t N>
int FindRowByFirst(const std::array<FunctionRow, N>& rows, std::uint8_t param1) {
    for (std::size_t r = 0; r < N; ++r)
        if (rows[r].param1 == param1) return static_cast<int>(r);
    return kNoItem;
}

// Matches type and param1; FindSpecialRowExactly also requires param2, which is used for
// ShowWindow assignments.
int FindSpecialRow(const KeyAssignment& a) {
    for (std::size_t r = 0; r < kSpecialRows.size(); ++r)
        if (kSpecialRows[r].type == a.type && kSpecialRows[r].param1 == a.param1)
            return static_cast<int>(r);
    return kNoItem;
}

int FindSpecialRowExactly(const KeyAssignment& a) {
    for (std::size_t r = 0; r < kSpecialRows.size(); ++r)
        if (kSpecialRows[r].type == a.type && kSpecialRows[r].param1 == a.param1 &&
            kSpecialRows[r].param2 == a.param2)
            return static_cast<int>(r);
    return kNoItem;
}

// The keys of a combination: every row of the type sharing a parameter, in table order.
std::string JoinedKeyNames(const KeyAssignment& a, const Translate& translate) {
    std::string joined;
    for (const KeyboardKeyRow& row : kKeyboardKeyRows) {
        // A row is joined when its type matches and either parameter matches, in table order,
        // separated by "+".
        if (row.type != a.type || (row.param1 != a.param1 && row.param2 != a.param2)) continue;
        if (!joined.empty()) joined += kKeyJoin;
        joined += translate(row.nameKey);
    }
    return joined;
}

std::string KeyboardKeyText(const KeyAssignment& a, const Translate& translate) {
    // An exact row wins. An assignment with both parameters 0 reads as the close text; anything
    // else is built from the matching rows.
    if (const KeyboardKeyRow* row = FindKeyRow(0, a.param1, a.param2))
        return translate(row->nameKey);
    if (a.param1 == 0 && a.param2 == 0) return translate(kCloseText);
    return JoinedKeyNames(a, translate);
}

std::optional<std::string> SpecialText(const KeyAssignment& a, const Translate& translate) {
    // Special rows are tried first by type and param1; then a keyboard row that matches all three
    // fields.
    if (auto name = RowName(kSpecialRows, FindSpecialRow(a), translate)) return name;
    for (const KeyboardKeyRow& row : kKeyboardKeyRows)
        if (row.type == a.type && row.param1 == a.param1 && row.param2 == a.param2)
            return translate(row.nameKey);
    return std::nullopt;
}

std::optional<std::string> MacroText(const KeyAssignment& a,
                                     std::span<const std::string> macroNames) {
    // A macro index without a name gives no text.
    if (a.param1 >= macroNames.size()) return std::nullopt;
    return macroNames[a.param1];
}

std::optional<std::string> TypeText(const KeyAssignment& a, std::span<const std::string> macros,
                                    const Translate& translate) {
    const bool second = (a.param2 & kDirectionBit) != 0;
    switch (a.type) {
        case KeyFunction::Nothing:
        case KeyFunction::KeyboardKey:
            return KeyboardKeyText(a, translate);
        case KeyFunction::MouseButton:
            return RowName(kMouseButtonRows, FindRowByFirst(kMouseButtonRows, a.param1), translate);
        case KeyFunction::Swing:
            return translate(second ? kSwingRight : kSwingLeft);
        case KeyFunction::Wheel:
            return translate(second ? kWheelDown : kWheelUp);
        case KeyFunction::Fire:
            return translate(kFireKey);
        case KeyFunction::DpiAction:
            return RowName(kDpiActionRows, FindRowByFirst(kDpiActionRows, a.param1), translate);
        case KeyFunction::DpiShift:
            return translate(kDpiShift);
        case KeyFunction::EditCommand:
            return RowName(kEditCommandRows, FindRow(kEditCommandRows, a.param1, a.param2),
                           translate);
        case KeyFunction::ShowWindow:
            return RowName(kSpecialRows, FindSpecialRowExactly(a), translate);
        case KeyFunction::Consumer:
            return RowName(kMediaRows, FindRow(kMediaRows, a.param1, a.param2), translate);
        case KeyFunction::System:
            return RowName(kSystemRows, FindRow(kSystemRows, a.param1, a.param2), translate);
        case KeyFunction::MacroRepeatMode:
        case KeyFunction::MacroRepeatCount:
            return MacroText(a, macros);
        case KeyFunction::Special:
        case KeyFunction::MacroKey:
            return SpecialText(a, translate);
        default:
            // Any type not listed above reads as the close text.
            return translate(kCloseText);
    }
}

}  // namespace

std::optional<KeyCategory> CategoryOf(int number) {
    if (number < 0 || number >= kCategoryCount) return std::nullopt;
    return static_cast<KeyCategory>(number);
}

void ShowAssignment(KeyEditorState& state, KeyRecord& stored, KeyAssignment shown) {
    // An assignment equal to the defaults only selects the Default page; no other field is
    // changed.
    if (shown == stored.defaults) {
        state.category = static_cast<int>(KeyCategory::Default);
        return;
    }
    state.category = ShowByType(state, stored.current, shown);
}

KeyRecord BuildAssignment(KeyEditorState& state, KeyRecord& stored) {
    KeyAssignment built = BuildByCategory(state, stored);
    // The built value has position 0, so the stored position is copied back before the record is
    // replaced.
    built.position = stored.current.position;
    stored.current = built;
    return stored;
}

bool CaptureKey(KeyEditorState& state, KeyRecord& stored, const CapturedKey& key) {
    // Other messages, scan codes above 0xFF, and keys with no keyboard-key row are refused and
    // change nothing.
    if (key.message != kKeyDown && key.message != kSystemKeyDown) return false;
    if (key.scanCode > kLastScanCode) return false;
    const KeyboardKeyRow* row =
        FindKeyRowByScanCode(static_cast<std::uint8_t>(key.scanCode), key.extended);
    if (row == nullptr || row->type != KeyFunction::KeyboardKey) return false;
    const std::uint16_t position = stored.current.position;
    const std::size_t index = KeyRowIndex(*row);
    // A modifier key becomes its own assignment: the modifier option is selected, the key name is
    // cleared, and the record gets the modifier row's parameters.
    if (index < kModifierRowCount) {
        state.modifier = ModifierOptionOfRow(index);
        BuildAssignment(state, stored);
        state.keyName.clear();
        stored.current = {position, row->type, row->param1, row->param2};
        return true;
    }
    std::uint8_t modifiers = 0;
    // With no modifier chosen, "none" is shown and no bits are added. Otherwise the modifier bits
    // come from building the editor state, which for the keyboard-key page is the bit of the
    // chosen option.
    if (state.modifier == kNoItem)
        state.modifier = kNoModifierOption;
    else
        modifiers = BuildAssignment(state, stored).current.param1;
    state.keyName = row->nameKey;
    stored.current = {position, KeyFunction::KeyboardKey, modifiers, row->param2};
    return true;
}

std::optional<std::string> AssignmentText(const KeyAssignment& assignment,
                                          std::span<const std::string> macroNames,
                                          const Translate& translate) {
    if (KeepsItsName(assignment.type)) return std::nullopt;
    return TypeText(assignment, macroNames, translate);
}

// The translated key-set text with the key's name appended directly.
std::string KeyToolTipText(std::string_view name, const Translate& translate) {
    return translate(kKeySetText) + std::string(name);
}
