#pragma once
// CLightControlUI: the lighting panel of a device page. It shows the device's light
// record (mode, custom mode, brightness, speed, direction, multicolour and colour),
// enables the areas the chosen mode uses, and turns every change into the model's
// lighting: SetLightInfo, SaveProfile, ApplyLightInfo and WriteStateRecord. The
// same-mode button asks the host to give every device the same lighting. The page
// builds it from the skin and calls Attach; the main window routes the notifications of
// its controls to it (PanelKind::Lighting).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/LightRecord.h"
#include "panels/PanelRoute.h"
#include "ui/UIContainer.h"

class CColorPaletteUI;
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
class CTavrinUSBDevice;

namespace LightPanelName {
inline constexpr std::string_view ModeCombo = "light_combo_modeSelect";
inline constexpr std::string_view CustomCombo = "light_combo_custommodeSelect";
inline constexpr std::string_view BrightnessSlider = "deng_light_slider";
inline constexpr std::string_view SpeedSlider = "deng_speed_slider";
inline constexpr std::string_view RedEdit = "deng_edit_R";
inline constexpr std::string_view GreenEdit = "deng_edit_G";
inline constexpr std::string_view BlueEdit = "deng_edit_B";
inline constexpr std::string_view Palette = "deng_Color_Pallet";
inline constexpr std::string_view ColourButton = "deng_colordp_btn";
inline constexpr std::string_view Swatch = "color_option_";  // + swatch number
inline constexpr std::string_view Multicolour = "deng_7color_check";
inline constexpr std::string_view DirectionLeft = "deng_FXL_check";   // direction 1
inline constexpr std::string_view DirectionRight = "deng_FXR_check";  // direction 0
inline constexpr std::string_view SameMode = "deng_same_mode";
inline constexpr std::string_view EffectArea = "lighteffect_layout";
inline constexpr std::string_view ColourArea = "deng_color_layout";
inline constexpr std::string_view PaletteArea = "colorpallet_layout";
inline constexpr std::string_view BrightnessArea = "deng_light_layout";
inline constexpr std::string_view SpeedArea = "deng_speed_layout";
inline constexpr std::string_view DirectionArea = "deng_fx_layout";
inline constexpr std::string_view CustomArea = "lightcustom_layout";
inline constexpr std::string_view CustomModeArea = "light_custom_mode_layout";
}  // namespace LightPanelName

// The mouse's brightness and speed levels run 0..4.
inline constexpr int kMouseLightLevelMax = 4;
// Same mode is offered from this many visible selector entries on.
inline constexpr int kSameModeEntryCount = 2;

enum class ColourComponent { Red, Green, Blue };

// The shown name of a built-in effect: the language text of "light_mode_" + the data
// file's name (blanks and hyphens as '_'), else that name as it is.
std::string BuiltInModeText(std::string_view name);

class CLightControlUI : public CHorizontalLayoutUI, public IRoutedPanel {
public:
    std::string_view GetClass() const override;
    void DoInit() override;

    // ---- What the page calls ----

    // The model whose lighting the panel shows and changes; it outlives the panel (the
    // page owns both). Binds the controls, fills the mode lists and shows the record.
    void Attach(CTavrinUSBDevice& device);
    // The model's record or name lists changed: show them again.
    void Refresh();

    // ---- Showing and reading the controls; missing controls do nothing ----

    void SetKind(int kindCode) { m_kind = kindCode; }
    // One mode item per name; a hidden mode keeps its item, so item i is mode i.
    void InitModes(std::span<const std::string> names, std::span<const int> visible,
                   int brightnessMax, int speedMax);
    void InitCustomModes(std::span<const std::string> names);
    // Every control from the record, without notifications, then the mode's layout.
    void ShowLightInfo(const LightRecord& record);
    void ShowMode(int mode);
    int GetMode() const;  // -1 without a selection or the control
    void ShowCustomMode(int index);
    int GetCustomMode() const;
    void ShowBrightness(int level);
    int GetBrightness() const;
    void ShowSpeed(int level);
    int GetSpeed() const;
    void ShowColourText(ColourComponent component, std::string_view text);
    std::string GetColourText(ColourComponent component) const;
    // The palette's selection; the colour button takes it as its background.
    void ShowPaletteColour(std::uint32_t argb);
    std::uint32_t GetPaletteColour() const;     // opaque black without the control
    std::uint32_t GetSwatchColour(int swatch);  // 0 without the swatch
    void ShowMulticolour(bool on);
    bool GetMulticolour() const;
    void ShowDirection(int direction);
    // The same-mode button is shown when wanted and allowed.
    void ShowSameMode(bool wanted);
    void ApplyModeLayout(int mode);
    void SetSameModeAllowed(bool allowed);
    bool IsSameModeAllowed() const { return m_sameModeAllowed; }

    bool ServesPanel(PanelKind kind) const override { return kind == PanelKind::Lighting; }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

private:
    template <class T>
    T* Find(std::string_view name);
    void BindControls();
    CEditUI* EditOf(ColourComponent component) const;
    // The mode the panel's record shows: a built-in item or a custom one after them.
    int BuiltInModeCount() const;
    void ShowColour(const LightRecord& record);

    // Reactions to the user.
    void OnModeChosen();
    void OnCustomModeChosen();
    void OnBrightnessChanged();
    void OnSpeedChanged();
    void OnPaletteChanged();
    void OnColourEdited(ColourComponent component);
    void OnSwatchClicked(int swatch);
    void OnMulticolourChanged();
    void OnDirectionChosen(std::string_view name, int direction);
    void OnSameMode(IPanelHost* host);
    void OnVisibleEntries(int count);

    // The device's record as it is now.
    LightRecord Record() const;
    // Lets the device's own light thread render again after the shared effect.
    void Release();
    // SetLightInfo, SaveProfile, ApplyLightInfo and WriteStateRecord.
    void Commit(const LightRecord& record);

    CTavrinUSBDevice* m_device = nullptr;  // the page's model
    int m_kind = 0;
    bool m_sameModeAllowed = false;
    bool m_bound = false;

    // Controls of the panel; they belong to the UI tree.
    CComboUI* m_modes = nullptr;
    CComboUI* m_customModes = nullptr;
    CControlUI* m_customModeArea = nullptr;
    CSliderUI* m_brightness = nullptr;
    CSliderUI* m_speed = nullptr;
    std::array<CEditUI*, 3> m_edits{};
    CColorPaletteUI* m_palette = nullptr;
    CControlUI* m_colourButton = nullptr;
    COptionUI* m_multicolour = nullptr;
    COptionUI* m_left = nullptr;
    COptionUI* m_right = nullptr;
    CControlUI* m_sameMode = nullptr;
    CControlUI* m_effectArea = nullptr;
    CControlUI* m_colourArea = nullptr;
    CControlUI* m_paletteArea = nullptr;
    CControlUI* m_brightnessArea = nullptr;
    CControlUI* m_speedArea = nullptr;
    CControlUI* m_directionArea = nullptr;
    CControlUI* m_customArea = nullptr;
};
