/*
 * Maps the names that skin layouts use to the code that builds each control. Class names from
 * ClassRows are registered in the global CControlFactory by RegisterControlClasses. Tags from
 * TagRows are looked up by CreateControlForTag, without regard to case. A tag row either
 * constructs a control or builds its nested layout file through CDialogBuilder. Both tables are
 * function-local statics, built once on first use and kept for the life of the program.
 */
#include "app/ControlRegistry.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "app/DeviceOptionUI.h"
#include "app/UpdateInfoListItemUI.h"
#include "controls/CircleProgressUI.h"
#include "controls/DeviceKeyButtonUI.h"
#include "controls/HostControls.h"
#include "controls/RedioMacroButtonUI.h"
#include "controls/SelectPanelUI.h"
#include "controls/SkinPanelUI.h"
#include "device/tables/DeviceKinds.h"
#include "pages/DevicePageUI.h"
#include "pages/DevicePages.h"
#include "panels/keyset/KeySetControlUI.h"
#include "panels/lighting/LightControlUI.h"
#include "panels/macro/MacroControlUI.h"
#include "panels/profile/DeviceProfileUI.h"
#include "panels/shoot/ShootControlUI.h"
#include "ui/UIBuilder.h"

namespace {

template <class T>
std::unique_ptr<CControlUI> Make() {
    // Default-constructs T and returns it as the base type. This gives every table row the same
    // creator signature.
    return std::make_unique<T>();
}

// A skin panel whose class comes with its feature.
template <std::string_view const& className>
std::unique_ptr<CControlUI> MakePanel() {
    // Each distinct className reference is its own instantiation, so each panel class gets a
    // separate plain creator function.
    return std::make_unique<CSkinPanelUI>(className);
}

// A page over the base model, for layouts that name the base class.
std::unique_ptr<CControlUI> MakeBasePage() {
    // Used for layouts that name the base device class. The page owns a newly made
    // CTavrinUSBDevice and is tagged kBasePageClass.
    return std::make_unique<CDevicePageUI>(std::make_unique<CTavrinUSBDevice>(), kBasePageClass);
}

template <DeviceKind kind>
std::unique_ptr<CControlUI> MakeKindPage() {
    // The kind is fixed at compile time, so this stays a plain function that can sit in the static
    // ClassRows initializer.
    return MakeDevicePage(kind);
}

// These are namespace-scope constants because MakePanel takes them by reference as template
// arguments, which requires static storage.
constexpr std::string_view kPowerPanel = "MpDevicePowerUI";
constexpr std::string_view kMagicPanel = "MagicControlUI";
constexpr std::string_view kVoicePanel = "Voice6533ControlUI";

struct ClassRow {
    std::string_view name;
    ControlCreator creator;
};

// The factory table: these names work in every layout, also in nested layouts
// built without a callback.
const std::vector<ClassRow>& ClassRows() {
    // The order of this table is also the order that RegisteredControlClassNames reports.
    static const std::vector<ClassRow> rows = {
        {"CCircleProgressUI", Make<CCircleProgressUI>},
        {"CChartViewUI", Make<CChartViewUI>},
        {"CSelectPanelUI", Make<CSelectPanelUI>},
        {"CDeviceKeyButtonUI", Make<CDeviceKeyButtonUI>},
        {"CDeviceOptionUI", Make<CDeviceOptionUI>},
        {"CMpDevicePowerUI", MakePanel<kPowerPanel>},
        {"CComboEditContainerElementUI", Make<CComboEditContainerElementUI>},
        {"CUpdateInfoListItemUI", Make<CUpdateInfoListItemUI>},
        {"CCloudShareListItemUI", Make<CCloudShareListItemUI>},
        {"CHandImgButtonUI", Make<CHandImgButtonUI>},
        {"CHandImgSelectButtonUI", Make<CHandImgSelectButtonUI>},
        {"CRedioMacroButtonUI", Make<CRedioMacroButtonUI>},
        {"CLightControlUI", Make<CLightControlUI>},
        {"CMacroControlUI", Make<CMacroControlUI>},
        {"CKeySetControlUI", Make<CKeySetControlUI>},
        {"CDeviceProfileUI", Make<CDeviceProfileUI>},
        {"CShootControlUI", Make<CShootControlUI>},
        {"CMagicControlUI", MakePanel<kMagicPanel>},
        {"CVoice6533ControlUI", MakePanel<kVoicePanel>},
        {"CTavrinUSBDevice", MakeBasePage},
        {"CTavrinMousePadDevice", MakeKindPage<DeviceKind::MousePad>},
        {"CTavrinVE6533Device", MakeKindPage<DeviceKind::Headset>},
    };
    return rows;
}

// A tag makes either an object of a class or the root of a nested layout.
struct TagRow {
    std::string_view tag;
    // In the rows shown, exactly one of creator and layoutFile is set. CreateControlForTag tries
    // creator first.
    ControlCreator creator;       // set for class rows
    std::string_view layoutFile;  // set for layout rows
};

// `rows`, then every kind's page by its tag.
std::vector<TagRow> WithKindPages(std::vector<TagRow> rows) {
    // Kind pages are appended after the listed rows. Because CreateControlForTag takes the first
    // match, a listed tag wins over a kind's pageTag that matches it when case is ignored.
    for (const DeviceKindInfo& info : kDeviceKinds)
        rows.push_back(
            {info.pageTag,
             [kind = info.kind]() -> std::unique_ptr<CControlUI> { return MakeDevicePage(kind); },
             {}});
    return rows;
}

const std::vector<TagRow>& TagRows() {
    // Tags match as whole strings only: "lightcontrol" gives a CLightControlUI, while
    // "LightSetControlUI" loads the LightControl layout file instead.
    static const std::vector<TagRow> rows = WithKindPages({
        {"CircleProgress", Make<CCircleProgressUI>, {}},
        {"SelectPanel", Make<CSelectPanelUI>, {}},
        {"DeviceKeyButton", Make<CDeviceKeyButtonUI>, {}},
        {"HandImgButton", Make<CHandImgButtonUI>, {}},
        {"HandImgSelectButton", Make<CHandImgSelectButtonUI>, {}},
        {"RedioMacroButton", Make<CRedioMacroButtonUI>, {}},
        {"ComboEditContainerElement", Make<CComboEditContainerElementUI>, {}},
        {"UpdateInfoListItem", Make<CUpdateInfoListItemUI>, {}},
        {"CloudShareListItem", Make<CCloudShareListItemUI>, {}},
        {"DeviceProfile", Make<CDeviceProfileUI>, {}},
        {"LightControl", Make<CLightControlUI>, {}},
        {"MagicControl", MakePanel<kMagicPanel>, {}},
        {"Voice6533Control", MakePanel<kVoicePanel>, {}},
        {"KeySetControl", Make<CKeySetControlUI>, {}},
        {"ShootControl", Make<CShootControlUI>, {}},
        {"DeviceProfileUI", {}, "XML\\CustomControlXML\\DeviceProfile.xml"},
        {"LightSetControlUI", {}, "XML\\CustomControlXML\\LightControl.xml"},
        {"Voice6533SetControlUI", {}, "XML\\CustomControlXML\\Voice6533Control.xml"},
        {"MagicSetControlUI", {}, "XML\\CustomControlXML\\MagicControl.xml"},
        {"KeySetControlUI", {}, "XML\\CustomControlXML\\KeySetControl.xml"},
        {"MacroSetControlUI", {}, "XML\\CustomControlXML\\MacroControl.xml"},
        {"ShootKeySetControlUI", {}, "XML\\CustomControlXML\\ShootControl.xml"},
        {"VirtualSetControlUI", {}, "XML\\CustomControlXML\\VirtualSet.xml"},
    });
    return rows;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Different lengths fail at once. Each character is cast to unsigned char before std::tolower,
    // because passing a negative char value is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::vector<std::string_view>& RegisteredControlClassNames() {
    // The views point at string literals from ClassRows, which have static storage, so they stay
    // valid. The list is built only once.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const auto& row : ClassRows()) list.push_back(row.name);
        return list;
    }();
    return names;
}

void RegisterControlClasses() {
    // Every ClassRows entry goes into the shared factory instance. Nested layouts built without a
    // callback depend on these names being registered.
    for (const auto& row : ClassRows())
        CControlFactory::Instance().RegistControl(row.name, row.creator);
}

std::unique_ptr<CControlUI> CreateControlForTag(std::string_view tag, CPaintManagerUI& manager) {
    const auto& rows = TagRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TagRow& r) { return EqualsNoCase(r.tag, tag); });
    // An unknown tag gives null, leaving the choice of what to do to the caller.
    if (row == rows.end()) return nullptr;
    if (row->creator) return row->creator();
    // Without a callback, tags inside the nested layout resolve through the factory.
    CDialogBuilder builder;
    // The layout is built with no callback and the caller's paint manager. Its own tags resolve
    // only through the factory that RegisterControlClasses fills.
    return builder.Create(row->layoutFile, {}, nullptr, &manager);
}
