#include "controls/URLLbl.h"

#include <shellapi.h>

#include "platform/win32/wide.h"

namespace {

const bool kHandCursorRegistered = [] {
    vcl::RegisterCursor(crHandPoint, ::LoadCursor(nullptr, IDC_HAND));
    return true;
}();

}  // namespace

std::string URLDisplayText(const std::string& url) {
    size_t colon = url.find(':');
    std::string text = colon == std::string::npos ? url : url.substr(colon + 1);
    return text.substr(std::min(text.find_first_not_of('/'), text.size()));
}

TSBURLLabel::TSBURLLabel(vcl::Component* owner) : vcl::Label(owner) {
    GetFont().SetColor(RGB(0, 0, 255));
    GetFont().SetUnderline(true);
    SetCursor(crHandPoint);
}

void TSBURLLabel::SetURL(const std::string& url) {
    if (url == url_) return;
    std::string caption = Text();
    if (caption.empty() || caption == Name() || caption == URLDisplayText(url_)) SetCaption(URLDisplayText(url));
    url_ = url;
}

void TSBURLLabel::Click() {
    vcl::Label::Click();
    ::ShellExecuteW(nullptr, L"open", platform::WideText(url_).c_str(), nullptr, nullptr, SW_SHOW);
}
