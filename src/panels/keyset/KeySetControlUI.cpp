/*
 * The key assignment panel binds its controls by name, copies them into a KeyEditorState, lets the
 * rules of KeyAssignmentRules.h work on that state and the kept record m_record, and copies the
 * state back. Combo selections, committed number edits, modifier options and captured keys each
 * read the state and go through Apply, which builds the record, writes the clamped state back,
 * stores it in the device model and enables the change buttons. The default and cancel buttons
 * only show an assignment, and the save button writes to the device and disables the buttons.
 * Controls the skin lacks stay null and every helper skips them.
 */
#include "panels/keyset/KeySetControlUI.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>

#include "controls/NumberedName.h"
#include "device/TavrinUSBDevice.h"
#include "device/tables/DeviceKinds.h"
#include "model/KeyFunctionTables.h"
#include "panels/KeySaveToDevice.h"
#include "ui/UILib.h"

namespace {

constexpr std::string_view kClassName = "KeySetControlUI";
// The panel's own address is appended to this prefix, so each live panel gets a modifier group of
// its own.
constexpr std::string_view kModifierGroup = "keyset_modifier_";
constexpr int kMacroItemHeight = 30;
// Function items the keyboard lacks.
constexpr std::array<KeyCategory, 2> kMouseOnlyCategories = {KeyCategory::DpiAction,
                                                             KeyCategory::GunKey};

// A combo the skin lacks reads as no selection, so its state field becomes kNoItem.
int SelectedItem(const CComboUI* combo) {
    return combo != nullptr ? combo->GetCurSel() : kNoItem;
}

// An edit the skin lacks reads as empty text.
std::string TextOf(const CEditUI* edit) {
    return edit != nullptr ? edit->GetText() : std::string();
}

// An item the combo lacks leaves it without a selection.
void ShowItem(CComboUI* combo, int item) {
    if (combo == nullptr) return;
    // When the item cannot be selected, the combo is set to kNoItem instead of keeping the item of
    // an earlier record.
    if (!combo->SelectItem(item)) combo->SelectItem(kNoItem);
}

void ShowText(CEditUI* edit, const std::string& text) {
    // Equal text is not set again, so writing back an unchanged state leaves the edits alone.
    if (edit != nullptr && edit->GetText() != text) edit->SetText(text);
}

// User data that is not a number names no category.
int CategoryOfUserData(std::string_view data) {
    // Empty user data returns early; from_chars is never called on it.
    if (data.empty()) return kNoCategory;
    int value = kNoCategory;
    const char* last = data.data() + data.size();
    const auto [end, error] = std::from_chars(data.data(), last, value);
    // The whole string must be a number: "6" gives 6, but "6a" stops at 'a', so end differs from
    // last and the result is kNoCategory. The value is not range-checked here; ShowFunctionPage
    // checks it with CategoryOf.
    return error == std::errc{} && end == last ? value : kNoCategory;
}

// The decimal form of the category, matching what CategoryOfUserData reads; GunKey gives "10".
std::string UserDataOf(KeyCategory category) {
    return std::to_string(static_cast<int>(category));
}

std::unique_ptr<CControlUI> MakeMacroItem(std::string_view name) {
    // Each macro name becomes a list label item of fixed height, handed to the combo as a
    // unique_ptr.
    auto item = std::make_unique<CListLabelElementUI>();
    item->SetText(name);
    item->SetFixedHeight(kMacroItemHeight);
    return item;
}

}  // namespace

std::string LanguageText(std::string_view key) {
    // A language key with no text gives an empty string, never the key itself.
    return CResourceManager::Instance().FindLanguageText(key).value_or(std::string());
}

std::optional<std::string> KeyToolTip(const KeyAssignment& assignment,
                                      std::span<const std::string> macroNames) {
    const std::optional<std::string> name = AssignmentText(assignment, macroNames, LanguageText);
    // No name means the key keeps the tooltip it has, so no tooltip text is made.
    if (!name) return std::nullopt;
    return KeyToolTipText(*name, LanguageText);
}

std::string_view CKeySetControlUI::GetClass() const {
    return kClassName;
}

void CKeySetControlUI::DoInit() {
    BindControls();
}

void CKeySetControlUI::ReloadText() {
    CVerticalLayoutUI::ReloadText();
    // The edit holds translated text, so after the base reload the name is translated again from
    // the kept language key.
    WriteKeyName(m_keyName);
}

// ---- Binding ----

