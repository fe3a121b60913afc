// A label that looks and acts like a web link and opens its address with the shell.
#pragma once

#include <string>

#include "vcl/control.h"

constexpr int crHandPoint = 7561;  // the application's hand cursor

// The address as shown: without everything up to the first ':' and without
// leading '/'.
std::string URLDisplayText(const std::string& url);

class TSBURLLabel : public vcl::Label {
public:
    explicit TSBURLLabel(vcl::Component* owner);
    const std::string& URL() const { return url_; }
    void SetURL(const std::string& url);

protected:
    void Click() override;
    LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override;

private:
    // Whether the point (client coordinates) lies on the text, not on the rest of a
    // label wider than it.
    bool OnText(POINT point);

    std::string url_;
};
