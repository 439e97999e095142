// The base renderers, the LED previews and PushLightFrame. Every
// table lookup goes through LightTables, which takes an index outside its table as the
// start of the cycle and a level or speed above 4 as 4; the stored state
// is put back into range where a renderer keeps it.
#include <vector>

#include "controls/DeviceKeyButtonUI.h"
#include "device/LightTables.h"
#include "device/TavrinUSBDevice.h"
#include "platform/Platform.h"

namespace {

// Step limits handed to StepCounter for the breathing and four-colour curves and for the
// colour-wheel sweep of the spectrum cycle.
constexpr std::uint8_t kBreathingLimit = 128;
constexpr std::uint8_t kSpectrumLimit = 192;
// Breathing moves its colour 16 wheel positions per completed breath, 0, 16 … 176, then back to 0:
// twelve colours.
constexpr std::uint8_t kBreathingColourStride = 16;
constexpr std::uint8_t kBreathingLastColour = 176;
// Blink moves its wheel position 16 per toggle over the same 0 to 176 range.
constexpr std::uint8_t kBlinkStride = 16;
constexpr std::uint8_t kBlinkLastStep = 176;
constexpr std::uint8_t kLastPaletteIndex = 3;
// One blink-factor unit lasts 200 ms, so a factor of 3 toggles every 600 ms.
constexpr std::uint32_t kBlinkUnitMs = 200;
constexpr std::uint32_t kFrameBackOffMs = 200;

// Divides by 256, so full intensity still loses a step: 255 at 255 gives 254, 255 at 128 gives
// 127.
std::uint8_t ScaleByIntensity(unsigned value, unsigned intensity) {
    return static_cast<std::uint8_t>(value * intensity / 256);
}

}  // namespace

// Copies the state under m_rendererLock, so a caller never sees a renderer's update half done.
CTavrinUSBDevice::RendererState CTavrinUSBDevice::GetRendererState() const {
    const std::scoped_lock lock(m_rendererLock);
    return m_renderer;
}

void CTavrinUSBDevice::SetRendererState(const RendererState& state) {
    const std::scoped_lock lock(m_rendererLock);
    m_renderer = state;
}

// Advances the breathing step; each time it comes back to 0 the colour moves on; the fill
// brightness is the breathing curve at that step scaled by the record's level brightness.
void CTavrinUSBDevice::RenderBreathing() {
    const LightRecord record = RenderRecord();
    WheelColour colour{record.red, record.green, record.blue};
    std::uint8_t step = 0;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        s.step = StepCounter(record.direction, kBreathingLimit, s.step, 1);
        if (s.step == 0) {
            s.colourPosition = static_cast<std::uint8_t>(s.colourPosition + kBreathingColourStride);
            if (s.colourPosition > kBreathingLastColour) s.colourPosition = 0;
        }
        // The state is shared by all renderers, so a position left by another one may lie past the
        // wheel; it starts over at 0.
        if (s.colourPosition >= kColourWheelSize) s.colourPosition = 0;
        // With multiColour 0 the record's own colour is kept.
        if (record.multiColour != 0) colour = ColourWheelAt(s.colourPosition);
        step = s.step;
    }
    FillLeds(colour.red, colour.green, colour.blue,
             ScaleByIntensity(BreathingCurveAt(step), BrightnessAtLevel(record.brightness)));
}

void CTavrinUSBDevice::RenderFourColourCycle() {
    const LightRecord record = RenderRecord();
    WheelColour colour;
    std::uint8_t step = 0;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        s.step = StepCounter(record.direction, kBreathingLimit, s.step, 1);
        if (s.step == 0) {
            ++s.colourPosition;
            if (s.colourPosition > kLastPaletteIndex) s.colourPosition = 0;
        }
        // After breathing the position may be far outside the palette: start it over.
        if (s.colourPosition >= kFourColourPaletteSize) s.colourPosition = 0;
        colour = FourColourPaletteAt(s.colourPosition);
        step = s.step;
    }
    FillLeds(colour.red, colour.green, colour.blue,
             ScaleByIntensity(BreathingCurveAt(step), BrightnessAtLevel(record.brightness)));
}

void CTavrinUSBDevice::RenderStatic() {
    const LightRecord record = RenderRecord();
    FillLeds(record.red, record.green, record.blue, BrightnessAtLevel(record.brightness));
}

// The step itself indexes the colour wheel, filled at the level brightness with no breathing
// curve.
void CTavrinUSBDevice::RenderSpectrumCycle() {
    const LightRecord record = RenderRecord();
    WheelColour colour;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        s.step = StepCounter(record.direction, kSpectrumLimit, s.step, 1);
        colour = ColourWheelAt(s.step);
    }
    FillLeds(colour.red, colour.green, colour.blue, BrightnessAtLevel(record.brightness));
}

void CTavrinUSBDevice::RenderBlink() {
    const LightRecord record = RenderRecord();
    const std::uint32_t now = Now();
    WheelColour colour{record.red, record.green, record.blue};
    bool on = false;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // Unsigned subtraction keeps the elapsed time right across a wrap of Now().
        if (now - s.lastToggle >= BlinkFactorAtSpeed(record.speed) * kBlinkUnitMs) {
            s.blinkPhase = s.blinkPhase != 0 ? 0 : 1;
            s.lastToggle = now;
            // Both toggles advance the step, so two lit phases in a row are 32 apart on the wheel.
            s.step = static_cast<std::uint8_t>(s.step + kBlinkStride);
            if (s.step > kBlinkLastStep) s.step = 0;
        }
        if (s.step >= kColourWheelSize) s.step = 0;
        on = s.blinkPhase != 0;
        if (record.multiColour != 0) colour = ColourWheelAt(s.step);
    }
    // The off phase writes black at intensity 0 rather than leaving the last colour.
    if (on)
        FillLeds(colour.red, colour.green, colour.blue, BrightnessAtLevel(record.brightness));
    else
        FillLeds(0, 0, 0, 0);
}

