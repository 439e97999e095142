// CEditUI on a QLineEdit and CRichEditUI on a QPlainTextEdit.
#include "ui/UIEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QValidator>
#include <functional>

#include "ui/UIControlPrivate.h"
#include "ui/UIManager.h"
#include "ui/UIRender.h"
#include "ui/UIResource.h"

namespace {

// Colours the fields fall back on when the skin leaves text, tip or background colour at 0.
constexpr UIColor kWindow = 0xFF16181D;
constexpr UIColor kRaised = 0xFF2A2E37;
constexpr UIColor kBorder = 0xFF343945;
constexpr UIColor kText = 0xFFE6E8EE;
constexpr UIColor kSecondary = 0xFF9AA1AE;
constexpr UIColor kAccent = 0xFF19C3A0;
constexpr UISize kCorner{8, 8};  // 4 px radius
// Inset of the native field inside the control when the layout sets no text padding; SetPos scales
// it with the DPI.
constexpr UIRect kDefaultTextPadding{6, 2, 6, 2};

// Forwards the focus and key events of a native field to its control.
class CFieldWatcher : public QObject {
public:
    using Handler = std::function<bool(QEvent*)>;
    explicit CFieldWatcher(Handler handler) : m_handler(std::move(handler)) {}

protected:
    // Only focus changes and key presses reach the handler; its result is the filter's, so true
    // swallows the event before the field sees it, and every other event passes through untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::KeyPress: {
                // The handlers send notifications that may delete the control.
                CDispatchGuard guard;
                return m_handler(event);
            }
            default:
                return false;
        }
    }

private:
    Handler m_handler;
};

// Focus moving into the field's own context menu and back is not a focus change.
bool IsRealFocusChange(QEvent* event) {
    // The field's context menu takes the focus with the popup reason; such changes are skipped for
    // notifications, though the control still repaints.
    return static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

// Qt hands a window's focus to a field when the window becomes active, even to a field
// the user never clicked. Only a field that had the focus before may take it back that
// way; any other gives it up at once and tells nobody.
bool RefusesActivationFocus(QWidget* field, QEvent* event, const CPaintManagerUI* manager,
                            const CControlUI* owner) {
    // Only focus-ins caused by window activation are checked; clicks and programmatic focus pass.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) return false;
    // The manager's remembered focus being this control means the field had the focus before, so
    // it may take it back.
    if (manager != nullptr && manager->GetFocus() == owner) return false;
    // The focus is cleared from a queued call, after Qt has finished delivering this FocusIn;
    // returning true swallows the event so no setfocus notification goes out.
    QMetaObject::invokeMethod(
        field, [field] { field->clearFocus(); }, Qt::QueuedConnection);
    return true;
}

bool IsReturnKey(QEvent* event) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Base and Window are transparent so the box the control paints shows through the field; disabled
// text is the text colour at 40% alpha, and a 0 text or tip colour falls back to the defaults.
QPalette FieldPalette(const QPalette& base, UIColor text, UIColor tip) {
    QPalette palette = base;
    const QColor textColor = ToQColor(text != 0 ? text : kText);
    QColor dimmed = textColor;
    dimmed.setAlphaF(0.4f);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, textColor);
    palette.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    palette.setColor(QPalette::PlaceholderText, ToQColor(tip != 0 ? tip : kSecondary));
    palette.setColor(QPalette::Highlight, ToQColor(kAccent));
    palette.setColor(QPalette::HighlightedText, ToQColor(kWindow));
    return palette;
}

UIRect PaddingOrDefault(const UIRect& padding) {
    // An all-zero padding reads as unset and gets the default, so a padding of exactly zero cannot
    // be chosen.
    return padding == UIRect{} ? kDefaultTextPadding : padding;
}

// The raised box both edits draw when the layout gives no background.
void PaintFieldBox(CRenderContext& ctx, const UIRect& rc, UIColor bkColor, bool hasImage) {
    // The raised box is drawn only when the skin gives neither a background colour nor a
    // background image.
    if (bkColor == 0 && !hasImage) ctx.FillRoundRect(rc, kCorner, kRaised);
}

