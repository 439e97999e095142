// The DPI and pointer panel: index/DPI conversions, the view over the page's controls
// on a small window, the reactions to the user, and the shipped mouse page's controls.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/ControlRegistry.h"
#include "panels/dpi/DpiPointerPanel.h"
#include "ui/UILib.h"

namespace {

// Up to index 48 the DPI is 200 plus index times step, so 38 at step 100 gives 4000 and 10 at step
// 50 gives 700. From index 49 each index adds 200 to 5000, so 49 gives 5200 and 73 gives 10000.
// With step 0, indexes up to 48 all give 200, and 49 still gives 5200.
TEST(DpiConversionTest, IndexToDpi) {
    struct Case {
        int index, step, dpi;
    };
    const Case cases[] = {
        {0, 100, 200}, {38, 100, 4000}, {48, 100, 5000}, {49, 100, 5200}, {73, 100, 10000},
        {10, 50, 700}, {0, 0, 200},     {48, 0, 200},    {49, 0, 5200},   {30, 0, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DpiOfIndex(c.index, c.step), c.dpi) << c.index << " step " << c.step;
}

// With minimum 100, DPIs below 5000 round down to 100-steps above 200 (4050 gives 38). Above 5000
// they round down to 200-steps (5100 gives 48, 5200 gives 49). Results are clamped to 0..73, so
// INT_MAX gives 73 without overflowing.
TEST(DpiConversionTest, DpiToIndex) {
    struct Case {
        int dpi, minimumDpi, index;
    };
    const Case cases[] = {
        {4050, 100, 38},  {5100, 100, 48},  {5200, 100, 49},       {150, 100, 0},
        {10000, 100, 73}, {0, 0, 0},        {-50, 0, 0},           {200, 0, 0},
        {300, 400, 2},    {5000, 0, 48},    {5001, 0, 48},         {299, 0, 0},
        {20000, 100, 73}, {10199, 100, 73}, {2147483647, 100, 73},  // never past the top
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexOfDpi(c.dpi, c.minimumDpi), c.index) << c.dpi << " min " << c.minimumDpi;
}

std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Builds a page with one row per DPI stage: the enable check sits outside the inner DPI_layout
// row, which holds the slider and edit. The page also has one polling option per rate and the
// pointer controls. It reuses the names the panel binds to.
std::string PanelLayout() {
    std::string xml = "<Window size=\"400,600\"><VerticalLayout name=\"page\">";
    for (int n = 0; n < kDpiStageCount; ++n) {
        xml += "<HorizontalLayout height=\"24\"><CheckBox name=\"" +
               Numbered("DPI_enable_check_", n) + "\" width=\"20\"/>";
        xml += "<HorizontalLayout name=\"" + Numbered("DPI_layout_", n) + "\">";
        xml += "<Slider name=\"" + Numbered("DPI_slider_", n) + "\" min=\"0\" max=\"73\"/>";
        xml += "<Edit name=\"" + Numbered("DPI_edit_", n) + "\" width=\"60\" numberonly=\"true\"/>";
        xml += "</HorizontalLayout></HorizontalLayout>";
    }
    xml += "<HorizontalLayout height=\"24\">";
    for (int n = 0; n < kReportRateCount; ++n)
        xml += "<Option name=\"" + Numbered("polling_rate_option_", n) + "\" group=\"rate\"/>";
    xml +=
        "</HorizontalLayout>"
        "<Slider name=\"pointer_speed_slider\" height=\"20\" min=\"1\" max=\"20\"/>"
        "<CheckBox name=\"pointer_precision_check\" height=\"20\"/>"
        "<Slider name=\"scroll_speed_slider\" height=\"20\" min=\"1\" max=\"100\"/>"
        "<CheckBox name=\"scrolls_page_check\" height=\"20\"/>"
        "<Slider name=\"double_click_slider\" height=\"20\" min=\"200\" max=\"900\"/>"
        "</VerticalLayout></Window>";
    return xml;
}

// Loads its skin from the string it was given. It records each notification as "type:name", but
// skips timer, windowinit and windowsize, which the window raises on its own. Each notification is
// then passed on to the base class.
class CPanelWindow : public WindowImplBase {
public:
    explicit CPanelWindow(std::string layout) : m_layout(std::move(layout)) {}
    std::string GetWindowClassName() const override { return "DpiPanelWindow"; }
    std::string GetSkinFile() override { return m_layout; }
    void Notify(TNotifyUI& msg) override {
        if (msg.type != "timer" && msg.type != "windowinit" && msg.type != "windowsize")
            notified.push_back(msg.type + ":" + (msg.sender ? msg.sender->GetName() : ""));
        WindowImplBase::Notify(msg);
    }
    // Gives null when no control has the name or the control is of another class.
    template <class T>
    T* Find(const std::string& name) {
        return dynamic_cast<T*>(GetPaintManager().FindControl(name));
    }
    std::vector<std::string> notified;

private:
    std::string m_layout;
};

class MouseDpiPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Create(kNoWindow, "dpi", UIStyle::Popup, 0, 0, 0, 400, 600));
        CPaintManagerUI& pm = m_window.GetPaintManager();
        pm.UpdateLayout();
        m_page = pm.FindControl("page");
        ASSERT_NE(m_page, nullptr);
        // Binding looks up the page's controls by name. The limits below make the edit snapping
        // match the minimum-100 rows of DpiToIndex.
        m_panel.Bind(pm, m_page);
        m_panel.SetDeviceLimits(100, 100);
        // Pending notifications from creation and binding are processed and then cleared, so each
        // test sees only its own.
        QCoreApplication::processEvents();
        m_window.notified.clear();
    }
    COptionUI* Check(int n) { return m_window.Find<COptionUI>(Numbered("DPI_enable_check_", n)); }
    CSliderUI* Slider(int n) { return m_window.Find<CSliderUI>(Numbered("DPI_slider_", n)); }
    CEditUI* Edit(int n) { return m_window.Find<CEditUI>(Numbered("DPI_edit_", n)); }
    void EnableAll() {
        for (int n = 0; n < kDpiStageCount; ++n) m_panel.ShowStageEnabled(n, true);
    }

    CPanelWindow m_window{PanelLayout()};
    CControlUI* m_page = nullptr;
    CMouseDpiPanel m_panel;
};

