#pragma once
// CMacroControlUI: the macro editor and recorder of a device page. It lists the macros of
// the device kind's macro store and shows the steps of the selected one; steps are
// recorded from the keyboard and mouse through the host's input capture, inserted from
// the step menu, moved, deleted and given delays, and every change is saved to the
// macro's file. The steps live in a CMacroStepList; the step list control shows them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/MacroEvent.h"
#include "panels/PanelRoute.h"
#include "panels/macro/MacroRecorder.h"
#include "ui/UIContainer.h"

class CButtonUI;
class CEditUI;
class CLabelUI;
class CListUI;
class CMacroStore;
class COptionUI;
class CTavrinUSBDevice;

// The controls the panel finds inside itself, and the names it gives its step rows.
// Holding Esc this long ends a recording, without the Esc in the macro.
inline constexpr std::uint32_t kStopHoldMs = 1000;
inline constexpr std::uint32_t kEscapeScanCode = 0x01;

namespace MacroPanelName {
inline constexpr std::string_view NameList = "macro_name_list";
inline constexpr std::string_view StepList = "macro_action_list";
inline constexpr std::string_view StepArea = "macro_action_layout";
inline constexpr std::string_view NameEdit = "macro_edit_macroname";
inline constexpr std::string_view NameTab = "macro_name_tab";
inline constexpr std::string_view StepEditTab = "macro_tab_macroaction_edit";
inline constexpr std::string_view DelayTab = "macro_tab_macrodelay_edit";
inline constexpr std::string_view StartRecord = "macro_btn_starredio";
inline constexpr std::string_view StopRecord = "macro_btn_stopredio";
inline constexpr std::string_view ConstantTime = "macro_check_time";
inline constexpr std::string_view ConstantTimeEdit = "macro_fixed_time_edit";
inline constexpr std::string_view MoveLeftEdit = "mouse_x_left_edit";
inline constexpr std::string_view MoveRightEdit = "mouse_x_right_edit";
inline constexpr std::string_view MoveUpEdit = "mouse_y_up_edit";
inline constexpr std::string_view MoveDownEdit = "mouse_y_down_edit";
inline constexpr std::string_view StepRow = "macro_action";
inline constexpr std::string_view StepDelay = "macro_delay";
// Opens the step menu from the keyboard; the main window routes its click.
inline constexpr std::string_view StepMenuButton = "macro_btn_menu";
}  // namespace MacroPanelName

// The styles of the step rows' labels, from the panel's layout.
namespace MacroPanelStyle {
inline constexpr std::string_view KeyboardName = "macro_label_keyboard_style";
inline constexpr std::string_view MouseName = "macro_label_mouse_style";
inline constexpr std::string_view Text = "macro_label_text_style";
inline constexpr std::string_view Press = "macro_label_down_style";
inline constexpr std::string_view Release = "macro_label_up_style";
}  // namespace MacroPanelStyle

// After a recorded step the step list scrolls once the new row has its place.
inline constexpr unsigned kStepScrollTimer = 4101;
inline constexpr unsigned kStepScrollDelayMs = 50;

