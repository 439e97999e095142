/*
 * Maps a notification type and a sender name to what the main window does with it: a route, the
 * panel that takes it and a number. kRoutes holds the pairings. FindRoute walks kRoutes and
 * returns the first row whose type matches exactly and whose name matches: whole for Plain rows,
 * or as a prefix followed by a number for Numbered rows, ignoring case unless the row says Exact.
 * Notify and OnMenuCommand look routes up here, and Dispatch acts on the hit, so a new control
 * needs a new row, and row order settles any overlap. A hit's row pointer points into the static
 * table and stays valid for the whole run.
 */
#include "app/MainWndRouting.h"

#include <algorithm>
#include <cctype>

#include "pages/mouse/MousePageUI.h"
#include "panels/dpi/DpiPointerPanel.h"

namespace {

using enum Route;
using enum PanelKind;
constexpr NameForm P = NameForm::Plain;
constexpr NameForm N = NameForm::Numbered;
constexpr NameCase I = NameCase::Ignore;
constexpr NameCase X = NameCase::Exact;
// Such rows still need a value in the field. Dispatch reads hit.row->panel only for Panel,
// FunctionTab and KeyEditLostFocus routes.
constexpr PanelKind kNoPanel = DevicePage;  // unused by rows that name no panel

// Rows in the order of the window's notification tables.
constexpr RouteRow kRoutes[] = {
    // ---- click ----
    {"click", "net_btn", P, I, OpenHomePage, kNoPanel, -1},
    {"click", "closebtn", P, I, CloseToTray, kNoPanel, -1},
    {"click", "nodevice_ok_btn", P, I, HideWindow, kNoPanel, -1},
    {"click", "control_light_status", P, I, ToggleLightControl, kNoPanel, -1},
    {"click", "minbtn", P, I, Minimize, kNoPanel, -1},
    {"click", "maxbtn", P, I, Maximize, kNoPanel, -1},
    {"click", "restorebtn", P, I, Restore, kNoPanel, -1},
    {"click", "skinbtn", P, I, OpenSkinWindow, kNoPanel, -1},
    {"click", "setbtn", P, I, OpenSettings, kNoPanel, -1},
    {"click", "gamemodebtn", P, I, Nothing, kNoPanel, -1},
    {"click", "cloudbtn", P, I, Nothing, kNoPanel, -1},
    {"click", "smarteyesbtn", P, I, Nothing, kNoPanel, -1},
    {"click", "key_", N, I, KeyClick, kNoPanel, -1},
    {"click", "color_option_", N, I, Panel, Lighting, -1},
    {"click", "windowdeviceset_", N, I, OpenDesktopSettings, kNoPanel, -1},
    {"click", "default_btn", P, I, RestoreDefaults, kNoPanel, -1},
    {"click", "reset_repeat_btn", P, I, Panel, KeyboardSystem, -1},
    {"click", "device_add_btn", P, I, Panel, Profile, -1},
    {"click", "device_sub_btn", P, I, Panel, Profile, -1},
    {"click", "device_export_btn", P, I, Panel, Profile, -1},
    {"click", "device_import_btn", P, I, Panel, Profile, -1},
    {"click", "device_copy_btn", P, I, Panel, Profile, -1},
    {"click", "device_reset_btn", P, I, Panel, Profile, -1},
    {"click", "device_profile_edit_save_btn", P, I, Panel, Profile, -1},
    {"click", "profile_fun_spread_btn", P, X, Panel, Profile, -1},
    {"click", "key_butt_keysave", P, I, Panel, KeyAssignment, -1},
    {"click", "key_butt_keydefalut", P, I, Panel, KeyAssignment, -1},
    {"click", "key_butt_keycancel", P, I, Panel, KeyAssignment, -1},
    {"click", "key_butt_prosave", P, I, Panel, KeyAssignment, -1},
    {"click", "macro_btn_starredio", P, I, Panel, Macro, -1},
    {"click", "macro_btn_stopredio", P, I, Panel, Macro, -1},
    {"click", "macro_btn_name_add", P, I, Panel, Macro, -1},
    {"click", "macro_btn_name_sub", P, I, Panel, Macro, -1},
    {"click", "macro_btn_name_edit", P, I, Panel, Macro, -1},
    {"click", "macro_btn_save", P, I, Panel, Macro, -1},
    {"click", "macro_btn_cancel", P, I, Panel, Macro, -1},
    {"click", "macro_btn_export", P, I, Panel, Macro, -1},
    {"click", "macro_btn_import", P, I, Panel, Macro, -1},
    {"click", "macro_btn_up", P, I, Panel, Macro, -1},
    {"click", "macro_btn_down", P, I, Panel, Macro, -1},
    {"click", "macro_btn_uptop", P, I, Panel, Macro, -1},
    {"click", "macro_btn_downbottom", P, I, Panel, Macro, -1},
    {"click", "macro_btn_delete", P, I, Panel, Macro, -1},
    {"click", "macro_btn_deleteall", P, I, Panel, Macro, -1},
    {"click", "macro_inset_moveleftkey_btn", P, X, Panel, Macro, -1},
    {"click", "macro_inset_moverightkey_btn", P, X, Panel, Macro, -1},
    {"click", "macro_inset_moveupkey_btn", P, X, Panel, Macro, -1},
    {"click", "macro_inset_movedownkey_btn", P, X, Panel, Macro, -1},
    {"click", "macro_btn_menu", P, I, OpenMacroActionMenu, kNoPanel, -1},
    {"click", "shootdate_save_btn", P, I, Panel, Shoot, -1},
    {"click", "shootdate_reset_btn", P, I, Panel, Shoot, -1},
    {"click", "shootdate_import_btn", P, I, Panel, Shoot, -1},
    {"click", "shootdate_export_btn", P, I, Panel, Shoot, -1},
    {"click", "bullet_selected_prev", P, I, Panel, Shoot, -1},
    {"click", "bullet_selected_next", P, I, Panel, Shoot, -1},
    {"click", "custom_bright_color_btn", P, I, Panel, Lighting, -1},
    {"click", "custom_off_color_btn", P, I, Panel, Lighting, -1},
    {"click", "deng_same_mode", P, I, Panel, Lighting, -1},
    {"click", "hs_EQ_btn_save", P, I, Panel, HeadsetEq, -1},
    {"click", "hs_EQ_btn_delete", P, I, Panel, HeadsetEq, -1},
    {"click", "device_select_prev", P, I, SelectPrevious, kNoPanel, -1},
    {"click", "device_select_next", P, I, SelectNext, kNoPanel, -1},

    // ---- selectchanged ----
    {"selectchanged", DpiPanelName::StageCheck, N, I, Panel, DpiPointer, -1},
    {"selectchanged", DpiPanelName::PollingOption, N, I, Panel, DpiPointer, -1},
    {"selectchanged", DpiPanelName::PointerPrecision, P, I, Panel, DpiPointer, -1},
    {"selectchanged", DpiPanelName::ScrollPage, P, I, Panel, DpiPointer, -1},
    {"selectchanged", "repeat_delay_check_", N, I, Panel, KeyboardSystem, -1},
    {"selectchanged", "winlockflag_option", P, I, Panel, KeyboardSystem, -1},
    {"selectchanged", "wflag_option", P, I, Panel, KeyboardSystem, -1},
    {"selectchanged", "6flag_option", P, I, Panel, KeyboardSystem, -1},
    {"selectchanged", MousePageName::PictureTab, N, I, Panel, DevicePage, -1},
    {"selectchanged", "shoot_gun_op_", N, I, Panel, Shoot, -1},
    {"selectchanged", "bullet_op_", N, I, Panel, Shoot, -1},
    {"selectchanged", "bullet_x_check", P, I, Panel, Shoot, -1},
    {"selectchanged", "bullet_y_check", P, I, Panel, Shoot, -1},
    {"selectchanged", "magic_option_", N, I, Panel, HeadsetAudio, -1},
    {"selectchanged", "6533_eq_option_", N, I, Panel, HeadsetAudio, -1},
    {"selectchanged", "magic_enable_option", P, I, Panel, HeadsetAudio, -1},
    {"selectchanged", "6533_MicIn_option", P, I, Panel, HeadsetAudio, -1},
    {"selectchanged", "6533_MicMoniter_option", P, I, Panel, HeadsetAudio, -1},
    {"selectchanged", "key_ComBox_check_", N, I, Panel, KeyAssignment, -1},
    {"selectchanged", "deng_FXL_check", P, I, Panel, Lighting, 1},
    {"selectchanged", "deng_FXR_check", P, I, Panel, Lighting, 0},
    {"selectchanged", "deng_7color_check", P, I, Panel, Lighting, -1},
    {"selectchanged", "device_select", P, I, DeviceSelectChanged, kNoPanel, -1},
    {"selectchanged", "synchro_device_select", P, I, Nothing, kNoPanel, -1},
    {"selectchanged", "deng_Op_tab", P, I, FunctionTab, Profile, 1},
    {"selectchanged", "key_Op_tab", P, I, FunctionTab, Profile, 2},
    {"selectchanged", "macro_Op_tab", P, I, FunctionTab, Profile, 3},
    {"selectchanged", "system_Op_tab", P, I, FunctionTab, Profile, 4},
    {"selectchanged", "cursor_Op_tab", P, I, FunctionTab, Profile, 5},
    {"selectchanged", "6533_voice_Op_tab", P, I, FunctionTab, Profile, 6},
    {"selectchanged", "magic_Op_tab", P, I, FunctionTab, Profile, 7},
    {"selectchanged", "Virtual7.1_Op_tab", P, I, FunctionTab, Profile, 8},

    // ---- valuechanged ----
    {"valuechanged", DpiPanelName::StageSlider, N, I, Panel, DpiPointer, -1},
    {"valuechanged", DpiPanelName::PointerSpeed, P, I, Panel, DpiPointer, -1},
    {"valuechanged", DpiPanelName::ScrollLines, P, I, Panel, DpiPointer, -1},
    {"valuechanged", DpiPanelName::DoubleClick, P, I, Panel, DpiPointer, -1},
    {"valuechanged", "repeat_rate_slider", P, I, Panel, KeyboardSystem, -1},
    {"valuechanged", "deng_light_slider", P, I, Panel, Lighting, -1},
    {"valuechanged", "deng_speed_slider", P, I, Panel, Lighting, -1},
    {"valuechanged", "6533_eq_hz_slider_", N, I, Panel, HeadsetAudio, -1},
    {"valuechanged", "6533_MicIn_slider", P, I, Panel, HeadsetAudio, -1},
    {"valuechanged", "6533_MicMoniter_slider", P, I, Panel, HeadsetAudio, -1},

    // ---- movevaluechanged: the live DPI display ----
    {"movevaluechanged", DpiPanelName::RawSlider, N, I, RawDpiPair, kNoPanel, -1},
    {"movevaluechanged", DpiPanelName::StageSlider, N, I, Panel, DpiPointer, -1},

    // ---- itemselect ----
    {"itemselect", "device_profile_combo", P, I, RestartProfileTimer, kNoPanel, -1},
    {"itemselect", "light_combo_modeSelect", P, I, Panel, Lighting, -1},
    {"itemselect", "light_combo_custommodeSelect", P, I, Panel, Lighting, -1},
    {"itemselect", "macro_name_list", P, I, Panel, Macro, -1},
    {"itemselect", "custom_eq_name_combo", P, I, Panel, HeadsetEq, -1},
    {"itemselect", "keyset_function_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_macro_over_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_mousekey_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_mouseswing_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_mousewheel_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_mousedpi_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_media_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_system_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_macro_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_gunkey_combo", P, I, Panel, KeyAssignment, -1},
    {"itemselect", "keyset_combokey_combo", P, I, Panel, KeyAssignment, -1},

    // ---- killfocus ----
    {"killfocus", DpiPanelName::RawEdit, N, I, RawDpiPair, kNoPanel, -1},
    {"killfocus", DpiPanelName::StageEdit, N, I, Panel, DpiPointer, -1},
    {"killfocus", "deng_edit_R", P, I, Panel, Lighting, -1},
    {"killfocus", "deng_edit_G", P, I, Panel, Lighting, -1},
    {"killfocus", "deng_edit_B", P, I, Panel, Lighting, -1},
    {"killfocus", "keyset_keyboard_text_edit", P, I, KeyEditLostFocus, KeyAssignment, -1},
    {"killfocus", "bullet_x_eidt", P, I, Panel, Shoot, -1},
    {"killfocus", "bullet_y_eidt", P, I, Panel, Shoot, -1},
    {"killfocus", "bullet_delay_eidt", P, I, Panel, Shoot, -1},
    {"killfocus", "macro_delay", P, I, Panel, Macro, -1},
    {"killfocus", "keyset_mouseswing_num_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mouseswing_delay_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mouseswing_speed_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mousewheel_num_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mousewheel_delay_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mousewheel_speed_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mousefire_interval_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_mousefire_num_edit", P, I, Panel, KeyAssignment, -1},
    {"killfocus", "keyset_macro_cycle_edit", P, I, Panel, KeyAssignment, -1},

    // ---- the rest ----
    {"colorchanged", "deng_Color_Pallet", P, I, Panel, Lighting, -1},
    {"click_select_end", "device_key_light", P, I, Panel, DevicePage, -1},
    {"click_select_end", "mouse_device_key_light", P, I, Panel, DevicePage, -1},
    {"itemactivate", "macro_action", P, I, OpenMacroActionMenu, kNoPanel, -1},
    {"menu", "macro_action", P, I, OpenMacroActionMenu, kNoPanel, -1},  // right click on a step
    {"setfocus", "keyset_keyboard_text_edit", P, I, KeyEditFocused, kNoPanel, -1},

    // ---- menu commands ----
    {kMenuCommandType, "exit", P, I, Exit, kNoPanel, -1},
    {kMenuCommandType, "about_menu", P, I, OpenAbout, kNoPanel, -1},
    {kMenuCommandType, "setwnd_menu", P, I, OpenSettingsCentred, kNoPanel, -1},
    {kMenuCommandType, "redio_previous_record_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "redio_previous_constant_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "redio_previous_ignore_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "redio_later_record_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "redio_later_constant_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "redio_later_ignore_time", P, I, Panel, Macro, -1},
    {kMenuCommandType, "macro_action_edit", P, I, Panel, Macro, -1},
    {kMenuCommandType, "left_down", P, I, Panel, Macro, -1},
    {kMenuCommandType, "left_up", P, I, Panel, Macro, -1},
    {kMenuCommandType, "left_click", P, I, Panel, Macro, -1},
    {kMenuCommandType, "middle_down", P, I, Panel, Macro, -1},
    {kMenuCommandType, "middle_up", P, I, Panel, Macro, -1},
    {kMenuCommandType, "middle_click", P, I, Panel, Macro, -1},
    {kMenuCommandType, "right_down", P, I, Panel, Macro, -1},
    {kMenuCommandType, "right_up", P, I, Panel, Macro, -1},
    {kMenuCommandType, "right_click", P, I, Panel, Macro, -1},
    {kMenuCommandType, "forward_down", P, I, Panel, Macro, -1},
    {kMenuCommandType, "forward_up", P, I, Panel, Macro, -1},
    {kMenuCommandType, "forward_click", P, I, Panel, Macro, -1},
    {kMenuCommandType, "back_down", P, I, Panel, Macro, -1},
    {kMenuCommandType, "back_up", P, I, Panel, Macro, -1},
    {kMenuCommandType, "back_click", P, I, Panel, Macro, -1},
};

// Exact rows compare byte for byte, so "Macro_Inset_MoveLeftKey_Btn" misses its row, while
// "MACRO_BTN_SAVE" still hits the row for macro_btn_save.
bool NameMatches(const RouteRow& row, std::string_view name) {
    return row.nameCase == NameCase::Exact ? row.name == name : EqualsNoCase(row.name, name);
}

}  // namespace

// Equal only for the same length and the same letters, ignoring case; two empty names are equal.
// Each char goes through unsigned char first, because tolower takes an int that must fit an
// unsigned char or be EOF, and a negative char would not.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Exposes the whole table read-only; the array has static storage, so neither the span nor
// pointers to its rows can dangle.
std::span<const RouteRow> RouteTable() {
    return kRoutes;
}

// Walks kRoutes from the top and stops at the first hit, so among rows that could both take a
// name, the earlier one decides. The type must match exactly, including case, before the name is
// looked at.
std::optional<RouteHit> FindRoute(std::string_view type, std::string_view name) {
    // The name is split once, before the walk, and the same result is reused for every numbered
    // row.
    const NumberedName numbered = SplitNumberedName(name);
    for (const RouteRow& row : kRoutes) {
        // The type keeps equal names apart: StageSlider has a valuechanged row and a
        // movevaluechanged row, both to the DPI panel. RawSlider reaches RawDpiPair on
        // movevaluechanged, and RawEdit reaches it on killfocus.
        if (row.type != type) continue;
        // A Plain row hits with its own argument as the number: -1 for most rows, 1 to 8 on the
        // function tabs, and 1 or 0 on deng_FXL_check and deng_FXR_check.
        if (row.form == NameForm::Plain && NameMatches(row, name))
            return RouteHit{&row, row.argument};
        // A Numbered row needs a number of 0 or more, so a name without one can only hit Plain
        // rows. If "windowdeviceset_1" splits into prefix "windowdeviceset_" and 1, that click row
        // hits with 1, and OpenDesktopSettings opens the mouse page.
        if (row.form == NameForm::Numbered && numbered.number >= 0 &&
            NameMatches(row, numbered.prefix))
            return RouteHit{&row, numbered.number};
    }
    // With no hit the callers do nothing. Notify never looks up itemactivate or setfocus, so their
    // rows serve lookups made from the window's message map.
    return std::nullopt;
}
