// CSliderUI: dragging, clicks on the track, keys and the thin-track look.
#include "ui/UISlider.h"

#include <algorithm>
#include <cstdint>

#include "ui/UIButton.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"
#include "ui/UIRender.h"

namespace {

// Colours of the default look: text is the idle thumb fill, border is the idle track and accent is
// the filled part, the active thumb and the thumb outline.
constexpr UIColor kText = 0xFFE6E8EE;
constexpr UIColor kBorder = 0xFF343945;
constexpr UIColor kAccent = 0xFF19C3A0;
// In unscaled pixels; TrackRect scales it, PaintBkColor and PaintStatusImage use it unscaled as
// the corner radius.
constexpr int kTrackThickness = 4;
// Page Up and Page Down move this many change steps; with a step of 5 one press moves 50.
constexpr int kPageSteps = 10;

}  // namespace

// Click focus only: a window that opens must not hand its arrow keys to a slider.
CSliderUI::CSliderUI() {
    GetWidget()->setFocusPolicy(Qt::ClickFocus);
}

std::string_view CSliderUI::GetClass() const {
    return "SliderUI";
}

void CSliderUI::SetChangeStep(int step) {
    // Steps below 1 become 1, so keys and the wheel always move the value.
    m_step = std::max(1, step);
}

void CSliderUI::SetThumbSize(UISize size) {
    m_thumbSize = size;
    Invalidate();
}

void CSliderUI::SetThumbImage(std::string_view image) {
    m_thumbImage = image, Invalidate();
}
void CSliderUI::SetThumbHotImage(std::string_view image) {
    m_thumbHotImage = image, Invalidate();
}
void CSliderUI::SetThumbPushedImage(std::string_view image) {
    m_thumbPushedImage = image, Invalidate();
}
void CSliderUI::SetThumbColor(UIColor color) {
    m_thumbColor = color, Invalidate();
}

void CSliderUI::SetEnabled(bool enabled) {
    CProgressUI::SetEnabled(enabled);
    // Clears hot, pushed and captured together, so a slider disabled in mid-drag does not keep
    // following the mouse or draw a pressed thumb.
    if (!enabled) m_buttonState = 0;
}

void CSliderUI::SetAttribute(std::string_view name, std::string_view value) {
    // The step is read as the cx of a parsed size; unknown names go to the progress bar.
    if (name == "step")
        SetChangeStep(ParseUISize(value).cx);
    else if (name == "thumbsize")
        SetThumbSize(ParseUISize(value));
    else if (name == "thumbimage")
        SetThumbImage(value);
    else if (name == "thumbhotimage")
        SetThumbHotImage(value);
    else if (name == "thumbpushedimage")
        SetThumbPushedImage(value);
    else if (name == "thumbcolor")
        SetThumbColor(ParseUIColor(value));
    else
        CProgressUI::SetAttribute(name, value);
}

int CSliderUI::TravelLength() const {
    const UISize thumb{Scale(m_thumbSize.cx), Scale(m_thumbSize.cy)};
    // The thumb centre can travel the control's extent minus one thumb. A 200 px wide slider with
    // a 14 px thumb at scale 1 gives 186; a control smaller than its thumb gives 0.
    const int length = m_horizontal ? m_pos.Width() - thumb.cx : m_pos.Height() - thumb.cy;
    return std::max(0, length);
}

// Values grow to the right, or upwards on a vertical slider.
int CSliderUI::TravelStart() const {
    // The thumb centre at the minimum value, half a thumb in from the left edge or up from the
    // bottom edge.
    return m_horizontal ? m_pos.left + Scale(m_thumbSize.cx) / 2
                        : m_pos.bottom - Scale(m_thumbSize.cy) / 2;
}

UIRect CSliderUI::GetThumbRect() const {
    const UISize thumb{Scale(m_thumbSize.cx), Scale(m_thumbSize.cy)};
    // The products are done in 64 bits so that a wide value range times the travel length cannot
    // overflow int.
    const std::int64_t span = static_cast<std::int64_t>(m_max) - m_min;
    // Width 200, thumb 14, range 0..100, value 50: travel = 186 * 50 / 100 = 93, so the centre
    // lies at left + 7 + 93. With an empty or inverted range the thumb stays at the start.
    const int travel =
        span > 0
            ? static_cast<int>(TravelLength() * (static_cast<std::int64_t>(m_value) - m_min) / span)
            : 0;
    if (m_horizontal) {
        const int centre = TravelStart() + travel;
        const int top = m_pos.top + (m_pos.Height() - thumb.cy) / 2;
        return {centre - thumb.cx / 2, top, centre - thumb.cx / 2 + thumb.cx, top + thumb.cy};
    }
    // Vertical sliders subtract the travel because values grow upwards from the bottom.
    const int centre = TravelStart() - travel;
    const int left = m_pos.left + (m_pos.Width() - thumb.cx) / 2;
    return {left, centre - thumb.cy / 2, left + thumb.cx, centre - thumb.cy / 2 + thumb.cy};
}

