#pragma once
// The DPI and pointer panel of the mouse page: the conversions between DPI indexes
// and DPI values, a view over the page's controls, the reactions to the user, and the
// panel that binds them to the mouse model. The panel keeps only control pointers; the
// values live in the mouse profile.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/DpiStage.h"
#include "panels/PanelRoute.h"

class CControlUI;
class CPaintManagerUI;
class COptionUI;
class CSliderUI;
class CEditUI;
class CTavrinMouseDevice;

// The panel's control names; numbered names end in the stage or option number.
namespace DpiPanelName {
inline constexpr std::string_view StageRow = "DPI_layout_";
inline constexpr std::string_view StageCheck = "DPI_enable_check_";
inline constexpr std::string_view StageSlider = "DPI_slider_";
inline constexpr std::string_view StageEdit = "DPI_edit_";
inline constexpr std::string_view StageColour = "DPI_color_";
inline constexpr std::string_view PollingOption = "polling_rate_option_";
inline constexpr std::string_view PointerSpeed = "pointer_speed_slider";
inline constexpr std::string_view PointerPrecision = "pointer_precision_check";
inline constexpr std::string_view ScrollLines = "scroll_speed_slider";
inline constexpr std::string_view ScrollPage = "scrolls_page_check";
inline constexpr std::string_view DoubleClick = "double_click_slider";
// The raw pair some skins have on any device page.
inline constexpr std::string_view RawSlider = "velko_DPI_slider_";
inline constexpr std::string_view RawEdit = "velko_DPI_edit_";
}  // namespace DpiPanelName

// A stage edit takes DPI values up to this one.
inline constexpr int kDpiEditMax = 10000;

// DPI of a stage index; `step` is the device's DPI per index up to index 48.
int DpiOfIndex(int index, int step);
// Stage index of a typed DPI; below 5000 always 100 DPI per index.
int IndexOfDpi(int dpi, int minimumDpi);

class CMouseDpiPanel {
public:
    // Looks the controls up inside `page`; missing ones stay null.
    void Bind(CPaintManagerUI& pm, CControlUI* page);
    void SetDeviceLimits(int step, int minimumDpi);
    // Every stage slider gets 0..sliderMax, every stage edit 0..editMax.
    void SetStageRanges(int sliderMax, int editMax);
    // The stage whose slider shows the accent images.
    void SetActiveStage(int stage);
    int GetStep() const { return m_step; }
    int GetMinimumDpi() const { return m_minimumDpi; }

    // The setters send no notifications; a missing control makes them do nothing.
    void ShowStageEnabled(int stage, bool enabled);
    bool IsStageEnabled(int stage) const;
    void ShowStageDpi(int stage, int index);
    int GetStageSlider(int stage) const;
    int GetStageEditDpi(int stage) const;
    // The stage's colour in "DPI_color_" + n, the colour the mouse shows for the stage.
    void ShowStageColour(int stage, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void ShowPollingRate(int index);
    void ShowPointerSpeed(int value);
    int GetPointerSpeed() const;
    void ShowPointerPrecision(bool on);
    bool GetPointerPrecision() const;
    void ShowScroll(int page, int lines);
    int GetScrollPage() const;
    int GetScrollLines() const;
    void ShowDoubleClick(int value);
    int GetDoubleClick() const;

private:
    void ShowSliderImages(int stage);

    std::array<CControlUI*, kDpiStageCount> m_row{};
    std::array<COptionUI*, kDpiStageCount> m_check{};
    std::array<CSliderUI*, kDpiStageCount> m_slider{};
    std::array<CEditUI*, kDpiStageCount> m_edit{};
    std::array<CControlUI*, kDpiStageCount> m_colour{};
    std::array<COptionUI*, kReportRateCount> m_polling{};
    CSliderUI* m_pointerSpeed = nullptr;
    COptionUI* m_pointerPrecision = nullptr;
    CSliderUI* m_scrollLines = nullptr;
    COptionUI* m_scrollPage = nullptr;
    CSliderUI* m_doubleClick = nullptr;
    int m_step = 0;
    int m_minimumDpi = 0;
    int m_activeStage = 0;
};

// What the device has to do after a handler changed the profile values.
enum class PanelOutcome { None, SaveProfile, SaveAndWriteDevice };

// The reactions to the user. Each takes the panel and the values the device object
// holds, changes them, and says what to save or write; the device stores them back.
PanelOutcome OnStageCheckClicked(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages);
PanelOutcome OnStageSliderMoving(CMouseDpiPanel& panel, int stage);
PanelOutcome OnStageSliderChanged(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages);
PanelOutcome OnStageEditCommitted(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages);
PanelOutcome OnPollingOptionClicked(CMouseDpiPanel& panel, int option, SystemValues& values);

enum class PointerControl { Speed, Precision, ScrollLines, ScrollPage, DoubleClick };
PanelOutcome OnPointerControlChanged(CMouseDpiPanel& panel, PointerControl control,
                                     SystemValues& values);

// The panel on a mouse page: shows the mouse's stages, polling rate and pointer values in
// the page's controls and turns the user's changes into the model's operations. Its
// controls are looked up once, when the page is in a window.
class CDpiPointerPanel {
public:
    CDpiPointerPanel(CTavrinMouseDevice& mouse, CControlUI& page);
    void Show();
    // A routed notification of one of the panel's controls: the profile takes the change
    // and is saved; stage, check and polling changes are also written to the mouse.
    void OnPanelRoute(const PanelRoute& route);
    CMouseDpiPanel& View() { return m_view; }

private:
    void Bind();
    PanelOutcome Handle(const PanelRoute& route, std::vector<DpiStage>& stages,
                        SystemValues& values);

    CTavrinMouseDevice& m_mouse;
    CControlUI& m_page;
    CMouseDpiPanel m_view;
    bool m_bound = false;
};

// The raw DPI pair some skins have, "velko_DPI_slider_" N with "velko_DPI_edit_" N on any
// device page: the edit follows the slider while it moves (its value - 1), and a
// committed edit is clamped and moves the slider. Nothing is stored or sent.
inline constexpr int kRawDpiLowest = 200;
inline constexpr int kRawDpiHighest = 6500;
void ShowRawDpiWhileMoving(const CSliderUI* slider, CEditUI* edit);
void CommitRawDpiEdit(CEditUI* edit, CSliderUI* slider);
