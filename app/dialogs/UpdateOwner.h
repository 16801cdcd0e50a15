#pragma once

// The dialog that opens the update-ready message and answers its buttons:
// restart into the installed update, or close (later).
class UpdateOwner
{
public:
    virtual ~UpdateOwner() = default;
    virtual void restartForUpdate() = 0;
    virtual void acceptUpdateLater() = 0;
};