// The captured-input message names and what their events do with the step list.
struct CaptureMessageRow {
    std::string_view name;
    bool keyboard;
    StepPlacement placement;
};
inline constexpr std::array<CaptureMessageRow, 8> kCaptureMessages{{
    {"WM_HOOK_KEY_KBMACRO_MSG", true, StepPlacement::Append},
    {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", true, StepPlacement::InsertBefore},
    {"WM_HOOK_KEY_KBMACROLATER_MSG", true, StepPlacement::InsertAfter},
    {"WM_HOOK_KEY_KBMACROSINGLE_MSG", true, StepPlacement::Replace},
    {"WM_HOOK_KEY_MSMACRO_MSG", false, StepPlacement::Append},
    {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", false, StepPlacement::InsertBefore},
    {"WM_HOOK_KEY_MSMACROLATER_MSG", false, StepPlacement::InsertAfter},
    {"WM_HOOK_KEY_MSMACROSINGLE_MSG", false, StepPlacement::Replace},
}};

// A step as the user data of its row: the ".mac" form of one event, on one line.
std::string StepRowData(const MacroEvent& step);

class CMacroControlUI : public CVerticalLayoutUI, public IRoutedPanel {
public:
    CMacroControlUI();
    ~CMacroControlUI() override;
    std::string_view GetClass() const override;

    // Edits the macro store of `device`'s kind and shows its macros. The device is the
    // page's model and outlives the panel's use of it. Call once the panel's layout is
    // built (the page's BuildPanels).
    void Attach(CTavrinUSBDevice& device);
    // The millisecond clock of recordings in real time; the tick count by default.
    void SetClock(MillisecondClock clock);

    bool ServesPanel(PanelKind kind) const override { return kind == PanelKind::Macro; }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

    bool IsRecording() const { return m_steps.IsRecording(); }
    // What the running recording captures for.
    CaptureFor CapturePurpose() const { return m_purpose; }
    const CMacroStepList& Steps() const { return m_steps; }

    void DoEvent(TEventUI& event) override;
    // The step names follow the language too.
    void ReloadText() override;

private:
    struct Controls;
    using Command = void (CMacroControlUI::*)(IPanelHost* host);
    struct CommandRow {
        std::string_view name;
        Command command;
    };
    static const CommandRow kClickCommands[];

    void Bind();
    bool HasLists() const;
    CMacroStore Store() const;
    // The store index of the selected macro; -1 without one.
    int SelectedMacro() const;
    bool HasDevice() const { return m_device != nullptr; }
    bool RunCommand(std::span<const CommandRow> rows, std::string_view name, IPanelHost* host);

    // ---- Macros ----
    void LoadMacroList();
    void AddNameRow(const MacroInfo& info);
    void ShowSelectedMacro();
    void AddMacro(IPanelHost* host);
    void DeleteMacro(IPanelHost* host);
    void RenameMacro(IPanelHost* host);
    void SaveMacro(IPanelHost* host);
    void RevertMacro(IPanelHost* host);
    void ImportMacro(IPanelHost* host);
    void ExportMacro(IPanelHost* host);
    void SelectAndShowMacro(int row);

    // ---- Steps ----
    void MoveUp(IPanelHost* host) { MoveStep(StepMove::Up); }
    void MoveDown(IPanelHost* host) { MoveStep(StepMove::Down); }
    void MoveTop(IPanelHost* host) { MoveStep(StepMove::Top); }
    void MoveBottom(IPanelHost* host) { MoveStep(StepMove::Bottom); }
    void MoveStep(StepMove move);
    void DeleteStep(IPanelHost* host);
    void DeleteAllSteps(IPanelHost* host);
    void InsertMoveLeft(IPanelHost* host) { InsertMove(0, host); }
    void InsertMoveRight(IPanelHost* host) { InsertMove(1, host); }
    void InsertMoveUp(IPanelHost* host) { InsertMove(2, host); }
    void InsertMoveDown(IPanelHost* host) { InsertMove(3, host); }
    void InsertMove(std::size_t direction, IPanelHost* host);
    bool InsertMenuSteps(std::string_view item, IPanelHost* host);
    // The step list takes the delays the user typed, as saving reads them.
    void TakeRowsIntoSteps();
    void SaveSteps();
    void ShowEdits();
    void RebuildRows();
    std::unique_ptr<CControlUI> MakeStepRow(const MacroEvent& step) const;
    void ShowStepInRow(CControlUI& row, const MacroEvent& step) const;
    void ApplyStyle(CControlUI& control, std::string_view style) const;
    // A label of the step row in `style`; a width of 0 takes what is left.
    CLabelUI& AddLabel(CContainerUI& row, std::string_view style, int width) const;
    std::unique_ptr<CControlUI> MakeDelayEdit(int delay) const;
    void ShowConstantDelay();
    void ScrollToNewStep();

    // ---- Recording ----
    void StartRecording(IPanelHost* host) { StartFromButton(CaptureFor::MacroAppend, host); }
    void StartFromButton(CaptureFor purpose, IPanelHost* host);
    bool StartFromMenu(std::string_view item, IPanelHost* host);
    void Start(DelayMode mode, CaptureFor purpose, IPanelHost* host);
    void StopRecording(IPanelHost* host);
    // The recording's controls return; the capture is the caller's.
    void EndRecording();
    void ShowRecording(bool recording);
    void OnCaptured(const PanelRoute& route);
    // Esc held down for kStopHoldMs ends the recording without the Esc in the macro:
    // the keyboard's way to the stop button, which a recording keeps every key from.
    // True when it ended the recording.
    bool StopsOnHeldEscape(const CapturedKey& key, IPanelHost* host);
    bool PointerOverStopButton() const;
    int ReadConstantDelay();

    std::unique_ptr<Controls> m_controls;
    CTavrinUSBDevice* m_device = nullptr;  // the page's model
    std::string m_folder;
    std::string m_listFile;
    MillisecondClock m_clock;
    CMacroStepList m_steps;
    CaptureFor m_purpose = CaptureFor::MacroAppend;
    // The steps as they were before Esc went down, while it is held.
    struct EscapeHold {
        std::uint32_t since = 0;
        std::vector<MacroEvent> steps;
        int selected = -1;
    };
    std::optional<EscapeHold> m_escapeHold;
};
