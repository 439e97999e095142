// CComboUI and its drop list.
#include "ui/UICombo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>

#include "ui/UIButton.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"
#include "ui/UIRender.h"

namespace {

// These are the built-in colours, used wherever the skin's list info or the combo itself leaves a
// colour at zero.
constexpr UIColor kPanel = 0xFF1F2229;
constexpr UIColor kRaised = 0xFF2A2E37;
constexpr UIColor kBorder = 0xFF343945;
constexpr UIColor kSecondary = 0xFF9AA1AE;
constexpr UIColor kAccent = 0xFF19C3A0;
constexpr UIColor kSelectedBk = 0x5519C3A0;
constexpr UISize kCorner{8, 8};  // 4 px radius
constexpr int kArrowInset = 12;  // arrow centre from the right edge
constexpr int kArrowHalf = 4;
// One wheel event scrolls this many rows, each measured by the first row's height.
constexpr int kWheelRows = 3;

}  // namespace

// The pop-up list of a combo. It reads the combo's items each time it paints, so
// changes made while it is open show at once.
class CComboDropList : public QWidget {
public:
    // As a Qt::Popup, the list closes on a click outside it. Being a child of the combo's widget,
    // it is deleted with that widget. Mouse tracking lets the hot row follow the pointer with no
    // button down.
    explicit CComboDropList(CComboUI& owner)
        : QWidget(owner.GetWidget(), Qt::Popup | Qt::FramelessWindowHint), m_owner(&owner) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("ComboDropList"));
    }
    // The combo is going away; the list only waits to be deleted.
    void Detach() { m_owner = nullptr; }
    void Open();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The list can be hidden by a pick, Escape or an outside click. In every case the combo is
    // repainted, because IsDropped reads the list's visibility and drives the pushed image and the
    // accent border.
    void hideEvent(QHideEvent*) override {
        if (m_owner) m_owner->Invalidate();
    }

private:
    struct Row {
        int index;
        // The rect already includes the scroll offset, so a row above the view has a negative top.
        QRect rect;  // local, scrolled
    };
    std::vector<Row> Rows() const;
    int ContentHeight() const;
    int Border() const { return Scale(1); }
    int Scale(int v) const {
        const CPaintManagerUI* pm = m_owner ? m_owner->GetManager() : nullptr;
        return pm ? pm->ScaleValue(v) : v;
    }
    int RowAt(QPoint point) const;
    void ScrollTo(int index);
    void SetScroll(int scroll);
    void MoveHot(int direction);
    void Pick(int index);
    void PaintRow(CRenderContext& ctx, const Row& row, const TListInfoUI& info);

    // This is null after Detach; every path that reaches the combo checks it first.
    CComboUI* m_owner;
    // This is the index in the combo's items of the row under the pointer or keyboard, or -1 for
    // none.
    int m_hot = -1;
    // This is the number of pixels scrolled, kept between 0 and content plus borders minus the
    // list height.
    int m_scroll = 0;
};

// Visible items are stacked from the top border minus the scroll. Each item takes the height it
// estimates for the list width. Hidden items are skipped but keep their indices. For example, with
// border 1, scroll 10 and rows of 24, the first row's top is -9 and the second's is 15.
std::vector<CComboDropList::Row> CComboDropList::Rows() const {
    std::vector<Row> rows;
    if (!m_owner) return rows;
    const int width = this->width();
    int top = Border() - m_scroll;
    for (int i = 0; i < m_owner->GetCount(); ++i) {
        CControlUI* item = m_owner->GetItemAt(i);
        if (!item->IsVisible()) continue;
        // The 1 px minimum lets a zero-height item still hold a row that RowAt and ScrollTo can
        // find.
        const int height = std::max(1, item->EstimateSize({width, 0}).cy);
        rows.push_back({i, QRect(Border(), top, width - 2 * Border(), height)});
        top += height;
    }
    return rows;
}

// This is recomputed from Rows on every call, so it always matches the current items.
int CComboDropList::ContentHeight() const {
    int height = 0;
    for (const Row& row : Rows()) height += row.rect.height();
    return height;
}

int CComboDropList::RowAt(QPoint point) const {
    // A point on the border or outside gives -1 even when a row's rect would reach it.
    if (!rect().adjusted(Border(), Border(), -Border(), -Border()).contains(point)) return -1;
    for (const Row& row : Rows()) {
        if (row.rect.contains(point)) return row.index;
    }
    return -1;
}

