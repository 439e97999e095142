#pragma once
// Helpers of the device base tests: a device whose light record is easy to set, on top
// of the helpers all tests share (RunUntil among them).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "device/light/LightEngine.h"
#include "model/LightRecord.h"
#include "tests/support/TestSupport.h"

inline void SetRecord(CLightEngine& device, const LightRecord& record) {
    const LightRecord::Words words = record.ToWords();
    device.SetLightInfo(words.first, words.second, words.third);
}

inline LightRecord MakeRecord(std::uint8_t mode, std::uint8_t level, std::uint8_t speed,
                              std::uint8_t direction, std::uint8_t multi, std::uint8_t red,
                              std::uint8_t green, std::uint8_t blue) {
    LightRecord r;
    r.mode = mode;
    r.brightness = level;
    r.speed = speed;
    r.direction = direction;
    r.multiColour = multi;
    r.red = red;
    r.green = green;
    r.blue = blue;
    return r;
}
