// CControlUI: attributes from layouts and the default painting steps.
#include <algorithm>
#include <cctype>

#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"
#include "ui/UIRender.h"

// Sizes are single numbers read as cx, so width "120" gives 120. Unknown names fall through and
// are ignored.
void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "name") {
        SetName(value);
    } else if (name == "text") {
        SetText(value);
        // The setter clears the layout flag, so the flag is set after the call. The qualified
        // ReloadText keeps a container override from recursing into children not yet built.
        m_textFromLayout = true;
        CControlUI::ReloadText();  // this control's own texts only: its children come later
    } else if (name == "tooltip") {
        SetToolTip(value);
        m_toolTipFromLayout = true;
        CControlUI::ReloadText();
    } else if (name == "userdata") {
        SetUserData(value);
    } else if (name == "resourcetext") {
        SetResourceText(ParseUIBool(value));
    } else if (name == "virtualwnd") {
        SetVirtualWnd(value);
    } else if (name == "width") {
        SetFixedWidth(ParseUISize(value).cx);
    } else if (name == "height") {
        SetFixedHeight(ParseUISize(value).cx);
    } else if (name == "minwidth") {
        SetMinWidth(ParseUISize(value).cx);
    } else if (name == "maxwidth") {
        SetMaxWidth(ParseUISize(value).cx);
    } else if (name == "minheight") {
        SetMinHeight(ParseUISize(value).cx);
    } else if (name == "maxheight") {
        SetMaxHeight(ParseUISize(value).cx);
    } else if (name == "padding") {
        SetPadding(ParseUIRect(value));
    } else if (name == "float") {
        SetFloat(ParseUIBool(value));
    } else if (name == "pos") {
        // The floating position also fixes the size when its extent is positive. Example:
        // "10,10,110,40" gives width 100 and height 30.
        const UIRect pos = ParseUIRect(value);
        SetFloatPos(pos);
        if (pos.right > pos.left) SetFixedWidth(pos.Width());
        if (pos.bottom > pos.top) SetFixedHeight(pos.Height());
    } else if (name == "bkcolor") {
        SetBkColor(ParseUIColor(value));
    } else if (name == "bordercolor") {
        SetBorderColor(ParseUIColor(value));
    } else if (name == "bordersize") {
        SetBorderSize(ParseUISize(value).cx);
    } else if (name == "borderround") {
        SetBorderRound(ParseUISize(value));
    } else if (name == "bkimage") {
        SetBkImage(value);
    } else if (name == "foreimage") {
        SetForeImage(value);
    } else if (name == "visible") {
        SetVisible(ParseUIBool(value));
    } else if (name == "enabled") {
        SetEnabled(ParseUIBool(value));
    } else if (name == "mouse") {
        SetMouseEnabled(ParseUIBool(value));
    } else if (name == "menu") {
        SetContextMenuUsed(ParseUIBool(value));
    } else if (name == "cursor") {
        // Only "hand" selects the hand cursor; every other value selects the arrow.
        SetCursor(value == "hand" ? UICursor::Hand : UICursor::Arrow);
    } else if (name == "style") {
        // A style needs a manager to look it up, so before the control joins a window the
        // attribute does nothing.
        if (m_manager) ApplyAttributeList(m_manager->GetStyle(value));
    }
}

// name="value" pairs; either quote character works, and &quot; style escapes are
// not needed because the other quote can be used inside.
void CControlUI::ApplyAttributeList(std::string_view list) {
    // Example: a="1" b='x"y' calls SetAttribute("a","1") and then ("b","x\"y"). Parsing stops
    // silently at a pair with no '=', no opening quote or no closing quote, and earlier pairs stay
    // applied. Names are trimmed of trailing space; values are kept verbatim.
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && std::isspace(static_cast<unsigned char>(list[i]))) ++i;
        const std::size_t eq = list.find('=', i);
        if (eq == std::string_view::npos || eq + 1 >= list.size()) return;
        std::string_view name = list.substr(i, eq - i);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.remove_suffix(1);
        std::size_t q = eq + 1;
        while (q < list.size() && std::isspace(static_cast<unsigned char>(list[q]))) ++q;
        if (q >= list.size() || (list[q] != '"' && list[q] != '\'')) return;
        const std::size_t end = list.find(list[q], q + 1);
        if (end == std::string_view::npos) return;
        SetAttribute(name, list.substr(q + 1, end - q - 1));
        i = end + 1;
    }
}

// Each step draws over the ones before it, so the border ends up on top of the images and text.
void CControlUI::DoPaint(CRenderContext& ctx) {
    PaintBkColor(ctx);
    PaintBkImage(ctx);
    PaintStatusImage(ctx);
    PaintForeImage(ctx);
    PaintText(ctx);
    PaintBorder(ctx);
}

void CControlUI::PaintBkColor(CRenderContext& ctx) {
    // The top byte is the alpha of an AARRGGBB color. Zero alpha, including the default color 0,
    // skips painting.
    if ((m_bkColor >> 24) == 0) return;
    // A nonzero radius on either axis switches to a rounded fill.
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0) {
        ctx.FillRoundRect(m_pos, m_borderRound, m_bkColor);
    } else {
        ctx.FillRect(m_pos, m_bkColor);
    }
}

void CControlUI::PaintBkImage(CRenderContext& ctx) {
    if (!m_bkImage.empty()) DrawImage(ctx, m_bkImage);
}

// This is an empty hook for subclasses that show per-state images.
void CControlUI::PaintStatusImage(CRenderContext&) {}

void CControlUI::PaintForeImage(CRenderContext& ctx) {
    if (!m_foreImage.empty()) DrawImage(ctx, m_foreImage);
}

// This is an empty hook; controls that draw text override it.
void CControlUI::PaintText(CRenderContext&) {}

void CControlUI::PaintBorder(CRenderContext& ctx) {
    // A border is drawn only with both a positive size and a color whose alpha is nonzero.
    if (m_borderSize <= 0 || (m_borderColor >> 24) == 0) return;
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0) {
        ctx.DrawRoundRect(m_pos, m_borderSize, m_borderRound, m_borderColor);
    } else {
        ctx.DrawRect(m_pos, m_borderSize, m_borderColor);
    }
}

bool CControlUI::DrawImage(CRenderContext& ctx, std::string_view description) {
    // The image always spans the whole m_pos, and the return value is whatever the render context
    // reports.
    return ctx.DrawImage(m_pos, description);
}
