// The application icon on the main window's frame, in every size the icon file holds.
#pragma once

#include <wx/frame.h>

// Sets the icon: from the executable's resources (quenlark.rc.in) on Windows, from the
// bytes built into the program elsewhere. A program built without it keeps the toolkit's
// default icon.
void setApplicationIcon(wxFrame& frame);