void PaintFieldBorder(CRenderContext& ctx, const UIRect& rc, UIColor bkColor, bool hasImage,
                      bool focused) {
    // A 1 px border that takes the accent colour while the field holds the focus.
    if (bkColor == 0 && !hasImage) ctx.DrawRoundRect(rc, 1, kCorner, focused ? kAccent : kBorder);
}

// Digits only; above the range is refused, below it may still grow into it.
class CNumberValidator : public QValidator {
public:
    void SetRange(bool hasRange, qlonglong minValue, qlonglong maxValue) {
        m_hasRange = hasRange;
        m_min = minValue;
        m_max = maxValue;
    }
    State validate(QString& input, int&) const override {
        // Any non-digit is invalid, so a minus sign cannot be typed and negative values never get
        // in.
        for (const QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        }
        // Empty text is acceptable so the field can be cleared; with no range every run of digits
        // passes.
        if (input.isEmpty() || !m_hasRange) return Acceptable;
        bool ok = false;
        const qlonglong value = input.toLongLong(&ok);
        // toLongLong fails on values too large for qlonglong, and those are refused like values
        // above the maximum.
        if (!ok || value > m_max) return Invalid;
        // With range 10..99, "1" is Intermediate because it can still grow into "15", while "150"
        // is Invalid.
        return value < m_min ? Intermediate : Acceptable;
    }

private:
    bool m_hasRange = false;
    qlonglong m_min = 0;
    qlonglong m_max = 0;
};

}  // namespace

// ---- CEditUI ----

struct CEditUI::Impl {
    explicit Impl(CEditUI& owner);
    ~Impl();
    bool OnFieldEvent(QEvent* event);
    void RaiseToMinimum();
    void ApplyValidator();

    CEditUI& owner;
    QLineEdit* field;  // a child of the control's widget, deleted with it
    // The field's event filter; removed in the destructor because the field outlives this Impl.
    CFieldWatcher watcher;
    // Owned here and set on the field only while number mode is on.
    CNumberValidator validator;
    bool numberOnly = false;
    // True only when the last SetNumberRange had minimum not above maximum.
    bool hasRange = false;
    int minValue = 0;
    int maxValue = 0;
    // The tip as set; with resource text it is a key that GetTipValue translates.
    std::string tip;
    // 0 means the default placeholder colour.
    UIColor tipColor = 0;
};

// The field is a child of the control's widget, so it is placed in widget-local coordinates and
// deleted together with that widget.
CEditUI::Impl::Impl(CEditUI& o)
    : owner(o),
      field(new QLineEdit(o.GetWidget())),
      watcher([this](QEvent* event) { return OnFieldEvent(event); }) {
    field->setFrame(false);
    field->setAutoFillBackground(false);
    // Not a tab stop: a window that opens would otherwise put the focus in its first
    // edit, and "setfocus" on some edits starts a global key capture.
    field->setFocusPolicy(Qt::ClickFocus);
    // Routes the field's focus and key events to OnFieldEvent.
    field->installEventFilter(&watcher);
    // Focus given to the control's widget goes into the field; a widget with a proxy also draws no
    // focus ring of its own.
    o.GetWidget()->setFocusProxy(field);
    // textEdited fires only for user edits, not for setText, so SetText and RaiseToMinimum send no
    // textchanged; the watcher as context ends the connection with this Impl.
    QObject::connect(field, &QLineEdit::textEdited, &watcher, [this](const QString& text) {
        // The textchanged handler may delete the control, so its widget's deletion must be
        // deferred.
        CDispatchGuard guard;
        // With resource text, m_text holds the key and user edits do not overwrite it; GetText
        // reads the field instead.
        if (!owner.m_resourceText) owner.m_text = FromQString(text);
        if (owner.m_manager) owner.m_manager->SendNotify(&owner, "textchanged");
    });
}