int CSliderUI::ValueAt(UIPoint point) const {
    const int length = TravelLength();
    // A control too small for travel, or a range with no width, maps every point to the minimum.
    if (length <= 0 || m_max <= m_min) return m_min;
    // The grab offset is taken off first, so the thumb does not jump by the distance between the
    // pointer and its centre when a drag starts.
    const int along = m_horizontal ? point.x - m_grabOffset - TravelStart()
                                   : TravelStart() - (point.y - m_grabOffset);
    const std::int64_t clamped = std::clamp(along, 0, length);
    const std::int64_t span = static_cast<std::int64_t>(m_max) - m_min;
    // Rounds to the nearest value: length 100, range 0..10, along 46 gives (460 + 50) / 100 = 5;
    // along 44 gives 4.
    return m_min + static_cast<int>((clamped * span + length / 2) / length);
}

UIRect CSliderUI::TrackRect() const {
    const int thickness = Scale(kTrackThickness);
    // The track is inset by half a thumb at each end, so it runs exactly between the thumb
    // centre's two extremes.
    const int half = (m_horizontal ? Scale(m_thumbSize.cx) : Scale(m_thumbSize.cy)) / 2;
    if (m_horizontal) {
        const int top = m_pos.top + (m_pos.Height() - thickness) / 2;
        return {m_pos.left + half, top, m_pos.right - half, top + thickness};
    }
    const int left = m_pos.left + (m_pos.Width() - thickness) / 2;
    return {left, m_pos.top + half, left + thickness, m_pos.bottom - half};
}

void CSliderUI::MoveTo(int value, const char* notification) {
    const int clamped = ClampValue(value);
    // A move that clamps to the current value neither repaints nor notifies.
    if (clamped == m_value) return;
    m_value = clamped;
    Invalidate();
    if (m_manager) m_manager->SendNotify(this, notification);
}

// A press on the thumb keeps the grab point under the pointer; a press on the track
// moves the thumb there at once.
void CSliderUI::BeginDrag(UIPoint point) {
    const UIRect thumb = GetThumbRect();
    m_buttonState |= UIState::Captured | UIState::Pushed;
    // Kept so EndDrag sends "valuechanged" only when the drag ends on a value other than the one
    // it started from.
    m_dragStartValue = m_value;
    if (thumb.Contains(point)) {
        m_grabOffset = m_horizontal ? point.x - (thumb.left + thumb.right) / 2
                                    : point.y - (thumb.top + thumb.bottom) / 2;
        Invalidate();
        return;
    }
    // A press on the track centres the thumb on the pointer, so the offset is zero.
    m_grabOffset = 0;
    Invalidate();
    MoveTo(ValueAt(point), "movevaluechanged");
}

void CSliderUI::EndDrag(UIPoint point) {
    m_buttonState &= ~(UIState::Captured | UIState::Pushed);
    // The value is taken again from the release point and set directly, so the last bit of motion
    // sends no "movevaluechanged"; a drag that returns to its start value sends nothing on
    // release.
    const int final = ClampValue(ValueAt(point));
    m_grabOffset = 0;
    m_value = final;
    Invalidate();
    if (final != m_dragStartValue && m_manager) m_manager->SendNotify(this, "valuechanged");
}

void CSliderUI::MoveByUser(int value) {
    const int start = m_value;
    MoveTo(value, "movevaluechanged");
    // The second notice compares with the value before the move, so it follows the first one only
    // when MoveTo really changed the value.
    if (m_value != start && m_manager) m_manager->SendNotify(this, "valuechanged");
}

bool CSliderUI::HandleKey(int key) {
    int target = m_value;
    // Left and Down lower the value, Right and Up raise it, Prior (Page Up) raises it by
    // kPageSteps steps and Next (Page Down) lowers it by as many. Home and End go to the ends;
    // every key goes through MoveByUser and its clamping.
    switch (key) {
        case VKey::Left:
        case VKey::Down:
            target = m_value - m_step;
            break;
        case VKey::Right:
        case VKey::Up:
            target = m_value + m_step;
            break;
        case VKey::Prior:
            target = m_value + m_step * kPageSteps;
            break;
        case VKey::Next:
            target = m_value - m_step * kPageSteps;
            break;
        case VKey::Home:
            target = m_min;
            break;
        case VKey::End:
            target = m_max;
            break;
        default:
            // Keys the slider does not use return false, so DoEvent passes them to the progress
            // bar.
            return false;
    }
    MoveByUser(target);
    return true;
}

