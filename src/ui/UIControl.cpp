// CControlUI: identity, text, state, geometry, attributes and default input handling.
#include <QAccessible>
#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/Events.h"
#include "platform/WindowMessages.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"
#include "ui/UIResource.h"

namespace {

// Compares ASCII letters without regard to case. The sizes are checked first, so std::equal never
// reads past the end of b. Each char is cast to unsigned char because tolower on a negative char
// value is undefined.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Each control creates its own widget at construction and passes it a reference back to this
// control, so the widget can call DoPaint and DoEvent on it.
CControlUI::CControlUI() : m_widget(std::make_unique<CControlWidget>(*this)) {}

// The manager's ReapObjects runs first, while the control is still whole. The widget is then moved
// out and handed to DisposeWidget instead of being destroyed by the unique_ptr, which leaves
// m_widget empty afterwards.
CControlUI::~CControlUI() {
    if (m_manager) m_manager->ReapObjects(this);
    DisposeWidget(std::move(m_widget));
}

// The name also becomes the widget's object name and, through UpdateAccessibility, its accessible
// description.
void CControlUI::SetName(std::string_view name) {
    m_name = name;
    m_widget->setObjectName(ToQString(name));
    UpdateAccessibility();
}

std::string_view CControlUI::GetClass() const {
    return "ControlUI";
}

// Example: GetClass() gives "ButtonUI" and className is "button". The direct compare fails because
// the sizes are 8 and 6. stripUi turns them into "Button" and "button", which match, so the result
// is true. A bare "UI" is not stripped to an empty string, because stripping needs a size above 2.
bool CControlUI::IsClass(std::string_view className) const {
    const std::string_view cls = GetClass();
    if (EqualsNoCase(cls, className)) return true;
    const auto stripUi = [](std::string_view s) {
        return s.size() > 2 && EqualsNoCase(s.substr(s.size() - 2), "UI")
                   ? s.substr(0, s.size() - 2)
                   : s;
    };
    return EqualsNoCase(stripUi(cls), stripUi(className));
}

// The old manager reaps only when the manager really changes, and the widget is re-parented only
// when the parent changes. A null parent leaves the widget's Qt parent as it was. Visibility is
// applied again because the widget may just have gained a parent. DoInit runs at most once, only
// when init is true and a manager is given, and m_inited is set before it is called.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    if (m_manager && m_manager != manager) m_manager->ReapObjects(this);
    m_manager = manager;
    if (m_parent != parent) {
        m_parent = parent;
        if (parent) m_widget->setParent(parent->GetWidget());
    }
    ApplyWidgetVisibility();
    if (init && manager && !m_inited) {
        m_inited = true;
        DoInit();
    }
}

// A leaf control tests only itself; containers override this to search their children too.
CControlUI* CControlUI::FindControl(const std::function<bool(CControlUI*)>& match) {
    return match(this) ? this : nullptr;
}

CControlUI* CControlUI::FindNamed(std::string_view name) {
    // Unnamed controls have an empty m_name, so an empty query would match the first of them; it
    // returns null instead.
    if (name.empty()) return nullptr;
    return FindControl([name](CControlUI* control) { return control->GetName() == name; });
}

namespace {

// A layout's text or tooltip that names a language key shows the key's text in every
// window; a resource-text control also asks the window for the texts of keys the files
// lack.
std::string ResolveText(const std::string& text, bool resourceText, bool fromLayout) {
    // Plain program text outside resource mode comes back unchanged. In resource mode the text is
    // a key passed to GetText. Layout text uses FindLanguageText, and when no language text exists
    // for it, the literal string is shown.
    if (text.empty() || (!resourceText && !fromLayout)) return text;
    const CResourceManager& resources = CResourceManager::Instance();
    if (resourceText) return resources.GetText(text);
    return resources.FindLanguageText(text).value_or(text);
}

// Controls belong to the UI thread: a worker that changes one directly is a bug that
// debug builds (and so the tests) stop at once.
void RequireUiThread() {
#ifndef NDEBUG
    // The check is made only in debug builds and only once an application object exists.
    if (QCoreApplication::instance() != nullptr && !IsUiThread()) {
        std::fputs("a control was changed off the UI thread\n", stderr);
        std::abort();
    }
#endif
}

}  // namespace

