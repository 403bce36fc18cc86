#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

// A frame without caption or border that shows one picture stretched over its client area.
// The scaled copy is kept and remade only when the client size changes.
class wxImageFrame : public wxFrame
{
public:
    wxImageFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& imageFile,
                 wxBitmapType imageType);
    ~wxImageFrame() override;

    void drawImage(wxDC& dc);
    void redrawNow();

protected:
    const wxBitmap& scaledBitmap() const { return m_bitmap; }

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    wxImage m_image;
    wxBitmap m_bitmap;
    wxSize m_lastSize;

    wxDECLARE_EVENT_TABLE();
};