void CSliderUI::DoEvent(TEventUI& event) {
    // A disabled slider takes no part in dragging, hovering, keys or the wheel; the progress bar
    // gets every event.
    if (!IsEnabled()) return CProgressUI::DoEvent(event);
    switch (event.type) {
        case UIEventType::ButtonDown:
        case UIEventType::DblClick:
            // Focus is taken first, so the slider gets the later arrow keys and the wheel (which
            // needs focus).
            CControlUI::SetFocus();
            BeginDrag(event.mouse);
            return;
        case UIEventType::MouseMove:
            if (m_buttonState & UIState::Captured) {
                MoveTo(ValueAt(event.mouse), "movevaluechanged");
            } else {
                const bool hot = GetThumbRect().Contains(event.mouse);
                // Repaints only when the hot state flips, not on every pointer move over the
                // slider.
                if (hot != ((m_buttonState & UIState::Hot) != 0)) {
                    m_buttonState =
                        hot ? (m_buttonState | UIState::Hot) : (m_buttonState & ~UIState::Hot);
                    Invalidate();
                }
            }
            return;
        case UIEventType::ButtonUp:
            if (m_buttonState & UIState::Captured) EndDrag(event.mouse);
            return;
        case UIEventType::MouseLeave:
            m_buttonState &= ~UIState::Hot;
            Invalidate();
            return;
        case UIEventType::KeyDown:
            if (HandleKey(event.key)) return;
            break;
        case UIEventType::ScrollWheel:
            // Only a slider the user is working with takes the wheel, so that wheeling
            // over a page of sliders still scrolls the page.
            if (IsFocused() && event.wheelDelta != 0) {
                // One wheel notch moves one step either way and sends only "valuechanged".
                MoveTo(m_value + (event.wheelDelta > 0 ? m_step : -m_step), "valuechanged");
                return;
            }
            break;
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::PaintBkColor(CRenderContext& ctx) {
    // A background image replaces the thin track; the base draws it.
    if (!m_bkImage.empty()) return;
    ctx.FillRoundRect(TrackRect(), {kTrackThickness, kTrackThickness},
                      m_bkColor != 0 ? m_bkColor : kBorder);
}

void CSliderUI::PaintStatusImage(CRenderContext& ctx) {
    const UIRect thumb = GetThumbRect();
    const int centreX = (thumb.left + thumb.right) / 2;
    const int centreY = (thumb.top + thumb.bottom) / 2;
    if (!m_foreImage.empty()) {
        // The fore image is clipped to the part before the thumb centre: left of it when
        // horizontal, below it when vertical.
        const UIRect shown = m_horizontal ? UIRect{m_pos.left, m_pos.top, centreX, m_pos.bottom}
                                          : UIRect{m_pos.left, centreY, m_pos.right, m_pos.bottom};
        ctx.PushClip(shown);
        DrawImage(ctx, m_foreImage);
        ctx.PopClip();
    } else if (m_bkImage.empty()) {
        UIRect fill = TrackRect();
        if (m_horizontal)
            fill.right = centreX;
        else
            fill.top = centreY;
        ctx.FillRoundRect(fill, {kTrackThickness, kTrackThickness},
                          m_foreColor != 0 ? m_foreColor : kAccent);
    }
    PaintThumb(ctx);
}

void CSliderUI::PaintThumb(CRenderContext& ctx) {
    const UIRect thumb = GetThumbRect();
    const bool pushed = (m_buttonState & UIState::Pushed) != 0;
    const bool hot = (m_buttonState & UIState::Hot) != 0;
    const std::string* image = &m_thumbImage;
    // Pushed wins over hot; a state without its own image uses the normal one.
    if (pushed && !m_thumbPushedImage.empty())
        image = &m_thumbPushedImage;
    else if (hot && !m_thumbHotImage.empty())
        image = &m_thumbHotImage;
    // When there is no image or DrawImage returns false, a round thumb is drawn: accent while hot
    // or pushed, else the thumb colour, else the text colour.
    if (!image->empty() && ctx.DrawImage(thumb, *image)) return;
    const UIColor fill = (pushed || hot) ? kAccent : (m_thumbColor != 0 ? m_thumbColor : kText);
    ctx.FillEllipse(thumb, fill);
    ctx.DrawEllipse(thumb, 2, kAccent);
}