template <class T>
T* CKeySetControlUI::Find(std::string_view name) {
    return FindNamedAs<T>(name);
}

CKeySetControlUI::RepeatControls CKeySetControlUI::FindRepeat(std::string_view direction,
                                                              std::string_view count,
                                                              std::string_view delay,
                                                              std::string_view speed) {
    // The order matches the fields of RepeatControls: direction, count, delay, speed.
    return {Find<CComboUI>(direction), Find<CEditUI>(count), Find<CEditUI>(delay),
            Find<CEditUI>(speed)};
}

// Called from DoInit, Attach, and lazily from ShowSelectedKey and OnPanelRoute; each call finds
// every control again and regroups the modifier options.
void CKeySetControlUI::BindControls() {
    using namespace KeySetName;
    m_editor = Find<CControlUI>(Editor);
    m_hint = Find<CControlUI>(Hint);
    m_function = Find<CComboUI>(FunctionCombo);
    m_pages = Find<CTabLayoutUI>(FunctionTabs);
    m_mouseButton = Find<CComboUI>(MouseButtonCombo);
    m_swing = FindRepeat(SwingCombo, SwingCount, SwingDelay, SwingSpeed);
    m_wheel = FindRepeat(WheelCombo, WheelCount, WheelDelay, WheelSpeed);
    m_dpi = Find<CComboUI>(DpiCombo);
    m_fireInterval = Find<CEditUI>(FireInterval);
    m_fireCount = Find<CEditUI>(FireCount);
    m_keyEdit = Find<CEditUI>(KeyEdit);
    // Option n is stored at index n, so the array index is the option number used by
    // SelectModifier and state.modifier.
    for (int n = 0; n < kModifierOptionCount; ++n)
        m_modifiers[static_cast<std::size_t>(n)] =
            Find<COptionUI>(MakeNumberedName(ModifierOption, n));
    m_media = Find<CComboUI>(MediaCombo);
    m_system = Find<CComboUI>(SystemCombo);
    m_macro = Find<CComboUI>(MacroCombo);
    m_macroRepeat = Find<CComboUI>(MacroRepeatCombo);
    m_macroCountLayout = Find<CControlUI>(MacroCountLayout);
    m_macroCount = Find<CEditUI>(MacroCountEdit);
    m_gunKey = Find<CComboUI>(GunKeyCombo);
    m_combination = Find<CComboUI>(CombinationCombo);
    m_changeButtons = {Find<CControlUI>(ApplyButton), Find<CControlUI>(CancelButton),
                       Find<CControlUI>(DeviceSaveButton)};
    GroupModifierOptions();
    // Marks the panel bound, so later calls from ShowSelectedKey and OnPanelRoute do not bind
    // again.
    m_bound = true;
}

void CKeySetControlUI::GroupModifierOptions() {
    // For example "keyset_modifier_" followed by the panel's address in decimal.
    const std::string group =
        std::string(kModifierGroup) + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    for (COptionUI* option : m_modifiers)
        if (option != nullptr) option->SetGroup(group);
}

// ---- What the page calls ----

void CKeySetControlUI::Attach(CTavrinUSBDevice& device) {
    m_device = &device;
    BindControls();
}

void CKeySetControlUI::SetKind(int kindCode) {
    if (m_function == nullptr) return;
    const bool keyboard = kindCode == kKindKeyboard;
    // For the keyboard the DPI action and gun key items are hidden, for any other kind shown; an
    // item that yields no control is skipped. ShowCategory later treats a hidden item as having no
    // page.
    for (const KeyCategory category : kMouseOnlyCategories) {
        const int item = m_function->FindItemByUserData(UserDataOf(category));
        if (CControlUI* control = m_function->GetItemAt(item)) control->SetVisible(!keyboard);
    }
}

void CKeySetControlUI::SetMacroNames(std::span<const std::string> names) {
    if (m_macro == nullptr) return;
    // The combo is emptied before refilling, so item indexes follow the order of `names`.
    m_macro->RemoveAll();
    for (const std::string& name : names) m_macro->Add(MakeMacroItem(name));
    // Nothing is selected after a refill; RefreshMacroNames reselects the record's macro
    // afterwards.
    m_macro->SelectItem(kNoItem);
}

void CKeySetControlUI::AddMacroName(std::string_view name) {
    if (m_macro != nullptr) m_macro->Add(MakeMacroItem(name));
}