// The width is fixed first (the drop box width, scaled, or the combo's width), and only then is
// the content measured. The height is the content plus borders, capped at the drop box height plus
// borders. For example, 5 rows of 24 with border 1 give 122; with a box height of 80 the list is
// min(122, 82) = 82.
void CComboDropList::Open() {
    if (!m_owner) return;
    QWidget* anchor = m_owner->GetWidget();
    const UISize box = m_owner->GetDropBoxSize();
    const int width = box.cx > 0 ? Scale(box.cx) : anchor->width();
    resize(width, 1);  // rows are measured at this width
    // The scroll is reset before measuring, so rows are laid out from the top.
    m_scroll = 0;
    const int content = ContentHeight() + 2 * Border();
    const int height = box.cy > 0 ? std::min(content, Scale(box.cy) + 2 * Border()) : content;
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect avail = screen->availableGeometry();
        // The list flips above the combo only when it overflows below and fits above; otherwise it
        // stays below even if it is cut off.
        if (at.y() + height > avail.bottom() && at.y() - anchor->height() - height >= avail.top())
            at.setY(at.y() - anchor->height() - height);
        // The max keeps the clamp range valid when the list is wider than the screen; the list
        // then sits at the left edge.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - width)));
    }
    setGeometry(QRect(at, QSize(width, height)));
    // With no selection the index is -1, ScrollTo finds no row, and the scroll stays at 0.
    m_hot = m_owner->GetCurSel();
    ScrollTo(m_hot);
    show();
    // Focus lets the arrows, Enter and Escape reach keyPressEvent.
    setFocus(Qt::PopupFocusReason);
}

void CComboDropList::SetScroll(int scroll) {
    // For example, 122 px of content in an 82 px list allows scrolling from 0 to 40. A list that
    // shows everything cannot scroll.
    const int range = std::max(0, ContentHeight() + 2 * Border() - height());
    m_scroll = std::clamp(scroll, 0, range);
    update();
}

// The scroll moves just enough to bring the row fully inside the borders. The +1 accounts for
// QRect's bottom being top + height - 1. For example, with height 82, border 1 and a row bottom of
// 95, the scroll grows by 95 - 81 + 1 = 15.
void CComboDropList::ScrollTo(int index) {
    for (const Row& row : Rows()) {
        if (row.index != index) continue;
        if (row.rect.top() < Border())
            SetScroll(m_scroll - (Border() - row.rect.top()));
        else if (row.rect.bottom() >= height() - Border())
            SetScroll(m_scroll + row.rect.bottom() - (height() - Border()) + 1);
        return;
    }
}

void CComboDropList::paintEvent(QPaintEvent*) {
    if (!m_owner) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    CRenderContext::Backend backend{painter};
    CRenderContext ctx(backend, m_owner->GetManager());
    const UIRect all{0, 0, width(), height()};
    ctx.FillRect(all, kPanel);
    const TListInfoUI& info = *m_owner->GetListInfo();
    // Rows are clipped inside the border, and the border is drawn last so no row covers it.
    ctx.PushClip(all.Deflate({Border(), Border(), Border(), Border()}));
    for (const Row& row : Rows()) {
        // Rows wholly outside the list are not painted.
        if (row.rect.bottom() < 0 || row.rect.top() > height()) continue;
        PaintRow(ctx, row, info);
    }
    ctx.PopClip();
    ctx.DrawRect(all, 1, kBorder);
}

void CComboDropList::PaintRow(CRenderContext& ctx, const Row& row, const TListInfoUI& info) {
    CControlUI* item = m_owner->GetItemAt(row.index);
    const UIRect rc = FromQRect(row.rect);
    const bool selected = row.index == m_owner->GetCurSel();
    // A disabled row never shows as hot, even when it is m_hot.
    const bool hot = row.index == m_hot && item->IsEnabled();
    ctx.FillRect(rc, item->GetBkColor() != 0 ? item->GetBkColor() : info.bkColor);
    // The selected overlay wins over hot. Each overlay uses the list info colour and falls back to
    // the built-in one when that colour is zero.
    if (selected)
        ctx.FillRect(rc, info.selectedBkColor != 0 ? info.selectedBkColor : kSelectedBk);
    else if (hot)
        ctx.FillRect(rc, info.hotBkColor != 0 ? info.hotBkColor : kRaised);
    const UIColor color = ListRowTextColor(info, item->IsEnabled(), selected, hot);
    const double opacity = ctx.GetOpacity();
    // Disabled items draw at 40% opacity. The previous opacity is restored afterwards so later
    // rows are unaffected.
    if (!item->IsEnabled()) ctx.SetOpacity(0.4);
    DrawListText(ctx, rc.Deflate(ctx.Scale(info.textPadding)), item->GetText(), color, info,
                 info.textStyle);
    ctx.SetOpacity(opacity);
}