TEST_F(MouseDpiPanelTest, TheLastEnabledStageCannotBeTurnedOff) {
    EnableAll();
    // Once stages 0 to 3 are off, only stage 4 is left. The off stages keep their check enabled
    // but their row disabled, so they can be switched back on. Stage 4's check is disabled, so it
    // cannot be turned off.
    for (int n = 0; n < 4; ++n) m_panel.ShowStageEnabled(n, false);
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(m_panel.IsStageEnabled(n)) << n;
        EXPECT_TRUE(Check(n)->IsEnabled()) << n;
        EXPECT_FALSE(m_window.Find<CControlUI>(Numbered("DPI_layout_", n))->IsEnabled()) << n;
    }
    EXPECT_TRUE(m_panel.IsStageEnabled(4));
    EXPECT_FALSE(Check(4)->IsEnabled());

    // Turning a second stage back on makes stage 4's check usable again.
    m_panel.ShowStageEnabled(1, true);
    EXPECT_TRUE(m_panel.IsStageEnabled(1));
    EXPECT_TRUE(m_window.Find<CControlUI>("DPI_layout_1")->IsEnabled());
    EXPECT_TRUE(Check(4)->IsEnabled());
}

// Index 49 shows as 5200, from the 200-per-index range above 5000.
TEST_F(MouseDpiPanelTest, StageDpiShowsSliderEditAndTheActiveStageImages) {
    m_panel.SetActiveStage(2);
    m_panel.ShowStageDpi(2, 38);
    m_panel.ShowStageDpi(3, 49);
    EXPECT_EQ(Slider(2)->GetValue(), 38);
    EXPECT_EQ(Edit(2)->GetText(), "4000");
    EXPECT_EQ(Edit(3)->GetText(), "5200");
    EXPECT_EQ(m_panel.GetStageSlider(3), 49);

    // The active stage gets the BK3 track and the SliderBar2 thumb for its normal, hot and pushed
    // states. Every other stage gets BK1 and SliderBar1.
    struct Case {
        int stage;
        const char *track, *thumb;
    };
    const Case cases[] = {
        {2, "Control/SliderBar_BK3.png", "Control/SliderBar2_Thumb.png"},
        {3, "Control/SliderBar_BK1.png", "Control/SliderBar1_Thumb.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(Slider(c.stage)->GetBkImage(), c.track);
        EXPECT_EQ(Slider(c.stage)->GetThumbImage(), c.thumb);
        EXPECT_EQ(Slider(c.stage)->GetThumbHotImage(), c.thumb);
        EXPECT_EQ(Slider(c.stage)->GetThumbPushedImage(), c.thumb);
    }

    // Changing the active stage swaps the images on both the old and the new slider.
    m_panel.SetActiveStage(3);
    EXPECT_EQ(Slider(2)->GetBkImage(), "Control/SliderBar_BK1.png");
    EXPECT_EQ(Slider(3)->GetBkImage(), "Control/SliderBar_BK3.png");
}

// A typed value is turned into an index and shown again as that index's DPI. 4050 snaps to 4000.
// Text that fails to parse, or an empty edit, gives 200. Values beyond int range clamp to 10000 or
// 200.
TEST_F(MouseDpiPanelTest, EditCommitSnapsToTheIndexDpi) {
    struct Case {
        const char* typed;
        int index;
        const char* shown;
    };
    const Case cases[] = {
        {"4050", 38, "4000"},
        {"5100", 48, "5000"},
        {"5200", 49, "5200"},
        {"150", 0, "200"},
        {"12ab", 0, "200"},
        {"10000", 73, "10000"},
        {"", 0, "200"},
        {"20000", 73, "10000"},
        {"99999999999", 73, "10000"},
        {"-99999999999", 0, "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A one-element vector is handed over for stage 2; the commit grows it to exactly three so
        // that the stage fits.
        std::vector<DpiStage> stages(1);
        Edit(2)->SetText(c.typed);
        EXPECT_EQ(OnStageEditCommitted(m_panel, 2, stages), PanelOutcome::SaveAndWriteDevice);
        ASSERT_EQ(stages.size(), 3u);
        EXPECT_EQ(stages[2].dpiX, c.index);
        EXPECT_EQ(Slider(2)->GetValue(), c.index);
        EXPECT_EQ(Edit(2)->GetText(), c.shown);
    }
}

// Index 20 shows as 2200 (200 + 20 x 100) while the slider moves. Only the change stores it, and
// what is stored in dpiX is the index, not the DPI.
TEST_F(MouseDpiPanelTest, SlidersStoreOnlyWhenCommitted) {
    std::vector<DpiStage> stages(5);
    Slider(1)->SetValue(20);
    EXPECT_EQ(OnStageSliderMoving(m_panel, 1), PanelOutcome::None);
    EXPECT_EQ(Edit(1)->GetText(), "2200");
    EXPECT_EQ(stages[1].dpiX, 0);
    EXPECT_EQ(OnStageSliderChanged(m_panel, 1, stages), PanelOutcome::SaveAndWriteDevice);
    EXPECT_EQ(stages[1].dpiX, 20);
}

// Clearing a stage's check stores active 0 and disables that stage's row.
TEST_F(MouseDpiPanelTest, StageCheckStoresItsState) {
    EnableAll();
    std::vector<DpiStage> stages(5, DpiStage{.active = 1});
    Check(3)->Selected(false);
    EXPECT_EQ(OnStageCheckClicked(m_panel, 3, stages), PanelOutcome::SaveAndWriteDevice);
    EXPECT_EQ(stages[3].active, 0);
    EXPECT_FALSE(m_window.Find<CControlUI>("DPI_layout_3")->IsEnabled());
}

// Indexes outside the options, 7 and -1 here, select option 0.
TEST_F(MouseDpiPanelTest, PollingRateOutsideTheOptionsShowsTheFirst) {
    struct Case {
        int index, selected;
    };
    const Case cases[] = {{3, 3}, {7, 0}, {-1, 0}, {4, 4}};
    for (const Case& c : cases) {
        m_panel.ShowPollingRate(c.index);
        for (int n = 0; n < kReportRateCount; ++n)
            EXPECT_EQ(m_window.Find<COptionUI>(Numbered("polling_rate_option_", n))->IsSelected(),
                      n == c.selected)
                << c.index << " option " << n;
    }
}

// The clicked option 4 replaces only the second value packed into the third word. The first two
// words are untouched, and the option becomes selected.
TEST_F(MouseDpiPanelTest, PollingClickSetsTheHighHalfOfTheThirdWord) {
    SystemValues values{1, 2, SystemValues::Pack(3, 1)};
    EXPECT_EQ(OnPollingOptionClicked(m_panel, 4, values), PanelOutcome::SaveAndWriteDevice);
    EXPECT_EQ(values, (SystemValues{1, 2, SystemValues::Pack(3, 4)}));
    EXPECT_TRUE(m_window.Find<COptionUI>("polling_rate_option_4")->IsSelected());
}

// Moving the scroll slider clears the page check, stores page 0 in the second word and stores the
// new line count 7 in the third. Pointer changes give SaveProfile, not SaveAndWriteDevice.
TEST_F(MouseDpiPanelTest, MovingTheScrollSliderClearsScrollByPage) {
    m_panel.ShowScroll(1, 3);
    EXPECT_EQ(m_panel.GetScrollPage(), 1);
    m_window.Find<CSliderUI>("scroll_speed_slider")->SetValue(7);
    SystemValues values{0, SystemValues::Pack(1, 1), SystemValues::Pack(3, 2)};
    EXPECT_EQ(OnPointerControlChanged(m_panel, PointerControl::ScrollLines, values),
              PanelOutcome::SaveProfile);
    EXPECT_FALSE(m_window.Find<COptionUI>("scrolls_page_check")->IsSelected());
    EXPECT_EQ(values, (SystemValues{0, SystemValues::Pack(1, 0), SystemValues::Pack(7, 2)}));
}

TEST_F(MouseDpiPanelTest, EachPointerControlReplacesItsOwnHalfWord) {
    m_panel.ShowPointerSpeed(12);
    m_panel.ShowPointerPrecision(true);
    m_panel.ShowScroll(1, 5);
    m_panel.ShowDoubleClick(450);
    const SystemValues start{SystemValues::Pack(9, 9), SystemValues::Pack(9, 9),
                             SystemValues::Pack(9, 9)};
    struct Case {
        PointerControl control;
        SystemValues expected;
    };
    // Every half starts at 9, so each case shows which halves a control writes. Speed writes the
    // first word's second half and double-click its first half. Precision writes the second word's
    // first half. Scroll page writes the second word's second half and, with it, the line count 5
    // into the third word's first half.
    const Case cases[] = {
        {PointerControl::Speed, {SystemValues::Pack(9, 12), start.second, start.third}},
        {PointerControl::Precision, {start.first, SystemValues::Pack(1, 9), start.third}},
        {PointerControl::ScrollPage,
         {start.first, SystemValues::Pack(9, 1), SystemValues::Pack(5, 9)}},
        {PointerControl::DoubleClick, {SystemValues::Pack(450, 9), start.second, start.third}},
    };
    for (const Case& c : cases) {
        SystemValues values = start;
        EXPECT_EQ(OnPointerControlChanged(m_panel, c.control, values), PanelOutcome::SaveProfile);
        EXPECT_EQ(values, c.expected) << static_cast<int>(c.control);
    }
}

TEST_F(MouseDpiPanelTest, SettersSendNoNotifications) {
    EnableAll();
    m_panel.ShowStageEnabled(2, false);
    m_panel.ShowStageDpi(0, 30);
    m_panel.ShowPollingRate(2);
    m_panel.ShowPointerSpeed(5);
    m_panel.ShowPointerPrecision(true);
    m_panel.ShowScroll(1, 4);
    m_panel.ShowDoubleClick(500);
    m_panel.SetActiveStage(1);
    // Queued notifications are delivered here, so any that a setter raised would appear in the
    // list.
    RunPending();  // a notification would be queued by now
    EXPECT_EQ(m_window.notified, std::vector<std::string>{});
}

// Without Bind, the Show calls change nothing and the getters read 0 or false.
TEST(MouseDpiPanelUnboundTest, MissingControlsDoNothingAndReadAsZero) {
    CMouseDpiPanel panel;
    panel.ShowStageEnabled(0, true);
    panel.ShowStageDpi(0, 10);
    panel.ShowPollingRate(1);
    panel.ShowScroll(1, 3);
    EXPECT_FALSE(panel.IsStageEnabled(0));
    EXPECT_EQ(panel.GetStageSlider(0), 0);
    EXPECT_EQ(panel.GetStageEditDpi(0), 0);
    EXPECT_EQ(panel.GetScrollPage(), 0);
    EXPECT_EQ(panel.GetDoubleClick(), 0);
    // Stage 9 is out of range: the check reads false, the slider handler returns None, and it
    // leaves the vector unresized.
    EXPECT_FALSE(panel.IsStageEnabled(9));
    std::vector<DpiStage> stages;
    EXPECT_EQ(OnStageSliderChanged(panel, 9, stages), PanelOutcome::None);
    EXPECT_TRUE(stages.empty());
}

// The raw pair stores nothing: the edit follows the slider, a committed edit is clamped.
TEST(RawDpiPairTest, TheEditFollowsTheSliderAndACommittedEditIsClamped) {
    CPanelWindow window(
        "<Window size=\"300,60\"><VerticalLayout>"
        "<Slider name=\"velko_DPI_slider_0\" height=\"20\" min=\"0\" max=\"7000\"/>"
        "<Edit name=\"velko_DPI_edit_0\" height=\"20\"/>"
        "</VerticalLayout></Window>");
    ASSERT_TRUE(window.Create(kNoWindow, "raw", UIStyle::Popup, 0, 0, 0, 300, 60));
    auto* slider = window.Find<CSliderUI>("velko_DPI_slider_0");
    auto* edit = window.Find<CEditUI>("velko_DPI_edit_0");
    ASSERT_TRUE(slider && edit);

    // While the slider moves, the edit shows one less than the slider's value: 1600 reads 1599.
    slider->SetValue(1600);
    ShowRawDpiWhileMoving(slider, edit);
    EXPECT_EQ(edit->GetText(), "1599");

    struct Case {
        const char* typed;
        const char* shown;
        int slider;
    };
    // A committed value is clamped to 200..6500 even though the slider reaches 7000. Empty or
    // unparsable text gives 200, and overflow gives 6500. The slider takes the clamped value.
    const Case cases[] = {
        {"3200", "3200", 3200}, {"150", "200", 200},  {"9000", "6500", 6500},
        {"", "200", 200},       {"12ab", "200", 200}, {"99999999999", "6500", 6500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetText(c.typed);
        CommitRawDpiEdit(edit, slider);
        EXPECT_EQ(edit->GetText(), c.shown);
        EXPECT_EQ(slider->GetValue(), c.slider);
    }
}

// Type check used as a plain function pointer in the expected list.
template <class T>
bool Is(CControlUI* control) {
    return dynamic_cast<T*>(control) != nullptr;
}

// The shipped mouse page must hold every control the panel binds, each of the right class. The
// polling options are numbered over the stage count, so the page needs at least that many.
TEST(ShippedMousePageTest, TheDpiPageHoldsEveryPanelControl) {
    CPaintManagerUI pm;
    CTagCallback callback(pm);
    auto root = BuildShippedLayout("XML/DeviceXml/mousedevice.xml", pm, callback);
    ASSERT_NE(root, nullptr);
    CControlUI* page = pm.FindSubControlByName(root.get(), "mouse_dpi_page");
    ASSERT_NE(page, nullptr);

    std::vector<std::pair<std::string, bool (*)(CControlUI*)>> expected = {
        {"pointer_speed_slider", Is<CSliderUI>}, {"pointer_precision_check", Is<COptionUI>},
        {"scroll_speed_slider", Is<CSliderUI>},  {"scrolls_page_check", Is<COptionUI>},
        {"double_click_slider", Is<CSliderUI>},  {"windowdeviceset_0", Is<CButtonUI>},
        {"windowdeviceset_1", Is<CButtonUI>},
    };
    for (int n = 0; n < kDpiStageCount; ++n) {
        expected.emplace_back(Numbered("DPI_layout_", n), Is<CContainerUI>);
        expected.emplace_back(Numbered("DPI_enable_check_", n), Is<COptionUI>);
        expected.emplace_back(Numbered("DPI_slider_", n), Is<CSliderUI>);
        expected.emplace_back(Numbered("DPI_edit_", n), Is<CEditUI>);
        expected.emplace_back(Numbered("polling_rate_option_", n), Is<COptionUI>);
    }
    for (const auto& [name, kind] : expected) {
        SCOPED_TRACE(name);
        CControlUI* control = pm.FindSubControlByName(page, name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(kind(control)) << control->GetClass();
    }
    // Each slider spans 0 to kTopDpiIndex, each edit takes digits only, and every polling option
    // shares one group, so only one rate can be selected.
    for (int n = 0; n < kDpiStageCount; ++n) {
        auto* slider =
            dynamic_cast<CSliderUI*>(pm.FindSubControlByName(page, Numbered("DPI_slider_", n)));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetMinValue(), 0);
        EXPECT_EQ(slider->GetMaxValue(), kTopDpiIndex);
        auto* edit =
            dynamic_cast<CEditUI*>(pm.FindSubControlByName(page, Numbered("DPI_edit_", n)));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->IsNumberOnly());
        auto* rate = dynamic_cast<COptionUI*>(
            pm.FindSubControlByName(page, Numbered("polling_rate_option_", n)));
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->GetGroup(), "mouse_polling_rate");
        // The stage check sits outside its row, so a disabled stage can be switched back on.
        CControlUI* row = pm.FindSubControlByName(page, Numbered("DPI_layout_", n));
        EXPECT_EQ(pm.FindSubControlByName(row, Numbered("DPI_enable_check_", n)), nullptr);
    }
}

}  // namespace
