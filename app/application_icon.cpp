#include "app/application_icon.h"

#include <wx/iconbndl.h>
#include <wx/log.h>

#ifndef __WXMSW__
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <span>

#include "app/application_icon_data.h"
#endif

void setApplicationIcon(wxFrame& frame) {
    const wxLogNull quiet;  // a missing icon is not the user's concern
#ifdef __WXMSW__
    const wxIconBundle icons("APPICON", nullptr);
#else
    if (wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr) wxImage::AddHandler(new wxICOHandler);
    const std::span<const unsigned char> file = applicationIconFile();
    wxMemoryInputStream stream(file.data(), file.size());
    const wxIconBundle icons(stream, wxBITMAP_TYPE_ICO);
#endif
    if (!icons.IsEmpty()) frame.SetIcons(icons);
}