void CComboDropList::mouseMoveEvent(QMouseEvent* e) {
    const int hot = RowAt(e->position().toPoint());
    // The list repaints only when the hot row changes. Moving onto the border clears it to -1.
    if (hot == m_hot) return;
    m_hot = hot;
    update();
}

void CComboDropList::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int index = RowAt(e->position().toPoint());
    // An item is picked on release, not on press. A release on the border or on a disabled row
    // leaves the list open.
    if (index >= 0 && m_owner && m_owner->GetItemAt(index)->IsEnabled()) Pick(index);
}

void CComboDropList::wheelEvent(QWheelEvent* e) {
    const std::vector<Row> rows = Rows();
    const int step = rows.empty() ? 0 : rows.front().rect.height() * kWheelRows;
    // Only the sign of the delta is used, so each event scrolls three rows whatever its size. An
    // empty list gives a step of 0 and does not move.
    SetScroll(m_scroll - (e->angleDelta().y() > 0 ? step : -step));
}

void CComboDropList::MoveHot(int direction) {
    if (!m_owner) return;
    // Hidden and disabled items are skipped. If no item qualifies, m_hot stays where it was, so
    // the keys stop at either end.
    for (int i = m_hot + direction; i >= 0 && i < m_owner->GetCount(); i += direction) {
        const CControlUI* item = m_owner->GetItemAt(i);
        if (!item->IsVisible() || !item->IsEnabled()) continue;
        m_hot = i;
        ScrollTo(i);
        update();
        return;
    }
}

void CComboDropList::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Up:
            MoveHot(-1);
            break;
        case Qt::Key_Down:
            MoveHot(+1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with no hot row only closes the list.
            if (m_hot >= 0)
                Pick(m_hot);
            else
                hide();
            break;
        case Qt::Key_Escape:
            hide();
            break;
        default:
            // Unhandled keys go to QWidget. Handled ones are accepted, so they do not also reach
            // the combo.
            QWidget::keyPressEvent(e);
            return;
    }
    e->accept();
}

// The selection handler may delete the combo, and with it this list (later): nothing
// here touches members after the selection.
void CComboDropList::Pick(int index) {
    CComboUI* owner = m_owner;
    // Hiding first closes the list before the "itemselect" handler runs.
    hide();
    if (owner) owner->SelectItem(index, false, true);
}

// ---- CComboUI ----

struct CComboUI::Impl {
    // QPointer turns null if Qt deletes the list with its parent widget, so the checks below never
    // touch a deleted list.
    QPointer<CComboDropList> dropList;

    ~Impl() {
        if (!dropList) return;
        // Detaching first means any event the list handles before deleteLater runs finds no owner.
        dropList->Detach();
        dropList->hide();
        dropList->deleteLater();  // it may be handling the event that deletes the combo
    }
};

// The right padding of 24 leaves room for the arrow, which is painted 12 px (scaled) in from the
// right edge.
CComboUI::CComboUI() : m_impl(std::make_unique<Impl>()), m_textPadding{8, 0, 24, 0} {
    // Click focus only: a window that opens must not hand its keys to a combo.
    GetWidget()->setFocusPolicy(Qt::ClickFocus);
    // A click on the combo while its list is open only closes the list.
    GetWidget()->setAttribute(Qt::WA_NoMouseReplay);
}

CComboUI::~CComboUI() = default;

std::string_view CComboUI::GetClass() const {
    return "ComboUI";
}

// This gives null for a child that is not a list item, and NextSelectable skips such children.
IListItemUI* CComboUI::ListItemAt(int index) const {
    return ListItems::ItemAt(*this, index);
}

void CComboUI::Reindex() {
    ListItems::Reindex(*this);
    // An open list is repainted because row indices may have shifted.
    if (m_impl->dropList) m_impl->dropList->update();
}

CControlUI* CComboUI::AddAt(std::unique_ptr<CControlUI> control, int index) {
    // A null control changes nothing.
    if (!control) return nullptr;
    ListItems::Adopt(control.get(), this);
    CControlUI* added = CContainerUI::AddAt(std::move(control), index);
    // The selection is adjusted from the index where the item actually landed, not from the index
    // requested.
    m_curSel = ListItems::SelectionAfterInsert(m_curSel, GetItemIndex(added));
    Reindex();
    return added;
}

// Removal goes through Detach so the selection and indices are updated. Dropping the returned
// pointer deletes the control.
bool CComboUI::Remove(CControlUI* control) {
    return Detach(control) != nullptr;
}

