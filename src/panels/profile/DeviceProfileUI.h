#pragma once
// CDeviceProfileUI: the profile strip of a device page. The combo lists the profiles of the
// device kind's profile list, the name edit renames the selected one, and the profile
// menu adds, deletes, copies, imports, exports and resets profiles. A profile chosen in
// the combo becomes the device's profile when the main window's apply timer fires, so
// that a quick run through the combo writes the device once.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "panels/PanelRoute.h"
#include "profile/ProfileList.h"
#include "ui/UIContainer.h"

class CComboUI;
class CEditUI;
class COptionUI;
class CTavrinUSBDevice;

namespace ProfilePanelName {
inline constexpr std::string_view Combo = "device_profile_combo";
inline constexpr std::string_view NameEdit = "device_profile_name_edit";
inline constexpr std::string_view Menu = "profile_menu_layout";
inline constexpr std::string_view MenuButton = "profile_fun_spread_btn";
inline constexpr std::string_view Add = "device_add_btn";
inline constexpr std::string_view Delete = "device_sub_btn";
inline constexpr std::string_view Copy = "device_copy_btn";
inline constexpr std::string_view Import = "device_import_btn";
inline constexpr std::string_view Export = "device_export_btn";
inline constexpr std::string_view Reset = "device_reset_btn";
inline constexpr std::string_view Rename = "device_profile_edit_save_btn";
}  // namespace ProfilePanelName

// The function tabs of a device page by tab number 1 to 8; the page holds them.
inline constexpr std::array<std::string_view, 8> kFunctionTabNames = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab",
};

inline constexpr std::string_view kProfileFileFilter = "Profile Files(*.json)";

class CDeviceProfileUI : public CHorizontalLayoutUI, public IRoutedPanel {
public:
    CDeviceProfileUI();
    ~CDeviceProfileUI() override;
    std::string_view GetClass() const override;

    // Shows the profile list of `device`'s kind (made anew when missing), selects the
    // stored profile and makes it the device's profile text, and hides the function tabs
    // the kind does not have. The device is the page's model and outlives the panel's use
    // of it. Call once the panel's layout is built.
    void Attach(CTavrinUSBDevice& device);

    // Selects entry `index` in the combo without a notification, stores it as the
    // selection and shows its name in the edit. Nothing for an index outside the list.
    void SelectProfile(int index);
    int GetCurrentIndex() const;  // -1 without a selection
    const std::string& GetSelectedUUID() const;
    std::string GetNameEditText() const;
    void SetNameEditText(std::string_view text);
    int GetProfileCount() const;

    // The operations; each keeps the combo and the list file alike. Apart from delete,
    // which makes the profile before it current, the device keeps its profile.
    bool AddProfile();
    bool DeleteProfile();
    bool CopyProfile();
    bool ImportProfile(const std::string& path);
    bool ExportProfile(const std::string& path) const;
    bool ResetProfile();
    ProfileRename RenameProfile(const std::string& name);

    // Makes the combo's profile the device's and writes it to the device in the kind's
    // order; what the macro download reports is told through `host`.
    void ApplySelectedProfile(IPanelHost* host);

    // Only the tab of `number` (1 to 8) is selected, without notifications.
    void SelectTab(int number);
    void ShowProfileMenu(bool show);
    bool IsProfileMenuVisible() const;

    bool ServesPanel(PanelKind kind) const override { return kind == PanelKind::Profile; }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

private:
    struct Controls;
    using Command = void (CDeviceProfileUI::*)(IPanelHost* host);
    struct CommandRow {
        std::string_view name;
        Command command;
    };
    static const CommandRow kClickCommands[];

    void Bind();
    void FillCombo();
    void AddComboEntry(const std::string& name);
    void HideTabsOfKind(int kindCode);
    COptionUI* FindTab(std::string_view name);
    // Applies the device's profile change and tells what the macro download reported.
    void WriteToDevice(bool reset, IPanelHost* host);

    void OnAdd(IPanelHost*) { AddProfile(); }
    void OnDelete(IPanelHost* host);
    void OnCopy(IPanelHost*) { CopyProfile(); }
    void OnImport(IPanelHost* host);
    void OnExport(IPanelHost* host);
    void OnReset(IPanelHost* host);
    void OnRename(IPanelHost* host);
    void OnMenuButton(IPanelHost*) { ShowProfileMenu(!IsProfileMenuVisible()); }

    std::unique_ptr<Controls> m_controls;
    CTavrinUSBDevice* m_device = nullptr;  // the page's model
    std::optional<CProfileList> m_list;
    std::string m_noUUID;
};
