#pragma once
// CKeySetControlUI: the key assignment panel of the mouse and keyboard pages. It edits what
// the key selected on the page does: a function combo picks one of the editor's pages,
// whose controls make the assignment (KeyAssignmentRules.h). Each change is stored in the
// device model at once; the panel's save button writes keys and macros to the device.
// The page builds it from the skin, then calls Attach, SetKind and SetMacroNames, and
// later ShowSelectedKey and RefreshMacroNames when its model says so. The main window
// routes the notifications of the panel's controls to it (PanelKind::KeyAssignment).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/KeyRecord.h"
#include "panels/PanelRoute.h"
#include "panels/keyset/KeyAssignmentRules.h"
#include "ui/UIContainer.h"

class CComboUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;
class CTavrinUSBDevice;

// The panel's control names.
namespace KeySetName {
inline constexpr std::string_view Editor = "keyset_layout";
inline constexpr std::string_view Hint = "keyset_hint_label";
inline constexpr std::string_view FunctionCombo = "keyset_function_combo";
inline constexpr std::string_view FunctionTabs = "function_switch_tablayout";
inline constexpr std::string_view MouseButtonCombo = "keyset_mousekey_combo";
inline constexpr std::string_view SwingCombo = "keyset_mouseswing_combo";
inline constexpr std::string_view SwingCount = "keyset_mouseswing_num_edit";
inline constexpr std::string_view SwingDelay = "keyset_mouseswing_delay_edit";
inline constexpr std::string_view SwingSpeed = "keyset_mouseswing_speed_edit";
inline constexpr std::string_view WheelCombo = "keyset_mousewheel_combo";
inline constexpr std::string_view WheelCount = "keyset_mousewheel_num_edit";
inline constexpr std::string_view WheelDelay = "keyset_mousewheel_delay_edit";
inline constexpr std::string_view WheelSpeed = "keyset_mousewheel_speed_edit";
inline constexpr std::string_view DpiCombo = "keyset_mousedpi_combo";
inline constexpr std::string_view FireInterval = "keyset_mousefire_interval_edit";
inline constexpr std::string_view FireCount = "keyset_mousefire_num_edit";
inline constexpr std::string_view KeyEdit = "keyset_keyboard_text_edit";
inline constexpr std::string_view ModifierOption = "key_ComBox_check_";  // + 0..4
inline constexpr std::string_view MediaCombo = "keyset_media_combo";
inline constexpr std::string_view SystemCombo = "keyset_system_combo";
inline constexpr std::string_view MacroCombo = "keyset_macro_combo";
inline constexpr std::string_view MacroRepeatCombo = "keyset_macro_over_combo";
inline constexpr std::string_view MacroCountLayout = "keyset_macro_cycle_layout";
inline constexpr std::string_view MacroCountEdit = "keyset_macro_cycle_edit";
inline constexpr std::string_view GunKeyCombo = "keyset_gunkey_combo";
inline constexpr std::string_view CombinationCombo = "keyset_combokey_combo";
inline constexpr std::string_view ApplyButton = "key_butt_keysave";
inline constexpr std::string_view DefaultButton = "key_butt_keydefalut";
inline constexpr std::string_view CancelButton = "key_butt_keycancel";
inline constexpr std::string_view DeviceSaveButton = "key_butt_prosave";
// The name of the captured-key routes while the key edit has the focus.
inline constexpr std::string_view KeyCaptureMessage = "WM_HOOK_KEY_SINGLEKEY_MSG";
}  // namespace KeySetName

// The language text of `key`; empty when the language files lack it, so that a key is
// never shown. The panel's Translate.
std::string LanguageText(std::string_view key);
// The tooltip of a key that does `assignment`, in the current language; nothing when the
// key keeps the tooltip it has.
std::optional<std::string> KeyToolTip(const KeyAssignment& assignment,
                                      std::span<const std::string> macroNames);

class CKeySetControlUI : public CVerticalLayoutUI, public IRoutedPanel {
public:
    std::string_view GetClass() const override;
    void DoInit() override;
    // The key edit shows its key's name in the new language.
    void ReloadText() override;

    // ---- What the page calls ----