void CComboUI::RemoveAll() {
    // The selection is cleared before the items go, so no stale index survives.
    m_curSel = -1;
    CContainerUI::RemoveAll();
    Invalidate();
    if (m_impl->dropList) m_impl->dropList->update();
}

std::unique_ptr<CControlUI> CComboUI::Detach(CControlUI* control) {
    // The index is read before the base Detach, because afterwards the control is no longer in the
    // container. A control not found gives null and changes nothing.
    const int index = GetItemIndex(control);
    std::unique_ptr<CControlUI> owned = CContainerUI::Detach(control);
    if (!owned) return nullptr;
    ListItems::Release(owned.get());
    m_curSel = ListItems::SelectionAfterRemoval(m_curSel, index);
    Reindex();
    Invalidate();
    return owned;
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool notify) {
    // Focus is taken even when the index is already selected.
    if (takeFocus) CControlUI::SetFocus();
    // Choosing the current item again succeeds without repainting or notifying.
    if (index == m_curSel) return true;
    const int old = m_curSel;
    if (!ListItems::MoveSelection(*this, m_curSel, index)) return false;
    Invalidate();
    // The new index goes in WPARAM and the previous one, possibly -1, in LPARAM.
    if (notify && m_manager)
        m_manager->SendNotify(this, "itemselect", static_cast<WPARAM>(index),
                              static_cast<LPARAM>(old));
    return true;
}

// This returns the first child whose user data matches, or -1.
int CComboUI::FindItemByUserData(std::string_view userData) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->GetUserData() == userData) return i;
    }
    return -1;
}

// With no item at the selection, the text is empty. PaintText draws this text and accessibility
// reads it as the combo's value.
std::string CComboUI::GetText() const {
    const CControlUI* item = GetItemAt(m_curSel);
    return item ? item->GetText() : std::string();
}

bool CComboUI::IsDropped() const {
    // A hidden list is kept for reuse, so dropped means it exists and is visible.
    return m_impl->dropList && m_impl->dropList->isVisible();
}

void CComboUI::ShowDropList() {
    const bool anyShown = std::any_of(m_items.begin(), m_items.end(),
                                      [](const auto& item) { return item->IsVisible(); });
    // A combo with no visible item does not open.
    if (!anyShown) return;
    // The list is created once and reopened on later calls.
    if (!m_impl->dropList) m_impl->dropList = new CComboDropList(*this);  // owned by our widget
    m_impl->dropList->Open();
    Invalidate();
}

void CComboUI::CloseDropList() {
    if (m_impl->dropList) m_impl->dropList->hide();
}

void CComboUI::SetDropBoxSize(UISize size) {
    m_dropBoxSize = size;
}

void CComboUI::SetTextPadding(const UIRect& padding) {
    m_textPadding = padding;
    Invalidate();
}

void CComboUI::SetNormalImage(std::string_view image) {
    m_normalImage = image, Invalidate();
}
void CComboUI::SetHotImage(std::string_view image) {
    m_hotImage = image, Invalidate();
}
void CComboUI::SetPushedImage(std::string_view image) {
    m_pushedImage = image, Invalidate();
}
void CComboUI::SetDisabledImage(std::string_view image) {
    m_disabledImage = image, Invalidate();
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate()) return false;
    // The list opens only when the base Activate allows it.
    ShowDropList();
    return true;
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "dropboxsize")
        SetDropBoxSize(ParseUISize(value));
    else if (name == "textpadding")
        SetTextPadding(ParseUIRect(value));
    else if (name == "normalimage")
        SetNormalImage(value);
    else if (name == "hotimage")
        SetHotImage(value);
    else if (name == "pushedimage")
        SetPushedImage(value);
    else if (name == "disabledimage")
        SetDisabledImage(value);
    else if (SetListInfoAttribute(m_listInfo, name, value))
        Invalidate();
    else
        CContainerUI::SetAttribute(name, value);
}

// This steps from `from` in `direction`, skipping non-items, hidden and disabled items, and gives
// -1 at the end. Home starts from -1 going down and End from the count going up, so each finds the
// first or last selectable item.
int CComboUI::NextSelectable(int from, int direction) const {
    for (int i = from + direction; i >= 0 && i < GetCount(); i += direction) {
        const CControlUI* item = GetItemAt(i);
        if (ListItemAt(i) && item->IsVisible() && item->IsEnabled()) return i;
    }
    return -1;
}

void CComboUI::SetHot(bool hot) {
    m_buttonState = hot ? (m_buttonState | UIState::Hot) : (m_buttonState & ~UIState::Hot);
    Invalidate();
}