// The field may be in the middle of handling an event that deleted this control, so it
// is only cut off here and goes with the control's widget.
CEditUI::Impl::~Impl() {
    // The field lives on after this Impl, so it must no longer call into the watcher or validator
    // that are destroyed with it.
    field->removeEventFilter(&watcher);
    field->setValidator(nullptr);
    // Clearing the proxy stops focus on the control's widget being sent on to the dying field.
    owner.GetWidget()->setFocusProxy(nullptr);
    field->hide();
}

bool CEditUI::Impl::OnFieldEvent(QEvent* event) {
    CPaintManagerUI* manager = owner.m_manager;
    switch (event->type()) {
        case QEvent::FocusIn:
            // Any focus change repaints, so the border colour follows the focus.
            owner.Invalidate();
            if (RefusesActivationFocus(field, event, manager, &owner)) return true;
            // Popup focus changes and controls without a manager get no notification.
            if (!IsRealFocusChange(event) || !manager) return false;
            manager->SetFocus(&owner);
            manager->SendNotify(&owner, "setfocus");
            return false;
        case QEvent::FocusOut:
            owner.Invalidate();
            if (!IsRealFocusChange(event)) return false;
            // Leaving the field lifts a number below the minimum up to it before killfocus is
            // sent.
            RaiseToMinimum();
            if (!manager) return false;
            // The manager's focus is cleared only if it is still this control, not if another
            // control has already taken it.
            if (manager->GetFocus() == &owner) manager->SetFocus(nullptr);
            manager->SendNotify(&owner, "killfocus");
            return false;
        case QEvent::KeyPress:
            // Only Return and Enter are handled; every other key goes to the field as usual.
            if (!IsReturnKey(event)) return false;
            if (manager) manager->SendNotify(&owner, "return");
            return true;  // used here, not by the window's default key
        default:
            return false;
    }
}

void CEditUI::Impl::RaiseToMinimum() {
    // Acts only in number mode with a range and non-empty text; with range 10..99 a leftover "3"
    // becomes "10".
    if (!numberOnly || !hasRange || field->text().isEmpty()) return;
    bool ok = false;
    const qlonglong value = field->text().toLongLong(&ok);
    if (ok && value < minValue) owner.SetText(std::to_string(minValue));
}

void CEditUI::Impl::ApplyValidator() {
    // Called after either the number flag or the range changes, so the validator always has the
    // current range.
    validator.SetRange(hasRange, minValue, maxValue);
    field->setValidator(numberOnly ? &validator : nullptr);
}

CEditUI::CEditUI() : m_impl(std::make_unique<Impl>(*this)) {
    m_textPadding = kDefaultTextPadding;
    SetCursor(UICursor::IBeam);
}

CEditUI::~CEditUI() = default;

std::string_view CEditUI::GetClass() const {
    return "EditUI";
}

std::string CEditUI::GetText() const {
    // Reads the field, so the live text is returned even when m_text holds a resource key.
    return FromQString(m_impl->field->text());
}

void CEditUI::SetText(std::string_view text) {
    // The field shows what CLabelUI::GetText gives for the stored text, not the raw argument.
    CLabelUI::SetText(text);
    m_impl->field->setText(ToQString(CLabelUI::GetText()));
}

