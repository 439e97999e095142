#pragma once
// CShootControlUI: the mouse page's editor of the recoil patterns. The user picks one of
// four guns and one of its 30 bullets and sets the bullet's horizontal and vertical pull
// and its delay; every change goes straight into the gun's shoot file (CShootFiles), and
// the save button sends all four guns to the mouse. The panel keeps no copy of the
// patterns: every show reads the file again. The page builds it from the skin and calls
// Attach; the main window routes the notifications of its controls to it
// (PanelKind::Shoot).
#include <string>
#include <string_view>

#include "panels/PanelRoute.h"
#include "profile/ShootFiles.h"
#include "ui/UIContainer.h"

class CEditUI;
class CLabelUI;
class COptionUI;
class CTavrinMouseDevice;
class CTavrinUSBDevice;

// The panel's control names; the numbered ones take the gun or bullet number, from 0.
namespace ShootPanelName {
inline constexpr std::string_view GunOption = "shoot_gun_op_";
inline constexpr std::string_view BulletOption = "bullet_op_";
inline constexpr std::string_view GunPictures = "shoot_image_display_switch";
inline constexpr std::string_view BulletEditor = "bullet_edit_layout";
inline constexpr std::string_view BulletNumber = "bullet_select_index";
inline constexpr std::string_view PrevBullet = "bullet_selected_prev";
inline constexpr std::string_view NextBullet = "bullet_selected_next";
inline constexpr std::string_view XCheck = "bullet_x_check";  // selected: left
inline constexpr std::string_view YCheck = "bullet_y_check";  // selected: up
inline constexpr std::string_view XEdit = "bullet_x_eidt";
inline constexpr std::string_view YEdit = "bullet_y_eidt";
inline constexpr std::string_view DelayEdit = "bullet_delay_eidt";
inline constexpr std::string_view SaveButton = "shootdate_save_btn";
inline constexpr std::string_view ResetButton = "shootdate_reset_btn";
inline constexpr std::string_view ImportButton = "shootdate_import_btn";
inline constexpr std::string_view ExportButton = "shootdate_export_btn";
}  // namespace ShootPanelName

// The gun files are "ShootData_<n>.Shoot" while exported files are "*.shoot"; the
// dialogs list both, and a saved name without extension gets the last one.
inline constexpr std::string_view kShootFileFilter = "Shoot Files(*.Shoot *.shoot)";

// The decimal number at the start of `text` (optional sign), clamped to [low, high];
// text that does not start with one reads as 0, clamped too. Overlong numbers saturate.
int ReadLeadingNumber(std::string_view text, int low, int high);

class CShootControlUI : public CHorizontalLayoutUI, public IRoutedPanel {
public:
    std::string_view GetClass() const override;

    // ---- What the page calls ----

    // Edits the shoot files of `device`'s profile folder, restores missing ones from
    // the default data folder and shows bullet 1 of gun 1. The device is the page's model
    // and outlives the panel's use of it; the save button sends the patterns to it when it
    // is a mouse. Call once the panel's layout is built.
    void Attach(CTavrinUSBDevice& device);
    // For a panel without a device: the folders of the shoot files, both ending in '/'.
    void SetFolders(std::string profileFolder, std::string defaultDataFolder);
    // Finds the controls and restores missing shoot files.
    void PreparePanel();

    // ---- Selection and display ----

    // Out-of-range numbers select the nearest gun or bullet; nothing wraps around.
    void SelectGun(int gun);
    void SelectBullet(int bullet);
    void PrevBullet() { SelectBullet(m_bullet - 1); }
    void NextBullet() { SelectBullet(m_bullet + 1); }
    void ShowBullet(int gun, int bullet);
    void ShowCurrentBullet() { ShowBullet(m_gun, m_bullet); }
    // Stores what the checks and edits say, clamped to what the device takes.
    void SaveBullet(int gun, int bullet);
    void SaveCurrentBullet() { SaveBullet(m_gun, m_bullet); }
    void ShowXDirection();
    void ShowYDirection();

    // ---- Whole guns ----

    void ResetCurrentGun();
    // False (and nothing changed) when the file is no shoot file or cannot be read.
    bool ImportGun(const std::string& path);
    bool ExportGun(const std::string& path) const;

    int Gun() const { return m_gun; }
    int Bullet() const { return m_bullet; }
    const CShootFiles& Files() const { return m_files; }

    bool ServesPanel(PanelKind kind) const override { return kind == PanelKind::Shoot; }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

private:
    template <class T>
    T* Find(std::string_view name);
    COptionUI* FindNumbered(std::string_view prefix, int n);
    void Bind();
    void OnClick(std::string_view name, IPanelHost* host);
    void OnSelectChanged(std::string_view name, int number);
    void SendToDevice(IPanelHost* host);
    void AskImport(IPanelHost* host);
    void AskExport(IPanelHost* host);

    CTavrinMouseDevice* m_mouse = nullptr;  // the page's model, when a mouse
    CShootFiles m_files{{}, {}};
    int m_gun = 0;
    int m_bullet = -1;

    // Controls of the panel; they belong to the UI tree.
    CTabLayoutUI* m_pictures = nullptr;
    CLabelUI* m_bulletNumber = nullptr;
    COptionUI* m_xCheck = nullptr;
    COptionUI* m_yCheck = nullptr;
    CEditUI* m_xEdit = nullptr;
    CEditUI* m_yEdit = nullptr;
    CEditUI* m_delayEdit = nullptr;
};
