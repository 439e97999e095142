#pragma once
// The skin-changed event: the skin window announces a new background of the main window,
// and the main window, registered as receiver, applies it. The choice is also kept in
// "main.ini" of the data folder, so that the next start shows it again.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/UIDefs.h"

// What the background becomes.
struct SkinChangedParam {
    bool colourFlag = false;  // set: a plain colour; clear: a picture
    UIColor colour = 0;       // used when colourFlag is set
    std::string image;        // a skin-relative picture name or a full file path
};

// The skin's own picture that "skin_reset" goes back to.
inline constexpr const char* kDefaultBackground = "common/background.png";

// The process's one event source; receivers are called in the order they registered.
class CSkinChangedSource {
public:
    using Receiver = std::function<void(const SkinChangedParam&)>;
    static CSkinChangedSource& Instance();
    int Register(Receiver receiver);
    void Unregister(int id);
    // Every receiver gets its own copy, on the calling (UI) thread.
    void Broadcast(const SkinChangedParam& param) const;

private:
    std::map<int, Receiver> m_receivers;  // by running number, so in registration order
    int m_next = 0;
};

// A registration that ends with the object, so the source never calls a receiver that is
// gone.
class CSkinChangedReceiver {
public:
    CSkinChangedReceiver() = default;
    explicit CSkinChangedReceiver(CSkinChangedSource::Receiver receiver);
    ~CSkinChangedReceiver();
    CSkinChangedReceiver(const CSkinChangedReceiver&) = delete;
    CSkinChangedReceiver& operator=(const CSkinChangedReceiver&) = delete;
    CSkinChangedReceiver(CSkinChangedReceiver&& other) noexcept;
    CSkinChangedReceiver& operator=(CSkinChangedReceiver&& other) noexcept;

private:
    std::optional<int> m_id;
};

// "main.ini" in the per-user data folder.
std::string SkinSettingsPath();
// Stores the choice: section "SKINIMAGE", "FLAGS" 1 with "IMAGE" for a picture, 2 with
// "COLOR" (#AARRGGBB) for a colour, 0 with the default picture after a reset. False when
// the file cannot be written.
bool WriteSkinChoice(const SkinChangedParam& param, bool reset);
// The stored choice, or nothing for the default, an unreadable file or a picture that is
// no longer there.
std::optional<SkinChangedParam> ReadSkinChoice();
