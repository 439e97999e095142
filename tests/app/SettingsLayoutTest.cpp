// The settings window's layout with one update row, in both languages at 96 DPI: every
// text the window and the row can show fits its control.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/UpdateInfoListItemUI.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILabel.h"
#include "ui/UIList.h"

namespace {

// The main window's shared fonts that these layouts use (ids and pixel sizes of its table).
void AddWindowFonts(CPaintManagerUI& pm) {
    const struct {
        int id;
        int size;
    } fonts[] = {{4, 16}, {7, 14}, {8, 12}};
    // Each entry is registered under its id so that a label's font id finds a font here, and the
    // default size of 15 is what a label without a font id is measured with.
    for (const auto& f : fonts) pm.AddFont(f.id, "Verdana", f.size, false, false, false, false);
    pm.SetDefaultFont("Verdana", 15, false, false, false, false);
}

// A control counts as shown only if it and every parent up to the root is visible, so a label on
// the tab page that is not selected is skipped even though its own flag is set.
bool Shown(const CControlUI* control) {
    for (; control != nullptr; control = control->GetParent())
        if (!control->IsVisible()) return false;
    return true;
}

// The shown texts that are wider than their control less its padding, or, when they wrap,
// taller.
std::vector<std::string> CutTexts(CControlUI& root) {
    std::vector<std::string> cut;
    // The predicate always returns false, so FindControl never stops early and this works as a
    // visitor over the whole tree, with `cut` as its only output.
    root.FindControl([&](CControlUI* control) {
        const auto* label = dynamic_cast<CLabelUI*>(control);
        if (label == nullptr || label->GetText().empty() || !Shown(label)) return false;
        // Measures with the font the control itself draws with, looked up by id in its paint
        // manager, so the check matches what is painted.
        const QFontMetrics metrics(FontOf(label->GetManager(), label->GetFont()));
        const UIRect& pos = label->GetPos();
        const UIRect& pad = label->GetTextPadding();
        // The usable box is the control's rectangle less its text padding on both sides; for
        // example, a label from 10 to 210 with padding 4 and 6 leaves 190.
        const int width = pos.right - pos.left - pad.left - pad.right;
        const int height = pos.bottom - pos.top - pad.top - pad.bottom;
        const QString text = ToQString(label->GetText());
        // A word-breaking label is wrapped at the usable width inside a 10000-pixel-tall box, so
        // the wrapped height is never clipped before it is compared with the usable height. Any
        // other label is one line and needs only its advance to fit the width.
        const bool fits =
            (label->GetTextStyle() & TextStyle::WordBreak) != 0
                ? metrics.boundingRect(0, 0, width, 10000, Qt::TextWordWrap, text).height() <=
                      height
                : metrics.horizontalAdvance(text) <= width;
        // The name is recorded with the text so a failure shows which control is too small.
        if (!fits) cut.push_back(std::string(label->GetName()) + ": " + label->GetText());
        return false;
    });
    return cut;
}

// Returns null when no control has the name or when the first one found is not a T; each caller
// checks for that.
template <typename T>
T* Named(CControlUI& root, std::string_view name) {
    return dynamic_cast<T*>(
        root.FindControl([name](CControlUI* control) { return control->GetName() == name; }));
}

TEST(SettingsLayout, EveryTextFitsInBothLanguages) {
    CResourceManager& resources = CResourceManager::Instance();
    // The resource manager is a single shared instance, so its path is saved here and restored at
    // the end for the tests that run after this one.
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(resources.LoadLanguage(language));
        // A new paint manager and layout for each language, so every text is taken from the
        // language just loaded.
        CPaintManagerUI pm;
        AddWindowFonts(pm);
        CTagCallback callback(pm);
        const auto root = BuildShippedLayout("setwnd.xml", pm, callback);
        ASSERT_NE(root, nullptr);
        auto* list = Named<CListUI>(*root, "device_update_list_info");
        auto* tabs = Named<CTabLayoutUI>(*root, "get_update_tab_layout");
        auto* status = Named<CLabelUI>(*root, "Update_Status_text");
        auto* start = Named<CControlUI>(*root, "update_fw_and_ap");
        ASSERT_TRUE(list && tabs && status && start);
        // The start button is made visible so that Shown counts it and its text is measured too.
        start->SetVisible(true);
        auto built =
            BuildShippedLayout("XML/CustomControlXML/device_Update_list_item.xml", pm, callback);
        // The raw row pointer is taken before `built` is moved into the list, which leaves `built`
        // empty.
        auto* row = dynamic_cast<CUpdateInfoListItemUI*>(built.get());
        ASSERT_NE(row, nullptr);
        list->Add(std::move(built));
        row->SetNameText("TOLMI Q318 Driver");  // the longest product name
        row->SetOldVersionText("V0107");
        row->SetNewVersionText("V0108");

        // Every page state's text, the last check with the widest date.
        const std::string lastCheck =
            *resources.FindLanguageText("UpdateIsLastText") + "2026-12-29";
        // The first five entries are language keys handed to the label as they are; the last one
        // is already-composed text.
        for (const std::string& text :
             {std::string("GetUpdateInfoText"), std::string("HaveUpdateInfoText"),
              std::string("NoUpdateInfoText"), std::string("ISUpdateINGText"),
              std::string("update_no_server_text"), lastCheck}) {
            status->SetText(text);
            // Six texts, two pages and nine item statuses (0 to 8) give 108 layouts for each
            // language.
            for (const int page : {0, 1}) {
                ASSERT_TRUE(tabs->SelectItem(page));
                for (int itemStatus = 0; itemStatus <= 8; ++itemStatus) {
                    SCOPED_TRACE(text + ", page " + std::to_string(page) + ", item status " +
                                 std::to_string(itemStatus));
                    row->SetItemStatus(itemStatus);
                    // A full bar gives the progress text its most digits.
                    row->SetProgress(100);
                    // The whole tree is laid out again after each change, so the positions reflect
                    // the visibility that the page and status just set.
                    root->SetPos({0, 0, 630, 500});
                    EXPECT_EQ(CutTexts(*root), std::vector<std::string>{});
                }
            }
        }
    }
    // Puts the shared resource manager back to English and to the saved path.
    resources.LoadLanguage("lan_en.xml");
    resources.SetResourcePath(oldPath);
}

}  // namespace