void CEditUI::SetMaxChar(int maxChars) {
    // Zero or negative means no limit, stored as 32767, the line edit's own default maximum.
    m_impl->field->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

int CEditUI::GetMaxChar() const {
    const int length = m_impl->field->maxLength();
    // Maps the default maximum, or anything above it, back to 0 for "no limit".
    return length >= 32767 ? 0 : length;
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_impl->field->setReadOnly(readOnly);
    Invalidate();
}

bool CEditUI::IsReadOnly() const {
    return m_impl->field->isReadOnly();
}

void CEditUI::SetPasswordMode(bool password) {
    m_impl->field->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool CEditUI::IsPasswordMode() const {
    return m_impl->field->echoMode() == QLineEdit::Password;
}

void CEditUI::SetNumberOnly(bool numberOnly) {
    m_impl->numberOnly = numberOnly;
    m_impl->ApplyValidator();
}

bool CEditUI::IsNumberOnly() const {
    return m_impl->numberOnly;
}

void CEditUI::SetNumberRange(int minValue, int maxValue) {
    // A range is active only when the minimum is not above the maximum, so (5,1) turns it off
    // while (0,0) allows only 0 or empty.
    m_impl->hasRange = minValue <= maxValue;
    m_impl->minValue = minValue;
    m_impl->maxValue = maxValue;
    m_impl->ApplyValidator();
}

void CEditUI::SetTipValue(std::string_view tip) {
    m_impl->tip = tip;
    m_impl->field->setPlaceholderText(ToQString(GetTipValue()));
}

std::string CEditUI::GetTipValue() const {
    // The tip is translated only with resource text on and a non-empty tip.
    if (!m_resourceText || m_impl->tip.empty()) return m_impl->tip;
    return CResourceManager::Instance().GetText(m_impl->tip);
}

void CEditUI::SetTipValueColor(UIColor color) {
    m_impl->tipColor = color;
    // The palette is rebuilt with the current text colour as well as the new tip colour.
    m_impl->field->setPalette(FieldPalette(m_impl->field->palette(), m_textColor, color));
}

void CEditUI::SetSel(int start, int end) {
    // With text length 5, SetSel(2,-1) selects from 2 to 5, and SetSel(4,1) clamps the end up to
    // 4, giving an empty selection.
    const int length = static_cast<int>(m_impl->field->text().size());
    const int from = std::clamp(start, 0, length);
    const int to = end < 0 ? length : std::clamp(end, from, length);
    m_impl->field->setSelection(from, to - from);
}

void CEditUI::SetSelAll() {
    m_impl->field->selectAll();
}

void CEditUI::SetFocus() {
    // Focus with the other reason passes RefusesActivationFocus, so the field takes it and
    // setfocus is sent.
    m_impl->field->setFocus(Qt::OtherFocusReason);
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    // The native field is disabled too, so it greys out and refuses input.
    m_impl->field->setEnabled(enabled);
}

void CEditUI::SetPos(const UIRect& rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    QLineEdit* field = m_impl->field;
    // The field covers the control's rectangle less the scaled padding, in widget-local
    // coordinates; font and palette are reapplied on every layout so DPI and attribute changes
    // reach it.
    field->setGeometry(LocalRect(*this, m_pos.Deflate(Scale(PaddingOrDefault(m_textPadding)))));
    field->setFont(FontOf(m_manager, m_font));
    field->setPalette(FieldPalette(field->palette(), m_textColor, m_impl->tipColor));
    // Right wins when both Center and Right are set; vertical centring is always added.
    Qt::Alignment align = Qt::AlignLeft;
    if (m_textStyle & TextStyle::Center) align = Qt::AlignHCenter;
    if (m_textStyle & TextStyle::Right) align = Qt::AlignRight;
    field->setAlignment(align | Qt::AlignVCenter);
}

void CEditUI::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "readonly")
        SetReadOnly(ParseUIBool(value));
    else if (name == "tabstop")
        SetTabStop(ParseUIBool(value));
    else if (name == "maxchar")
        SetMaxChar(ParseUISize(value).cx);
    else if (name == "numberonly")
        SetNumberOnly(ParseUIBool(value));
    else if (name == "numberrange") {
        // "numberrange" is parsed with ParseUISize, cx as minimum and cy as maximum.
        const UISize range = ParseUISize(value);
        SetNumberRange(range.cx, range.cy);
    } else if (name == "password")
        SetPasswordMode(ParseUIBool(value));
    else if (name == "tipvalue")
        SetTipValue(value);
    else if (name == "tipvaluecolor")
        SetTipValueColor(ParseUIColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CEditUI::ReloadText() {
    CLabelUI::ReloadText();
    // In resource mode the field is reset to the new translation, replacing anything typed; the
    // placeholder is always refreshed.
    if (m_resourceText) m_impl->field->setText(ToQString(CLabelUI::GetText()));
    m_impl->field->setPlaceholderText(ToQString(GetTipValue()));
}

void CEditUI::PaintBkColor(CRenderContext& ctx) {
    CLabelUI::PaintBkColor(ctx);
    // The default field box goes over whatever the label background painted.
    PaintFieldBox(ctx, m_pos, m_bkColor, !m_bkImage.empty());
}

// The native field draws the text, so the label's text painting is skipped.
void CEditUI::PaintText(CRenderContext&) {}

void CEditUI::PaintBorder(CRenderContext& ctx) {
    CLabelUI::PaintBorder(ctx);
    // The default border is drawn only when the skin sets no border size.
    if (m_borderSize <= 0)
        PaintFieldBorder(ctx, m_pos, m_bkColor, !m_bkImage.empty(), m_impl->field->hasFocus());
}

// ---- CRichEditUI ----

struct CRichEditUI::Impl {
    explicit Impl(CRichEditUI& owner);
    ~Impl();
    bool OnFieldEvent(QEvent* event);
    void OnTextChanged();
    void SetTextSilently(const QString& text);

    CRichEditUI& owner;
    QPlainTextEdit* field;  // a child of the control's widget, deleted with it
    CFieldWatcher watcher;
    // Maximum characters in QString units; 0 means no limit.
    int limit = 0;
    // Set while the code itself changes the text, so OnTextChanged ignores that change.
    bool settingText = false;
    std::string tip;
    UIColor tipColor = 0;
};

CRichEditUI::Impl::Impl(CRichEditUI& o)
    : owner(o),
      field(new QPlainTextEdit(o.GetWidget())),
      watcher([this](QEvent* event) { return OnFieldEvent(event); }) {
    field->setFrameShape(QFrame::NoFrame);
    field->setAutoFillBackground(false);
    field->setFocusPolicy(Qt::ClickFocus);  // not a tab stop, as for CEditUI
    // A plain text edit paints in its viewport, which must be transparent as well for the
    // control's box to show.
    field->viewport()->setAutoFillBackground(false);
    field->installEventFilter(&watcher);
    o.GetWidget()->setFocusProxy(field);
    // textChanged fires for programmatic changes too, hence the settingText flag.
    QObject::connect(field, &QPlainTextEdit::textChanged, &watcher, [this] { OnTextChanged(); });
}

CRichEditUI::Impl::~Impl() {
    // The field outlives this Impl, so it must no longer call into the watcher destroyed with it.
    field->removeEventFilter(&watcher);
    owner.GetWidget()->setFocusProxy(nullptr);
    field->hide();
}

bool CRichEditUI::Impl::OnFieldEvent(QEvent* event) {
    CPaintManagerUI* manager = owner.m_manager;
    // Key presses, Return included, go to the field, which inserts new lines.
    if (event->type() == QEvent::KeyPress) return false;
    owner.Invalidate();
    // Unlike the line edit, a field without a manager returns here before the activation check.
    if (!IsRealFocusChange(event) || !manager) return false;
    if (event->type() == QEvent::FocusIn) {
        if (RefusesActivationFocus(field, event, manager, &owner)) return true;
        manager->SetFocus(&owner);
        manager->SendNotify(&owner, "setfocus");
    } else {
        // The manager's focus is cleared only if it is still this control.
        if (manager->GetFocus() == &owner) manager->SetFocus(nullptr);
        manager->SendNotify(&owner, "killfocus");
    }
    return false;
}

void CRichEditUI::Impl::OnTextChanged() {
    if (settingText) return;
    const QString text = field->toPlainText();
    // Text over the limit is cut back: with limit 5, pasting to reach "abcdefg" leaves "abcde".
    if (limit > 0 && text.size() > limit) {
        SetTextSilently(text.left(limit));
        // setPlainText puts the cursor at the start, so it is moved back to the end.
        field->moveCursor(QTextCursor::End);
    }
    // The textchanged handler may delete the control.
    CDispatchGuard guard;
    if (!owner.m_resourceText) owner.m_text = FromQString(field->toPlainText());
    if (owner.m_manager) owner.m_manager->SendNotify(&owner, "textchanged");
}

void CRichEditUI::Impl::SetTextSilently(const QString& text) {
    settingText = true;
    // The flag is cleared right after, so only this call's textChanged is ignored.
    field->setPlainText(text);
    settingText = false;
}

CRichEditUI::CRichEditUI() : m_impl(std::make_unique<Impl>(*this)) {
    m_textPadding = kDefaultTextPadding;
    m_textStyle = TextStyle::WordBreak;
    SetCursor(UICursor::IBeam);
}

CRichEditUI::~CRichEditUI() = default;

std::string_view CRichEditUI::GetClass() const {
    return "RichEditUI";
}

std::string CRichEditUI::GetText() const {
    return FromQString(m_impl->field->toPlainText());
}

void CRichEditUI::SetText(std::string_view text) {
    CLabelUI::SetText(text);
    QString shown = ToQString(CLabelUI::GetText());
    // The limit also applies to text set in code, and no textchanged is sent for it.
    if (m_impl->limit > 0) shown = shown.left(m_impl->limit);
    m_impl->SetTextSilently(shown);
}

void CRichEditUI::SetReadOnly(bool readOnly) {
    m_impl->field->setReadOnly(readOnly);
}

bool CRichEditUI::IsReadOnly() const {
    return m_impl->field->isReadOnly();
}

void CRichEditUI::SetWordWrap(bool wrap) {
    m_impl->field->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void CRichEditUI::SetLimitText(int maxChars) {
    // Negative counts as 0, no limit; text already in the field is only cut at its next change.
    m_impl->limit = std::max(0, maxChars);
}

void CRichEditUI::SetTipValue(std::string_view tip) {
    m_impl->tip = tip;
    m_impl->field->setPlaceholderText(ToQString(GetTipValue()));
}

std::string CRichEditUI::GetTipValue() const {
    if (!m_resourceText || m_impl->tip.empty()) return m_impl->tip;
    return CResourceManager::Instance().GetText(m_impl->tip);
}

void CRichEditUI::SetTipValueColor(UIColor color) {
    m_impl->tipColor = color;
    m_impl->field->setPalette(FieldPalette(m_impl->field->palette(), m_textColor, color));
}

void CRichEditUI::SetFocus() {
    m_impl->field->setFocus(Qt::OtherFocusReason);
}

void CRichEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    m_impl->field->setEnabled(enabled);
}

void CRichEditUI::SetPos(const UIRect& rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    QPlainTextEdit* field = m_impl->field;
    // Same layout as the line edit, without alignment, which the text edit does not take from the
    // text style.
    field->setGeometry(LocalRect(*this, m_pos.Deflate(Scale(PaddingOrDefault(m_textPadding)))));
    field->setFont(FontOf(m_manager, m_font));
    field->setPalette(FieldPalette(field->palette(), m_textColor, m_impl->tipColor));
}

void CRichEditUI::SetAttribute(std::string_view name, std::string_view value) {
    if (name == "readonly")
        SetReadOnly(ParseUIBool(value));
    else if (name == "wordwrap")
        SetWordWrap(ParseUIBool(value));
    else if (name == "maxchar" || name == "limittext")
        SetLimitText(ParseUISize(value).cx);
    else if (name == "tipvalue")
        SetTipValue(value);
    else if (name == "tipvaluecolor")
        SetTipValueColor(ParseUIColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CRichEditUI::ReloadText() {
    CLabelUI::ReloadText();
    // In resource mode the new translation replaces the field's text without a textchanged
    // notification.
    if (m_resourceText) m_impl->SetTextSilently(ToQString(CLabelUI::GetText()));
    m_impl->field->setPlaceholderText(ToQString(GetTipValue()));
}

void CRichEditUI::PaintBkColor(CRenderContext& ctx) {
    CLabelUI::PaintBkColor(ctx);
    PaintFieldBox(ctx, m_pos, m_bkColor, !m_bkImage.empty());
}

// The native field draws the text itself.
void CRichEditUI::PaintText(CRenderContext&) {}

void CRichEditUI::PaintBorder(CRenderContext& ctx) {
    CLabelUI::PaintBorder(ctx);
    // The default border is drawn only when the skin sets no border size.
    if (m_borderSize <= 0)
        PaintFieldBorder(ctx, m_pos, m_bkColor, !m_bkImage.empty(), m_impl->field->hasFocus());
}
