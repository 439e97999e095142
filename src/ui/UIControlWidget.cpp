// The widget behind each control: paints through DoPaint() and turns Qt input into
// TEventUI for DoEvent().
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/Events.h"
#include "ui/UIButton.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"

namespace {

// Nesting depth of input delivery: a count rather than a flag, so a guard ending in a nested
// dispatch does not end the deferred-deletion window of the outer one.
int g_dispatchDepth = 0;
// Pen width and corner radius of the keyboard focus ring that paintEvent draws around keyboard
// controls.
constexpr qreal kFocusRingWidth = 2.0;
constexpr qreal kFocusRingRadius = 4.0;

// Keys a focused control leaves to its window: Esc always, Enter unless the control
// presses with it.
bool LeavesKeyToWindow(const CControlUI& control, int key) {
    // Escape goes on to the window whatever the control is.
    if (key == VKey::Escape) return true;
    // Buttons (CButtonUI and anything derived from it, by the dynamic_cast) keep Return for
    // themselves; every other kind hands it to the window.
    return key == VKey::Return && dynamic_cast<const CButtonUI*>(&control) == nullptr;
}

// Builds the KeyState bit set, for example Ctrl held with the left button down gives Control |
// LButton; key events pass Qt::NoButton, so only modifier bits are set for them.
unsigned KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    unsigned state = 0;
    if (mods & Qt::ShiftModifier) state |= KeyState::Shift;
    if (mods & Qt::ControlModifier) state |= KeyState::Control;
    if (mods & Qt::AltModifier) state |= KeyState::Alt;
    if (buttons & Qt::LeftButton) state |= KeyState::LButton;
    if (buttons & Qt::RightButton) state |= KeyState::RButton;
    if (buttons & Qt::MiddleButton) state |= KeyState::MButton;
    return state;
}

}  // namespace

// Each guard raises the depth and its destructor lowers it, so IsDispatchingInput stays true until
// the outermost guard ends.
CDispatchGuard::CDispatchGuard() {
    ++g_dispatchDepth;
}
CDispatchGuard::~CDispatchGuard() {
    --g_dispatchDepth;
}
bool IsDispatchingInput() {
    return g_dispatchDepth > 0;
}

void DisposeWidget(std::unique_ptr<CControlWidget> widget) {
    if (!widget) return;
    // Detaching first makes every later event or paint on this widget return early instead of
    // touching the deleted control.
    widget->DetachControl();
    // Outside dispatch, returning lets the unique_ptr delete the widget when this function ends.
    if (!IsDispatchingInput()) return;  // deleted by the unique_ptr now
    // Unparented so that deleting an ancestor now cannot take it along.
    widget->hide();
    widget->setParent(nullptr);
    // Ownership moves to Qt's deferred deletion, which runs once control is back in the event
    // loop, so the unique_ptr must give it up rather than delete it too.
    widget.release()->deleteLater();
}

CControlWidget::CControlWidget(CControlUI& control) : m_control(&control) {
    // Called for every widget made, so the accessible factory is in place before any control
    // widget can be queried.
    InstallAccessibleFactory();
    // With mouse tracking, mouseMoveEvent arrives with no button held, so hover moves reach the
    // control as MouseMove.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Hover handling is left to the MouseEnter and MouseLeave events delivered to the control.
    setAttribute(Qt::WA_Hover, false);
}

void CControlWidget::paintEvent(QPaintEvent*) {
    if (!m_control) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const UIRect& pos = m_control->GetPos();
    // Controls paint in window client coordinates, so shifting by the control's position puts its
    // top-left at the widget origin: a control at (100,40) drawing at (110,45) lands at (10,5).
    painter.translate(-pos.left, -pos.top);
    // A disabled widget draws everything the control paints at 40% opacity.
    if (!isEnabled()) painter.setOpacity(0.4);
    CRenderContext::Backend backend{painter};
    CRenderContext ctx(backend, m_control->GetManager());
    m_control->DoPaint(ctx);
    // Edits show the focus in their own border.
    if (m_focusRing && hasFocus() && focusProxy() == nullptr && m_control &&
        IsKeyboardControl(*m_control)) {
        // The ring is drawn in widget coordinates and at full opacity, so the translate and the
        // disabled dimming are undone first.
        painter.resetTransform();
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ToQColor(kFocusRingColor), kFocusRingWidth));
        // The stroke is centred on the path, so insetting by half the pen width (1 px for width 2)
        // keeps the whole ring inside the widget.
        const qreal inset = kFocusRingWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                kFocusRingRadius, kFocusRingRadius);
    }
}

TEventUI CControlWidget::MakeMouseEvent(UIEventType type, const QPointF& local) const {
    // The mouse point is turned into window client coordinates: local (5.7,3.2) in a control at
    // (100,40) gives (105,43), as the casts truncate; with no control it stays unset.
    TEventUI event;
    event.type = type;
    event.sender = m_control;
    event.timestamp = TickCount();
    if (m_control) {
        const UIRect& pos = m_control->GetPos();
        event.mouse = {pos.left + static_cast<int>(local.x()),
                       pos.top + static_cast<int>(local.y())};
    }
    return event;
}

void CControlWidget::Deliver(TEventUI& event) {
    if (!m_control) return;
    // The guard covers the whole of DoEvent, so controls deleted by the handler have their
    // widgets' deletion deferred by DisposeWidget.
    CDispatchGuard guard;
    m_control->DoEvent(event);
}

void CControlWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_control) return;
    const bool left = e->button() == Qt::LeftButton;
    // A left press captures the mouse for the control before the event is delivered; the left
    // release clears it.
    if (left) m_control->SetCaptured(true);
    TEventUI event =
        MakeMouseEvent(left ? UIEventType::ButtonDown : UIEventType::RButtonDown, e->position());
    event.keyState = KeyStateOf(e->modifiers(), e->buttons());
    // Any button other than left is typed RButtonDown, but only a right press is delivered; middle
    // and other buttons are dropped.
    if (left || e->button() == Qt::RightButton) Deliver(event);
    e->accept();
}

void CControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_control) return;
    const bool left = e->button() == Qt::LeftButton;
    if (left) m_control->SetCaptured(false);
    TEventUI event =
        MakeMouseEvent(left ? UIEventType::ButtonUp : UIEventType::RButtonUp, e->position());
    event.keyState = KeyStateOf(e->modifiers(), e->buttons());
    // Releases of other buttons are neither delivered nor accepted.
    if (!left && e->button() != Qt::RightButton) return;
    Deliver(event);
    // After RButtonUp a ContextMenu follows only when the release is inside the widget and the
    // control survived the first delivery, which DisposeWidget would have detached.
    if (!left && m_control && rect().contains(e->position().toPoint())) {
        TEventUI menu = MakeMouseEvent(UIEventType::ContextMenu, e->position());
        Deliver(menu);
    }
    e->accept();
}

void CControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends press, release, double-click, release for a double click, so capturing again here
    // pairs with the release that follows.
    if (!m_control || e->button() != Qt::LeftButton) return;
    m_control->SetCaptured(true);
    TEventUI event = MakeMouseEvent(UIEventType::DblClick, e->position());
    event.keyState = KeyStateOf(e->modifiers(), e->buttons());
    Deliver(event);
    e->accept();
}

void CControlWidget::mouseMoveEvent(QMouseEvent* e) {
    // Move, wheel, enter and leave do not check the control; MakeMouseEvent and Deliver both cope
    // with it being gone.
    TEventUI event = MakeMouseEvent(UIEventType::MouseMove, e->position());
    event.keyState = KeyStateOf(e->modifiers(), e->buttons());
    Deliver(event);
    e->accept();
}

void CControlWidget::wheelEvent(QWheelEvent* e) {
    TEventUI event = MakeMouseEvent(UIEventType::ScrollWheel, e->position());
    // Qt's angle delta is in eighths of a degree, so one standard wheel notch is 120.
    event.wheelDelta = e->angleDelta().y();
    event.keyState = KeyStateOf(e->modifiers(), e->buttons());
    Deliver(event);
    e->accept();
}

void CControlWidget::enterEvent(QEnterEvent* e) {
    TEventUI event = MakeMouseEvent(UIEventType::MouseEnter, e->position());
    Deliver(event);
}

void CControlWidget::leaveEvent(QEvent*) {
    // A leave event carries no position, so the cursor's global position is mapped into the
    // widget.
    TEventUI event = MakeMouseEvent(UIEventType::MouseLeave, mapFromGlobal(QCursor::pos()));
    Deliver(event);
}

// Keys reach a control only while it has the focus itself; keys it does not use go
// on to the window (Enter and Esc).
void CControlWidget::keyPressEvent(QKeyEvent* e) {
    // An ignored key event propagates to the parent widget and so towards the window.
    if (!m_control || !hasFocus()) return e->ignore();
    TEventUI event;
    event.type = UIEventType::KeyDown;
    event.sender = m_control;
    event.timestamp = TickCount();
    event.key = VirtualKeyOf(e->key());
    event.keyState = KeyStateOf(e->modifiers(), Qt::NoButton);
    Deliver(event);
    // The Char event reuses the KeyDown event, so key and key state carry over; the control is
    // checked again because the KeyDown handler may have deleted it.
    if (m_control && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        event.type = UIEventType::Char;
        event.text = FromQString(e->text());
        Deliver(event);
    }
    // Esc, and Enter for non-buttons, are ignored even after the control saw them, so the window
    // still gets them.
    if (!m_control || LeavesKeyToWindow(*m_control, event.key)) return e->ignore();
    // The first key the control uses turns the focus ring on, even when the focus came from a
    // click.
    if (!m_focusRing) {
        m_focusRing = true;
        update();
    }
    e->accept();
}

void CControlWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!m_control || !hasFocus()) return e->ignore();
    TEventUI event;
    event.type = UIEventType::KeyUp;
    event.sender = m_control;
    event.key = VirtualKeyOf(e->key());
    Deliver(event);
    // Key releases are always ignored after delivery, so parents see them as well.
    e->ignore();
}

void CControlWidget::focusInEvent(QFocusEvent* e) {
    if (!m_control) return;
    // Reactivating the window or closing a pop-up gives the focus back as it was.
    switch (e->reason()) {
        case Qt::MouseFocusReason:
            m_focusRing = false;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            m_focusRing = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
        case Qt::NoFocusReason:
            break;
    }
    update();
    // The manager is told which control has the focus before the control itself gets SetFocus.
    if (CPaintManagerUI* pm = m_control->GetManager()) pm->SetFocus(m_control);
    TEventUI event;
    event.type = UIEventType::SetFocus;
    event.sender = m_control;
    Deliver(event);
}

void CControlWidget::focusOutEvent(QFocusEvent*) {
    // No control check here: Deliver returns early when the control is gone.
    update();
    TEventUI event;
    event.type = UIEventType::KillFocus;
    event.sender = m_control;
    Deliver(event);
}

// Tab, Shift+Tab, and a focused control being hidden or disabled: the window picks the
// next control. A widget whose control is gone (being deleted) asks nobody.
bool CControlWidget::focusNextPrevChild(bool next) {
    // Returning false tells Qt not to move the focus.
    if (!m_control) return false;
    return QWidget::focusNextPrevChild(next);
}

// The widget class is declared in the private header, which has no source of its own.
#include "moc_UIControlPrivate.cpp"