void CKeySetControlUI::RemoveMacroName(int index) {
    // A negative index is ignored here; any other index goes to RemoveAt.
    if (m_macro != nullptr && index >= 0) m_macro->RemoveAt(index);
}

void CKeySetControlUI::RenameMacro(int index, std::string_view name) {
    // An empty name is ignored, so the item keeps its text.
    if (m_macro == nullptr || index < 0 || name.empty()) return;
    if (CControlUI* item = m_macro->GetItemAt(index)) item->SetText(name);
}

void CKeySetControlUI::RefreshMacroNames() {
    if (m_device == nullptr) return;
    SetMacroNames(m_device->MacroNames());
    // Must follow SetMacroNames, which leaves nothing selected.
    SelectMacroOfRecord();
}

void CKeySetControlUI::SelectMacroOfRecord() {
    const KeyAssignment& current = m_record.current;
    // The record's param1 is used as the macro's index in the combo; it is selected only while it
    // is below the item count.
    if (m_macro != nullptr && IsMacroFunction(current.type) && current.param1 < m_macro->GetCount())
        m_macro->SelectItem(current.param1);
}

void CKeySetControlUI::ShowSelectedKey() {
    if (!m_bound) BindControls();
    const std::optional<KeyRecord> record =
        m_device != nullptr ? m_device->SelectedKeyRecord() : std::nullopt;
    // Without a device or a selected key, the hint shows in place of the editor.
    ShowEditor(record.has_value());
    if (record) ShowRecord(*record);
    // A freshly shown record has nothing to apply, cancel or save.
    SetButtonsEnabled(false);
}

// ---- The editor ----

void CKeySetControlUI::ShowRecord(const KeyRecord& record) {
    // The record is replaced first, so ShowAssignment works on the new one.
    m_record = record;
    Show(m_record.current);
}

void CKeySetControlUI::ShowDefault() {
    // Shows the defaults without storing them; the user applies them later.
    Show(m_record.defaults);
}

void CKeySetControlUI::ShowCurrent() {
    Show(m_record.current);
}

void CKeySetControlUI::Show(KeyAssignment shown) {
    // The state is read first, so the fields of pages other than the shown one keep their values.
    KeyEditorState state = ReadState();
    ShowAssignment(state, m_record, shown);
    WriteState(state);
    // WriteState leaves the function combo and the pages alone; ShowCategory selects them.
    ShowCategory(state.category);
}

KeyRecord CKeySetControlUI::BuildAssignment() {
    KeyEditorState state = ReadState();
    // The global qualifier reaches the free function, whose name the member hides.
    const KeyRecord record = ::BuildAssignment(state, m_record);
    // The edits get back the numbers as clamped by the rules.
    WriteState(state);
    return record;
}

void CKeySetControlUI::SelectModifier(int option) {
    // Options outside 0..4 are ignored.
    if (option < 0 || option >= kModifierOptionCount) return;
    for (std::size_t n = 0; n < m_modifiers.size(); ++n)
        if (m_modifiers[n] != nullptr) m_modifiers[n]->Selected(static_cast<int>(n) == option);
}

int CKeySetControlUI::SelectedModifier() const {
    // Returns the first selected option; with none selected, kNoItem.
    for (std::size_t n = 0; n < m_modifiers.size(); ++n)
        if (m_modifiers[n] != nullptr && m_modifiers[n]->IsSelected()) return static_cast<int>(n);
    return kNoItem;
}

void CKeySetControlUI::SetCapturedKey(const KeyAssignment& assignment) {
    // The key's position is kept, and the captured assignment's position is dropped.
    const std::uint16_t position = m_record.current.position;
    m_record.current = assignment;
    m_record.current.position = position;
}

void CKeySetControlUI::SetButtonsEnabled(bool enabled) {
    for (CControlUI* button : m_changeButtons)
        if (button != nullptr) button->SetEnabled(enabled);
}

void CKeySetControlUI::ShowEditor(bool shown) {
    if (m_editor != nullptr) m_editor->SetVisible(shown);
    // The hint shows exactly when the editor is hidden.
    if (m_hint != nullptr) m_hint->SetVisible(!shown);
}

// ---- Controls and state ----

int CKeySetControlUI::SelectedCategory() const {
    if (m_function == nullptr) return kNoCategory;
    // The category comes from the user data of the selected function item; no item gives
    // kNoCategory.
    const CControlUI* item = m_function->GetItemAt(m_function->GetCurSel());
    return item != nullptr ? CategoryOfUserData(item->GetUserData()) : kNoCategory;
}

