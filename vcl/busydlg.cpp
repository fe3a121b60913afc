#include "vcl/busydlg.h"

namespace vcl {

BusyDialog::BusyDialog(Component* owner) : Component(owner) {}

BusyDialog::~BusyDialog() = default;

void BusyDialog::SetCaption(const std::string& caption) { caption_ = caption; }
void BusyDialog::SetLine1(const std::string& text) { line1_ = text; }
void BusyDialog::SetLine2(const std::string& text) { line2_ = text; }
void BusyDialog::SetMax(std::int64_t max) { max_ = max < 0 ? 0 : max; }
void BusyDialog::SetPosition(std::int64_t position) { position_ = position < 0 ? 0 : position > max_ ? max_ : position; }
void BusyDialog::Show() {}
void BusyDialog::Close() {}
bool BusyDialog::Showing() const { return false; }
HWND BusyDialog::Handle() const { return nullptr; }
void BusyDialog::Update() {}

}  // namespace vcl
