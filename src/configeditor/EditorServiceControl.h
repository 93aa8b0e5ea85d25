// The program's control of its own system service, as the configuration
// editor's "ServiceInst" item uses it: whether the service is installed,
// installing it after asking, removing it. The program's service installer
// implements it.
#pragma once

namespace qor {

class EditorServiceControl
{
public:
    virtual ~EditorServiceControl() = default;
    virtual bool Installed() const = 0;
    // Asks, then installs; pbCancel tells whether the user cancelled.
    virtual void SvcInst(bool &pbCancel) = 0;
    virtual void SvcUninst() = 0;
};

} // namespace qor
