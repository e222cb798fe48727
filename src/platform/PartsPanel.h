#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One row of the parts panel: one part of the song.
struct PartsPanelRow {
    int part = 0;            // the part's number, counted from 0 as the tool counts
    std::uint32_t color = 0; // the swatch, 0x00BBGGRR
    std::string name;
    int channel = 1; // 1..16, as musicians count
    int notes = 0;
    bool muted = false;
    bool soloed = false;

    bool operator==(const PartsPanelRow&) const = default;
};

// A panel docked beside a top-level window that lists the song's parts, each with its
// colour, name, channel, note count and a Mute and a Solo box. The rows are set whole;
// the user's clicks on the boxes and on the panel's own close button come back through
// the handlers, from the message loop. UI thread.
class PartsPanel {
public:
    enum class Box { Mute, Solo };
    using BoxHandler = std::function<void(int part, Box box, bool on)>;
    using CloseHandler = std::function<void()>;

    virtual ~PartsPanel() = default;

    virtual void setRows(const std::vector<PartsPanelRow>& rows) = 0;
    virtual const std::vector<PartsPanelRow>& rows() const = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool isShown() const = 0;

    void setBoxHandler(BoxHandler handler) { boxHandler_ = std::move(handler); }
    void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }

protected:
    void boxClicked(int part, Box box, bool on) {
        if (boxHandler_) boxHandler_(part, box, on);
    }
    void closedByUser() {
        if (closeHandler_) closeHandler_();
    }

private:
    BoxHandler boxHandler_;
    CloseHandler closeHandler_;
};