KeyEditorState CKeySetControlUI::ReadState() const {
    const auto repeat = [](const RepeatControls& c) {
        return RepeatFields{SelectedItem(c.direction), TextOf(c.count), TextOf(c.delay),
                            TextOf(c.speed)};
    };
    KeyEditorState state;
    state.category = SelectedCategory();
    state.mouseButton = SelectedItem(m_mouseButton);
    state.swing = repeat(m_swing);
    state.wheel = repeat(m_wheel);
    state.dpiAction = SelectedItem(m_dpi);
    state.fireInterval = TextOf(m_fireInterval);
    state.fireCount = TextOf(m_fireCount);
    state.modifier = SelectedModifier();
    // The key name comes from m_keyName, not from the edit, whose text is translated.
    state.keyName = m_keyName;
    state.media = SelectedItem(m_media);
    state.system = SelectedItem(m_system);
    state.macro = SelectedItem(m_macro);
    // The item count lets the rules check the macro index.
    state.macroItems = m_macro != nullptr ? m_macro->GetCount() : 0;
    state.macroRepeat = SelectedItem(m_macroRepeat);
    state.macroCount = TextOf(m_macroCount);
    state.macroCountShown = m_macroCountLayout != nullptr && m_macroCountLayout->IsVisible();
    state.gunKey = SelectedItem(m_gunKey);
    state.combination = SelectedItem(m_combination);
    return state;
}

void CKeySetControlUI::WriteState(const KeyEditorState& state) {
    const auto repeat = [](const RepeatControls& c, const RepeatFields& f) {
        ShowItem(c.direction, f.direction);
        ShowText(c.count, f.count);
        ShowText(c.delay, f.delay);
        ShowText(c.speed, f.speed);
    };
    ShowItem(m_mouseButton, state.mouseButton);
    repeat(m_swing, state.swing);
    repeat(m_wheel, state.wheel);
    ShowItem(m_dpi, state.dpiAction);
    ShowText(m_fireInterval, state.fireInterval);
    ShowText(m_fireCount, state.fireCount);
    // Only the option equal to state.modifier is selected; kNoItem clears them all.
    for (std::size_t n = 0; n < m_modifiers.size(); ++n)
        if (m_modifiers[n] != nullptr)
            m_modifiers[n]->Selected(static_cast<int>(n) == state.modifier);
    // Also updates m_keyName, so the next ReadState sees the new key.
    WriteKeyName(state.keyName);
    ShowItem(m_media, state.media);
    ShowItem(m_system, state.system);
    ShowItem(m_macro, state.macro);
    ShowItem(m_macroRepeat, state.macroRepeat);
    ShowText(m_macroCount, state.macroCount);
    if (m_macroCountLayout != nullptr) m_macroCountLayout->SetVisible(state.macroCountShown);
    ShowItem(m_gunKey, state.gunKey);
    ShowItem(m_combination, state.combination);
}

void CKeySetControlUI::WriteKeyName(const std::string& nameKey) {
    m_keyName = nameKey;
    // An empty language key, or one with no text, leaves the edit empty.
    ShowText(m_keyEdit, nameKey.empty() ? std::string() : LanguageText(nameKey));
}

void CKeySetControlUI::ShowCategory(int category) {
    // Category 6 is looked up as user data "6"; kNoCategory or a missing combo gives kNoItem.
    const int item = m_function != nullptr && category != kNoCategory
                         ? m_function->FindItemByUserData(std::to_string(category))
                         : kNoItem;
    const CControlUI* control = m_function != nullptr ? m_function->GetItemAt(item) : nullptr;
    // A function the device kind lacks has no page either.
    if (control == nullptr || !control->IsVisible()) {
        ShowEditor(false);
        return;
    }
    ShowEditor(true);
    // The item is selected before its page is shown.
    m_function->SelectItem(item);
    ShowFunctionPage(category);
}

void CKeySetControlUI::ShowFunctionPage(int category) {
    // The category number is used as the tab index, and only numbers that CategoryOf knows select
    // a tab.
    if (m_pages != nullptr && CategoryOf(category)) m_pages->SelectItem(category);
}

void CKeySetControlUI::Apply(KeyEditorState& state) {
    // Building first changes m_record's current assignment, then the clamped state is written
    // back, the record stored and the buttons enabled.
    const KeyRecord record = ::BuildAssignment(state, m_record);
    WriteState(state);
    if (m_device != nullptr) m_device->StoreKeyAssignment(record);
    SetButtonsEnabled(true);
}