    // The model whose selected key the panel edits; binds the controls. The model
    // outlives the panel (the page owns both).
    void Attach(CTavrinUSBDevice& device);
    // Finds the panel's controls by name; missing ones stay null.
    void BindControls();
    // The keyboard has no DPI actions and no gun keys: their functions are hidden.
    void SetKind(int kindCode);
    // The macro combo lists these names, nothing selected.
    void SetMacroNames(std::span<const std::string> names);
    void AddMacroName(std::string_view name);
    // An index outside the list, or an empty name, does nothing.
    void RemoveMacroName(int index);
    void RenameMacro(int index, std::string_view name);
    // The model's macro names changed: the combo lists them again, keeping the macro of
    // the shown record selected.
    void RefreshMacroNames();
    // The model selected a key: the editor shows its record, nothing changed yet.
    void ShowSelectedKey();

    // ---- The editor ----

    // Keeps `record` and shows its current assignment.
    void ShowRecord(const KeyRecord& record);
    void ShowDefault();
    void ShowCurrent();
    // The assignment the controls make; it becomes the kept current assignment and is
    // returned with the default one.
    KeyRecord BuildAssignment();
    // Selects modifier option `option` (0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win) alone;
    // an option the panel lacks does nothing.
    void SelectModifier(int option);
    int SelectedModifier() const;  // the first selected option; -1 when none
    // The captured key becomes the kept current assignment.
    void SetCapturedKey(const KeyAssignment& assignment);
    // The apply, cancel and save-to-device buttons: enabled while a change is not saved.
    void SetButtonsEnabled(bool enabled);
    void ShowEditor(bool shown);
    const KeyRecord& Record() const { return m_record; }

    bool ServesPanel(PanelKind kind) const override { return kind == PanelKind::KeyAssignment; }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

private:
    struct RepeatControls {
        CComboUI* direction = nullptr;
        CEditUI* count = nullptr;
        CEditUI* delay = nullptr;
        CEditUI* speed = nullptr;
    };

    template <class T>
    T* Find(std::string_view name);
    RepeatControls FindRepeat(std::string_view direction, std::string_view count,
                              std::string_view delay, std::string_view speed);
    // Modifier options get a group of this panel alone: another device page's panel in
    // the same window must not clear them.
    void GroupModifierOptions();

    KeyEditorState ReadState() const;
    int SelectedCategory() const;
    void WriteState(const KeyEditorState& state);
    void WriteKeyName(const std::string& nameKey);
    void Show(KeyAssignment shown);
    // Selects the function item of `category` and its page; no item hides the editor.
    void ShowCategory(int category);
    void ShowFunctionPage(int category);
    // Builds, stores the record in the model and marks the panel changed.
    void Apply(KeyEditorState& state);
    void SelectMacroOfRecord();

    void OnItemSelect(std::string_view name);
    void OnEditCommitted(std::string_view name);
    void OnModifierChosen(int option);
    void OnClick(std::string_view name, IPanelHost* host);
    void OnCapturedKey(const PanelRoute& route);

    CTavrinUSBDevice* m_device = nullptr;  // the page's model
    KeyRecord m_record;
    std::string m_keyName;  // language key of the name in the key edit
    bool m_bound = false;

    // Controls of the panel; they belong to the UI tree.
    CControlUI* m_editor = nullptr;
    CControlUI* m_hint = nullptr;
    CComboUI* m_function = nullptr;
    CTabLayoutUI* m_pages = nullptr;
    CComboUI* m_mouseButton = nullptr;
    RepeatControls m_swing;
    RepeatControls m_wheel;
    CComboUI* m_dpi = nullptr;
    CEditUI* m_fireInterval = nullptr;
    CEditUI* m_fireCount = nullptr;
    CEditUI* m_keyEdit = nullptr;
    std::array<COptionUI*, kModifierOptionCount> m_modifiers{};
    CComboUI* m_media = nullptr;
    CComboUI* m_system = nullptr;
    CComboUI* m_macro = nullptr;
    CComboUI* m_macroRepeat = nullptr;
    CControlUI* m_macroCountLayout = nullptr;
    CEditUI* m_macroCount = nullptr;
    CComboUI* m_gunKey = nullptr;
    CComboUI* m_combination = nullptr;
    std::array<CControlUI*, 3> m_changeButtons{};  // apply, cancel, save to device
};