void CTavrinUSBDevice::RenderBlinkFourColours() {
    const LightRecord record = RenderRecord();
    const std::uint32_t now = Now();
    WheelColour colour;
    bool on = false;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        if (now - s.lastToggle >= BlinkFactorAtSpeed(record.speed) * kBlinkUnitMs) {
            s.blinkPhase = s.blinkPhase != 0 ? 0 : 1;
            s.lastToggle = now;
            ++s.step;
            if (s.step > kLastPaletteIndex) s.step = 0;
        }
        if (s.step >= kFourColourPaletteSize) s.step = 0;
        on = s.blinkPhase != 0;
        colour = FourColourPaletteAt(s.step);
    }
    if (on)
        FillLeds(colour.red, colour.green, colour.blue, BrightnessAtLevel(record.brightness));
    else
        FillLeds(0, 0, 0, 0);
}

// Returns the override set by RenderWith while one is in place, else the stored light record; read
// under m_lightRecordLock.
LightRecord CTavrinUSBDevice::RenderRecord() const {
    const std::scoped_lock lock(m_lightRecordLock);
    return m_renderOverride.value_or(m_lightRecord);
}

// While render runs, every RenderRecord call, on any thread, returns record instead of the stored
// one; the override is cleared afterwards.
void CTavrinUSBDevice::RenderWith(const LightRecord& record, const std::function<void()>& render) {
    {
        const std::scoped_lock lock(m_lightRecordLock);
        m_renderOverride = record;
    }
    render();
    const std::scoped_lock lock(m_lightRecordLock);
    m_renderOverride.reset();
}

void CTavrinUSBDevice::RenderAllOff() {
    FillLeds(0, 0, 0, 0);
}

// Only modes 1, 2, 3, 4 and 8 render; any other mode returns false, and RunLightSteps then posts
// no preview.
bool CTavrinUSBDevice::RenderLightMode(int mode) {
    switch (mode) {
        case 1:
            RenderSpectrumCycle();
            return true;
        case 2:
            RenderBreathing();
            return true;
        case 3:
            RenderStatic();
            return true;
        case 4:
            RenderBlink();
            return true;
        case 8:
            RenderAllOff();
            return true;
        default:
            return false;
    }
}

// ---- Showing frames ----

void CTavrinUSBDevice::ShowLedPreviews() {
    // Pairs colours and buttons by index up to the shorter list; null or hidden buttons are
    // skipped.
    const std::vector<std::uint32_t> colours = GetLedColours();
    for (std::size_t i = 0; i < colours.size() && i < m_ledButtons.size(); ++i) {
        CDeviceKeyButtonUI* button = m_ledButtons[i];
        if (button && button->IsVisible()) ShowPreviewColour(button, colours[i]);
    }
}

void CTavrinUSBDevice::ShowPreviewWhite(CDeviceKeyButtonUI* button) {
    constexpr std::uint32_t kWhite = 0x00FFFFFF;  // red, green and blue 255
    button->SetLight(kWhite, 255, true);
}

void CTavrinUSBDevice::ShowPreviewColour(CDeviceKeyButtonUI* button, std::uint32_t colour) {
    // The low 24 bits are the colour; LedIntensity derives the intensity from the same packed
    // value.
    button->SetLight(colour & 0x00FFFFFFu, LedIntensity(colour), true);
    button->Invalidate();
}

void CTavrinUSBDevice::PostLedPreviews() {
    // The flag is cleared on the UI thread before the previews are shown, so a render after that
    // posts again, while renders before it ride on the pending request.
    if (m_previewPosted.exchange(true)) return;  // one request at a time
    // The callback holds only a weak token, so it does nothing once the device is gone.
    const std::weak_ptr<CTavrinUSBDevice*> alive = m_aliveToken;
    const bool posted = UiPost([alive] {
        const auto device = alive.lock();
        if (!device) return;
        (*device)->m_previewPosted.store(false);
        (*device)->ShowLedPreviews();
    });
    // A rejected post clears the flag, or no preview would ever be posted again.
    if (!posted) m_previewPosted.store(false);
}

// The previews are always refreshed; the frame goes to the device only with light control on, a
// wired open channel and no back-off running.
void CTavrinUSBDevice::PushLightFrame() {
    ShowLedPreviews();
    if (m_lightControl.load() == 0) return;
    if (m_commandChannel.WirelessMode() || !m_commandChannel.IsOpen()) return;
    if (m_frameBackOff) {
        // For 200 ms after a failed stream every frame is dropped, not queued.
        if (Now() - m_frameBackOffStart < kFrameBackOffMs) return;
        m_frameBackOff = false;
    }
    const std::vector<std::uint32_t> colours = GetLedColours();
    std::vector<std::uint8_t> frame;
    // Three bytes per LED, red, green, blue, each scaled by the LED's intensity: red 200 at
    // intensity 128 gives 100.
    frame.reserve(colours.size() * 3);
    for (const std::uint32_t colour : colours) {
        const unsigned intensity = LedIntensity(colour);
        frame.push_back(ScaleByIntensity(LedRed(colour), intensity));
        frame.push_back(ScaleByIntensity(LedGreen(colour), intensity));
        frame.push_back(ScaleByIntensity(LedBlue(colour), intensity));
    }
    if (m_commandChannel.StreamLightFrame(frame) != kResultOk) {
        // The Part waits 200 ms here; on the UI thread the frames pause instead.
        m_frameBackOff = true;
        m_frameBackOffStart = Now();
    }
}
