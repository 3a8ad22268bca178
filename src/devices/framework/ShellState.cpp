#include "devices/framework/ShellState.h"

namespace ovd {
namespace {

// Main thread only, like the shell that sets them.
bool StartingUp = false;
bool MapLayoutEditMode = false;
bool ApplicationClosing = false;

}  // namespace

bool IsStartingUp()
{
    return StartingUp;
}

void SetStartingUp(bool value)
{
    StartingUp = value;
}

bool IsMapLayoutEditMode()
{
    return MapLayoutEditMode;
}

void SetMapLayoutEditMode(bool value)
{
    MapLayoutEditMode = value;
}

bool IsApplicationClosing()
{
    return ApplicationClosing;
}

void SetApplicationClosing(bool value)
{
    ApplicationClosing = value;
}

}  // namespace ovd
