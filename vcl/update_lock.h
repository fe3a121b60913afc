// Holds a view's painting while many rows change: BeginUpdate now, EndUpdate when
// the lock goes, however the filling ends.
#pragma once

namespace vcl {

template <typename View>
class UpdateLock {
public:
    explicit UpdateLock(View& view) : view_(view) { view_.BeginUpdate(); }
    ~UpdateLock() { view_.EndUpdate(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    View& view_;
};

}  // namespace vcl