// The text is resolved on every call, so a language switch shows without storing a translated
// copy.
std::string CControlUI::GetText() const {
    return ResolveText(m_text, m_resourceText, m_textFromLayout);
}

void CControlUI::SetText(std::string_view text) {
    // The flag is cleared before the equality check. Setting the same text from code therefore
    // still stops its language lookup, even though the early return skips the relayout.
    m_textFromLayout = false;
    if (m_text == text) return;
    m_text = text;
    UpdateAccessibility();
    NeedParentUpdate();
}

void CControlUI::SetResourceText(bool resourceText) {
    if (m_resourceText == resourceText) return;
    m_resourceText = resourceText;
    ReloadText();
}

// The base version refreshes only the tooltip, accessibility and the parent's layout. The text
// itself is resolved on each GetText call.
void CControlUI::ReloadText() {
    m_widget->setToolTip(ToQString(GetToolTip()));
    UpdateAccessibility();
    NeedParentUpdate();
}

std::string CControlUI::GetToolTip() const {
    return ResolveText(m_toolTip, m_resourceText, m_toolTipFromLayout);
}

// Unlike SetText there is no early return: the widget always receives the resolved tooltip.
void CControlUI::SetToolTip(std::string_view toolTip) {
    m_toolTipFromLayout = false;
    m_toolTip = toolTip;
    m_widget->setToolTip(ToQString(GetToolTip()));
    UpdateAccessibility();
}

std::string CControlUI::GetVirtualWnd() const {
    // The lookup climbs parents until one has a non-empty value. A root without one returns an
    // empty string.
    if (!m_virtualWnd.empty() || !m_parent) return m_virtualWnd;
    return m_parent->GetVirtualWnd();
}

void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    ApplyWidgetVisibility();
    NeedParentUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // This triggers only a repaint, not a relayout, because enabling does not change the size.
    m_widget->setEnabled(enabled);
    Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled) {
    m_mouseEnabled = enabled;
    // The Qt attribute lets mouse events pass through the widget to whatever lies beneath it.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool CControlUI::IsFocused() const {
    return m_manager && m_manager->GetFocus() == this;
}

void CControlUI::SetFocus() {
    if (m_manager) m_manager->SetFocus(this);
}

// The base version only reports whether an action is allowed; subclasses perform the action.
bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::SetCursor(UICursor cursor) {
    // The array is indexed by the enum's value, so its order must match UICursor: Arrow, Hand,
    // IBeam, SizeWE, SizeNS.
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor,
                                                  Qt::IBeamCursor, Qt::SizeHorCursor,
                                                  Qt::SizeVerCursor};
    m_widget->setCursor(kShapes[static_cast<int>(cursor)]);
}

// An inverted rect collapses to zero size, so {10,10,5,30} becomes {10,10,10,30}. m_pos keeps
// window client coordinates, but the widget's geometry is relative to the parent. With the parent
// at left 100, top 50 and rc at 120,60, the widget sits at 20,10. A root uses a zero offset.
void CControlUI::SetPos(const UIRect& rc, bool needInvalidate) {
    UIRect fixed = rc;
    if (fixed.right < fixed.left) fixed.right = fixed.left;
    if (fixed.bottom < fixed.top) fixed.bottom = fixed.top;
    m_pos = fixed;
    const UIRect parentPos = m_parent ? m_parent->GetPos() : UIRect{};
    m_widget->setGeometry(ToQRect(fixed.Offset(-parentPos.left, -parentPos.top)));
    if (needInvalidate) Invalidate();
}

