/*
 * Paints one picture stretched to the client area. Paint events and direct redraws end in the same
 * drawing routine, which scales from the untouched original image, so repeated resizing does not
 * add up losses.
 */
#include "wxImageFrame.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(wxImageFrame, wxFrame)
    EVT_PAINT(wxImageFrame::onPaint)
    EVT_SIZE(wxImageFrame::onSize)
wxEND_EVENT_TABLE()

// wxBORDER_NONE keeps GTK from asking the window manager for a border, which would also take
// its height from the client area.
wxImageFrame::wxImageFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxString& imageFile, wxBitmapType imageType)
    : wxFrame(parent, id, title, wxDefaultPosition, wxSize(480, 360),
              wxCLIP_CHILDREN | wxBORDER_NONE, "frame"),
      m_image(imageFile, imageType), m_lastSize(-1, -1)
{
}

wxImageFrame::~wxImageFrame() = default;

void wxImageFrame::drawImage(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    // The start value (-1, -1) equals no real size, so the first draw gets here too.
    if (size != m_lastSize) {
        m_bitmap = wxBitmap();
        if (m_image.IsOk() && size.x > 0 && size.y > 0)
            m_bitmap = wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
        m_lastSize = size;
    }
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0, false);
}

void wxImageFrame::redrawNow()
{
    wxClientDC dc(this);
    drawImage(dc);
}

void wxImageFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    drawImage(dc);
}

void wxImageFrame::onSize(wxSizeEvent& event)
{
    // The whole picture is stretched anew, so repainting just the newly exposed strip would not
    // do.
    Refresh();
    event.Skip();
}