// ---- Routed notifications ----

void CKeySetControlUI::OnPanelRoute(PanelKind kind, const PanelRoute& route) {
    // Routes for other panels are ignored.
    if (kind != PanelKind::KeyAssignment) return;
    if (!m_bound) BindControls();
    // Dispatches by route type; a selection change counts only for names with the modifier prefix,
    // and its route number is the option.
    if (route.type == kCapturedKeyRouteType)
        OnCapturedKey(route);
    else if (route.type == "itemselect")
        OnItemSelect(route.name);
    else if (route.type == "killfocus")
        OnEditCommitted(route.name);
    else if (route.type == "selectchanged" && route.name.starts_with(KeySetName::ModifierOption))
        OnModifierChosen(route.number);
    else if (route.type == "click")
        OnClick(route.name, route.host);
}

void CKeySetControlUI::OnItemSelect(std::string_view name) {
    using namespace KeySetName;
    KeyEditorState state = ReadState();
    if (name == FunctionCombo) {
        ShowFunctionPage(state.category);
        // Switching to the keyboard page clears the key and the modifier, so the previous key does
        // not carry over into the stored assignment.
        if (state.category == static_cast<int>(KeyCategory::KeyboardKey)) {
            state.keyName.clear();
            state.modifier = kNoItem;
        }
    } else if (name == MacroRepeatCombo) {
        // The count edit shows only for the count item 4.
        state.macroCountShown = state.macroRepeat == kMacroRepeatCountItem;
    } else if (name != MouseButtonCombo && name != SwingCombo && name != WheelCombo &&
               name != DpiCombo && name != MediaCombo && name != SystemCombo &&
               name != MacroCombo && name != GunKeyCombo && name != CombinationCombo) {
        // Combos that are not listed change nothing.
        return;
    }
    Apply(state);
}

void CKeySetControlUI::OnEditCommitted(std::string_view name) {
    using namespace KeySetName;
    const std::array<std::string_view, 9> numberEdits = {SwingCount,   SwingDelay, SwingSpeed,
                                                         WheelCount,   WheelDelay, WheelSpeed,
                                                         FireInterval, FireCount,  MacroCountEdit};
    // Only these number edits apply when they lose the focus; the key edit is changed by capture
    // instead.
    if (std::find(numberEdits.begin(), numberEdits.end(), name) == numberEdits.end()) return;
    KeyEditorState state = ReadState();
    Apply(state);
}

void CKeySetControlUI::OnModifierChosen(int option) {
    if (option < 0 || option >= kModifierOptionCount) return;
    // The option is selected before reading, so the state holds it alone.
    SelectModifier(option);
    KeyEditorState state = ReadState();
    Apply(state);
}

void CKeySetControlUI::OnClick(std::string_view name, IPanelHost* host) {
    using namespace KeySetName;
    if (name == ApplyButton) {
        KeyEditorState state = ReadState();
        Apply(state);
    } else if (name == DefaultButton) {
        ShowDefault();
        // The defaults are only shown, so the buttons enable to let the user apply or cancel.
        SetButtonsEnabled(true);
    } else if (name == CancelButton) {
        const std::optional<KeyRecord> stored =
            m_device != nullptr ? m_device->SelectedKeyRecord() : std::nullopt;
        // Cancel shows the record stored in the model again, or the kept one when the model has no
        // selected key.
        if (stored)
            ShowRecord(*stored);
        else
            ShowCurrent();
        SetButtonsEnabled(false);
    } else if (name == DeviceSaveButton) {
        if (m_device != nullptr) SaveKeysToDevice(*m_device, host);
        // After saving nothing is pending, so the buttons are disabled.
        SetButtonsEnabled(false);
    }
}

void CKeySetControlUI::OnCapturedKey(const PanelRoute& route) {
    // Other capture routes, or routes with no key, are ignored.
    if (route.name != KeySetName::KeyCaptureMessage || route.key == nullptr) return;
    KeyEditorState state = ReadState();
    // A key release or a key outside the keyboard table changes nothing.
    if (!CaptureKey(state, m_record, *route.key)) return;
    // Writes the captured key before Apply builds from the same state.
    WriteState(state);
    Apply(state);
    // A key (not a modifier alone) completes the capture: the focus moves on, which ends
    // the capture, so that keyboard users can go on with Tab.
    if (!state.keyName.empty() && GetManager() != nullptr) GetManager()->MoveFocus();
}