void CControlUI::SetFixedWidth(int cx) {
    // Negative widths clamp to 0, which the header defines as taking a share of the space.
    m_fixedSize.cx = std::max(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    m_fixedSize.cy = std::max(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    m_minSize.cx = std::max(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
    m_maxSize.cx = std::max(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
    m_minSize.cy = std::max(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
    m_maxSize.cy = std::max(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetPadding(const UIRect& padding) {
    m_padding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool isFloat) {
    m_float = isFloat;
    NeedParentUpdate();
}

void CControlUI::SetFloatPos(const UIRect& pos) {
    m_floatPos = pos;
    NeedParentUpdate();
}

UISize CControlUI::EstimateSize(UISize) {
    // The offered space is ignored. A fixed width of 100 becomes ScaleValue(100), and a width of 0
    // stays 0 so the container decides.
    return {Scale(m_fixedSize.cx), Scale(m_fixedSize.cy)};
}

void CControlUI::SetBkColor(UIColor color) {
    m_bkColor = color;
    Invalidate();
}

void CControlUI::SetBorderColor(UIColor color) {
    m_borderColor = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    m_borderSize = std::max(0, size);
    Invalidate();
}

void CControlUI::SetBorderRound(UISize round) {
    m_borderRound = round;
    Invalidate();
}

void CControlUI::SetBkImage(std::string_view image) {
    m_bkImage = image;
    Invalidate();
}

void CControlUI::SetForeImage(std::string_view image) {
    m_foreImage = image;
    Invalidate();
}

void CControlUI::Invalidate() {
    RequireUiThread();
    // The null check matters because the destructor moves the widget out.
    if (m_widget) m_widget->update();
}

void CControlUI::NeedUpdate() {
    if (m_manager) m_manager->NeedUpdate();
    Invalidate();
}

void CControlUI::NeedParentUpdate() {
    // A size change affects the parent's layout, so the parent lays out again. A root has no
    // parent and lays out itself.
    if (m_parent) {
        m_parent->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

// A context menu with "menu" enabled sends the notification and stops. Timer, hover, keyboard and
// focus events stop here. Mouse buttons, the wheel and an unclaimed context menu bubble up to the
// parent. At the root, only a left press reaches the manager, and only when the manager has a
// host.
void CControlUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case UIEventType::ContextMenu:
            if (m_contextMenuUsed && m_manager) {
                m_manager->SendNotify(this, "menu", 0, 0);
                return;
            }
            break;
        case UIEventType::Timer:
        case UIEventType::MouseEnter:
        case UIEventType::MouseLeave:
        case UIEventType::MouseMove:
        case UIEventType::KeyDown:
        case UIEventType::KeyUp:
        case UIEventType::Char:
        case UIEventType::SetFocus:
        case UIEventType::KillFocus:
            return;
        case UIEventType::ButtonDown:
        case UIEventType::ButtonUp:
        case UIEventType::DblClick:
        case UIEventType::RButtonDown:
        case UIEventType::RButtonUp:
        case UIEventType::ScrollWheel:
            break;
    }
    if (m_parent) {
        m_parent->DoEvent(event);
    } else if (event.type == UIEventType::ButtonDown && m_manager && m_manager->GetHost()) {
        m_manager->HandleUnclaimedButtonDown(event.mouse);
    }
}

void CControlUI::ApplyWidgetVisibility() {
    // A widget with no Qt parent stays hidden even when m_visible is true, so an unplaced control
    // never shows as a top-level window.
    const bool placed = m_widget->parentWidget() != nullptr;
    m_widget->setVisible(placed && m_visible);
}

void CControlUI::UpdateAccessibility() {
    const QString description = ToQString(m_name);
    const QString name = ToQString(AccessibleNameOf(*this));
    m_widget->setAccessibleDescription(description);
    m_widget->setAccessibleName(name);
    // A native field inside the control (an edit's) takes the focus itself: a screen reader
    // names it as the control.
    for (QWidget* child : m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<CControlWidget*>(child) != nullptr) continue;
        child->setAccessibleDescription(description);
        child->setAccessibleName(name);
    }
}

int CControlUI::Scale(int value) const {
    // Without a manager values pass unscaled, so Scale(10) is 10 before the control joins a
    // window.
    return m_manager ? m_manager->ScaleValue(value) : value;
}

UIRect CControlUI::Scale(const UIRect& rc) const {
    return m_manager ? m_manager->ScaleRect(rc) : rc;
}