void CComboUI::DoEvent(TEventUI& event) {
    if (!IsEnabled()) return CContainerUI::DoEvent(event);
    switch (event.type) {
        case UIEventType::ButtonDown:
        case UIEventType::DblClick:
            // A press while open only closes the list.
            if (IsDropped())
                CloseDropList();
            else
                Activate();
            return;
        case UIEventType::ButtonUp:
            // Release is swallowed, since the press already acted.
            return;
        case UIEventType::MouseEnter:
            SetHot(true);
            return;
        case UIEventType::MouseLeave:
            SetHot(false);
            return;
        case UIEventType::KeyDown: {
            int target = -1;
            if (event.key == VKey::Down && (event.keyState & KeyState::Alt)) {
                Activate();  // Alt+Down opens the list, as a click does
                return;
            }
            // Up, Down, Home and End change the selection without opening the list, and notify
            // each move. At an end nothing changes.
            if (event.key == VKey::Up)
                target = NextSelectable(m_curSel, -1);
            else if (event.key == VKey::Down)
                target = NextSelectable(m_curSel, +1);
            else if (event.key == VKey::Home)
                target = NextSelectable(-1, +1);
            else if (event.key == VKey::End)
                target = NextSelectable(GetCount(), -1);
            else if (event.key == VKey::Space)
                Activate();
            if (target >= 0) SelectItem(target, false, true);
            return;
        }
        default:
            CContainerUI::DoEvent(event);
    }
}

void CComboUI::ReloadText() {
    CContainerUI::ReloadText();
    Invalidate();
    // Reloaded texts change the combo and every row of an open list, so both repaint.
    if (m_impl->dropList) m_impl->dropList->update();
}

void CComboUI::PaintStatusImage(CRenderContext& ctx) {
    const bool hot = (m_buttonState & UIState::Hot) != 0;
    const std::string* image = &m_normalImage;
    // The image order is disabled, dropped (pushed image), hot, then normal. A set image is drawn
    // alone, with no built-in box and no arrow.
    if (!IsEnabled() && !m_disabledImage.empty())
        image = &m_disabledImage;
    else if (IsDropped() && !m_pushedImage.empty())
        image = &m_pushedImage;
    else if (hot && !m_hotImage.empty())
        image = &m_hotImage;
    if (!image->empty()) {
        DrawImage(ctx, *image);
        return;
    }
    // The built-in box is drawn only when the skin gives neither a background colour nor an image.
    if (m_bkColor == 0 && m_bkImage.empty()) {
        ctx.FillRoundRect(m_pos, kCorner, hot ? kBorder : kRaised);
        ctx.DrawRoundRect(m_pos, 1, kCorner, IsDropped() ? kAccent : kBorder);
    }
    const int cx = m_pos.right - ctx.Scale(kArrowInset);
    const int cy = (m_pos.top + m_pos.bottom) / 2;
    const int half = ctx.Scale(kArrowHalf);
    // The two strokes form a down chevron. With a half of 4 it runs from (cx-4, cy-2) to (cx,
    // cy+2) to (cx+4, cy-2).
    ctx.DrawLine({cx - half, cy - half / 2}, {cx, cy + half / 2}, 1, kSecondary);
    ctx.DrawLine({cx, cy + half / 2}, {cx + half, cy - half / 2}, 1, kSecondary);
}

void CComboUI::PaintText(CRenderContext& ctx) {
    const std::string text = GetText();
    if (text.empty()) return;
    UIColor color = m_listInfo.textColor;
    // The disabled colour applies only if one is set.
    if (!IsEnabled() && m_listInfo.disabledTextColor != 0) color = m_listInfo.disabledTextColor;
    // Only the horizontal alignment is taken from the list style. The combo's text is always one
    // vertically centred line, cut with an ellipsis.
    const unsigned style = (m_listInfo.textStyle & (TextStyle::Center | TextStyle::Right)) |
                           TextStyle::VCenter | TextStyle::SingleLine | TextStyle::EndEllipsis;
    const UIRect rc = m_pos.Deflate(ctx.Scale(m_textPadding));
    DrawListText(ctx, rc, text, color, m_listInfo, style);
}

// The items are shown by the drop list, not inside the combo.
int CComboUI::LayoutChildren(const UIRect& inner) {
    // Items get an empty rect at the inner top-left corner, so they take no room inside the combo.
    for (auto& item : m_items) item->SetPos({inner.left, inner.top, inner.left, inner.top}, false);
    return 0;
}
